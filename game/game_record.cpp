#include "game/game_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <span>
#include <streambuf>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "board/geometry.h"
#include "game/open_without_waiting.h"

namespace lattix {

namespace {

using geometry::kMaxSize;
using geometry::kMinSize;
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Longer items are cut in the error line: a record may be any file at all.
constexpr std::size_t kShownLength = 40;

// An item of the record as an error line shows it: in quotes, a byte that is not printable
// ASCII as \xHH, so that no control character reaches the terminal, and cut after
// kShownLength bytes.
std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    for (const char c : text.substr(0, kShownLength)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, as \x5c, so that a \x in the message always stands for an
        // escaped byte.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            result += c;
            continue;
        }
        constexpr char kHex[] = "0123456789abcdef";
        result += "\\x";
        result += kHex[byte >> 4];
        result += kHex[byte & 15];
    }
    // The cut counts bytes of the item, not of the output: 40 control bytes still show as 160
    // characters.
    if (text.size() > kShownLength)
        result += "...";
    result += '\'';
    return result;
}

std::optional<std::int32_t> boardSize(std::string_view text) {
    std::int32_t size = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, size);
    // ptr must reach the end, which refuses "4x"; a number too large for 32 bits is caught through
    // ec.
    if (text.empty() || ec != std::errc() || ptr != end || size < kMinSize || size > kMaxSize)
        return std::nullopt;
    return size;
}

// The items of one line of text, comment and blanks left out.
std::vector<std::string_view> itemsOf(std::string_view line) {
    // Without a '#', find gives npos and the whole line stays. The items are views into the
    // caller's text, so they must not outlive it.
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string_view::npos)
            return items;
        line.remove_prefix(start);
        // The last item may have no blank after it; min turns npos into the line's length, which
        // remove_prefix needs.
        const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
        items.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

// Replays the items on a board of its own, so that every move is checked as it is read.
// Each step gives an empty text when the item is fine, else what is wrong with it.
class Reader {
  public:
    std::string startGame(std::string_view sizeText) {
        const std::optional<std::int32_t> size = boardSize(sizeText);
        if (!size)
            return "size " + quoted(sizeText) + " is not a number of dots from 2 to 26";
        board_.emplace(*size, 2);
        return {};
    }

    std::string play(std::string_view item) {
        if (!board_)
            return "the record must begin with 'size N', not " + quoted(item);
        if (item == kUndoItem) {
            if (board_->historyCount() == 0)
                return "'undo' with no move to take back";
            board_->undo();
            return {};
        }
        const std::int32_t line = board_->lineFromText(item);
        if (line < 0)
            return "move " + quoted(item) + " is not a line of a board of " +
                   std::to_string(board_->size()) + " dots";
        if (board_->lines()[line].isDrawn())
            return "move " + quoted(item) + " is a line already drawn";
        board_->play(line);
        return {};
    }

    bool hasGame() const { return board_.has_value(); }
    GameRecord record() const { return recordOf(*board_); }

  private:
    std::optional<Board> board_;
};

// What is wrong with a reading, in one line: the line and the reason first, where last.
std::string faultText(const RecordReading& reading, std::string_view where) {
    std::string text =
        reading.errorLine > 0 ? "line " + std::to_string(reading.errorLine) + ": " : "";
    return text + reading.error + " \u2014 " + std::string(where);
}

// Reads an open descriptor, which it closes. A read that fails throws, which the stream
// reading it turns into its bad state.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd), buffer_(kMaxRecordLineBytes) {}
    ~DescriptorBuffer() override { ::close(fd_); }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  protected:
    int_type underflow() override {
        ssize_t got = 0;
        do
            got = ::read(fd_, buffer_.data(), buffer_.size());
        while (got < 0 && errno == EINTR);
        if (got < 0)
            throw std::system_error(errno, std::generic_category());
        if (got == 0)
            return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    int fd_;
    std::vector<char> buffer_;
};

} // namespace

GameRecord recordOf(const Board& board) {
    const std::span<const std::int32_t> history = board.history();
    return {board.size(), {history.begin(), history.end()}};
}

std::string sizeItem(std::int32_t size) {
    return "size " + std::to_string(size);
}

bool RecordWriter::newGame(std::int32_t size) {
    return write(sizeItem(size));
}

bool RecordWriter::move(const Board& board, std::int32_t line) {
    return write(board.lineToText(line));
}

bool RecordWriter::undo() {
    return write(kUndoItem);
}

bool RecordWriter::game(const GameRecord& record) {
    const Board spelling(record.size, 2); // the board that writes the moves' texts
    bool whole = newGame(record.size);
    for (const std::int32_t line : record.moves)
        whole = move(spelling, line);
    return whole;
}

void RecordWriter::goOnFrom(const GameRecord& record) {
    const Board spelling(record.size, 2);
    std::lock_guard lock(mutex_);
    game_ = sizeItem(record.size) + "\n";
    for (const std::int32_t line : record.moves)
        game_.append(spelling.lineToText(line)).append(1, '\n');
}

bool RecordWriter::catchUp() {
    std::lock_guard lock(mutex_);
    return writePending();
}

bool RecordWriter::failed() const {
    std::lock_guard lock(mutex_);
    return gone_ || !pending_.empty();
}

std::string RecordWriter::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

std::string RecordWriter::fault() const {
    std::lock_guard lock(mutex_);
    return "not recorded: " + problem_ + (gone_ ? "" : "; tried again at the next move") +
           " \u2014 " + name_;
}

bool RecordWriter::write(std::string_view item) {
    std::lock_guard lock(mutex_);
    if (gone_)
        return false;
    pending_.append(item).append(1, '\n');
    return writePending();
}

bool RecordWriter::writePending() {
    if (gone_ || pending_.empty())
        return !gone_;
    RecordSink::Appended appended = sink_.append(pending_);
    if (appended.shrank) {
        pending_.insert(0, game_);
        game_.clear();
        appended = sink_.append(pending_);
    }
    const std::size_t kept = std::min(appended.kept, pending_.size());
    took(std::string_view(pending_).substr(0, kept));
    pending_.erase(0, kept);
    if (!pending_.empty() || appended.gone)
        problem_ = appended.problem.empty() ? "the record took no more" : appended.problem;
    if (appended.gone) {
        gone_ = true;
        pending_.clear();
    }
    return !gone_ && pending_.empty();
}

void RecordWriter::took(std::string_view lines) {
    // Items are one to a line, so a game starts where a line starts with "size ".
    std::size_t start = lines.size();
    while (start > 0) {
        const std::size_t found = lines.rfind("size ", start - 1);
        if (found == std::string_view::npos)
            break;
        if (found == 0 || lines[found - 1] == '\n') {
            game_.clear();
            lines.remove_prefix(found);
            break;
        }
        start = found;
    }
    game_.append(lines);
}

RecordReading readRecord(std::istream& in) {
    Reader reader;
    std::int64_t number = 0;
    // One more byte than a line may have, for getline's terminating zero: a longer line fills
    // it and fails the stream without reaching its line break.
    std::vector<char> buffer(kMaxRecordLineBytes + 1);
    while (in.getline(buffer.data(), std::streamsize(buffer.size()))) {
        ++number;
        // The bytes read, a zero byte too, without the line break, which the last line may lack.
        std::string_view text(buffer.data(), std::size_t(in.gcount()) - (in.eof() ? 0 : 1));
        // A UTF-8 byte-order mark, which some editors put at the start of a text file.
        if (number == 1 && text.starts_with(kByteOrderMark))
            text.remove_prefix(kByteOrderMark.size());
        const std::vector<std::string_view> items = itemsOf(text);
        for (std::size_t k = 0; k < items.size(); ++k) {
            std::string error;
            if (items[k] != "size")
                error = reader.play(items[k]);
            else if (k + 1 == items.size())
                error = "'size' needs a number of dots from 2 to 26";
            else
                error = reader.startGame(items[++k]);
            if (!error.empty())
                return {std::nullopt, number, std::move(error)};
        }
    }
    if (in.bad())
        return {std::nullopt, number + 1, "the record could not be read"};
    if (!in.eof())
        return {std::nullopt, number + 1,
                "the line is longer than " + std::to_string(kMaxRecordLineBytes) + " bytes"};
    if (!reader.hasGame())
        return {std::nullopt, 0, "the record holds no game: it has no 'size N'"};
    return {reader.record(), 0, {}};
}

std::optional<GameRecord> readRecord(std::istream& in, std::string_view where, std::string& error) {
    RecordReading reading = readRecord(in);
    if (!reading.record)
        error = faultText(reading, where);
    return std::move(reading.record);
}

std::optional<GameRecord> readRecordFile(const std::string& path, std::string& error,
                                         Waiting waiting) {
    return readRecordAt(path, error, waiting).record;
}

RecordReading readRecordAt(const std::string& path, std::string& error, Waiting waiting) {
    // A pipe opened to wait waits for its writer too, as standard input does.
    std::string reason;
    const int fd = waiting == Waiting::allowed ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC)
                                               : openWithoutWaiting(path, O_RDONLY, reason);
    if (fd < 0) {
        error = "cannot read the game record '" + path + "'";
        return {std::nullopt, -1, error};
    }
    DescriptorBuffer buffer(fd);
    const std::string_view waits = whatMayWait(fd);
    if (!waits.empty() && waiting == Waiting::refused) {
        error = "cannot read the game record '" + path + "': it is " + std::string(waits) +
                ", not a file";
        return {std::nullopt, -1, error};
    }
    std::istream file(&buffer);
    RecordReading reading = readRecord(file);
    if (!reading.record)
        error = faultText(reading, "'" + path + "'");
    return reading;
}

} // namespace lattix
