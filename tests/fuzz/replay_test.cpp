// Replays every kept input of every fuzz target: the seeds in corpus/<target>/ and the inputs
// that once broke something in regressions/<target>/. Runs in every build, clang or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/checks.h"
#include "tests/fuzz/property.h"

namespace lattix::fuzz {
namespace {

using Target = void (*)(std::string_view);

struct TargetEntry {
    const char* name;
    Target check;
};

constexpr TargetEntry kTargets[] = {
    {"move_text", checkMoveText},
    {"number_field", checkNumberField},
    {"game_commands", checkGameCommands},
};

struct KeptInput {
    std::string testName;
    std::filesystem::path path;
    Target check;

    friend void PrintTo(const KeptInput& input, std::ostream* out) {
        *out << input.path.filename().string();
    }
};

std::string identifier(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return text;
}

std::vector<KeptInput> keptInputs() {
    namespace fs = std::filesystem;
    std::vector<KeptInput> inputs;
    for (const TargetEntry& target : kTargets) {
        for (const char* kind : {"corpus", "regressions"}) {
            const fs::path dir = fs::path(LATTIX_FUZZ_INPUTS) / kind / target.name;
            if (!fs::is_directory(dir))
                continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                inputs.push_back({identifier(std::string(target.name) + "_" + kind + "_" +
                                             file.filename().string()),
                                  file, target.check});
        }
    }
    return inputs;
}

class Replay : public testing::TestWithParam<KeptInput> {};

TEST_P(Replay, KeepsEveryProperty) {
    std::ifstream file(GetParam().path, std::ios::binary);
    ASSERT_TRUE(file) << GetParam().path;
    const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        GetParam().check(input);
    } catch (const BrokenProperty& broken) {
        FAIL() << GetParam().path.string() << ": " << broken.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, Replay, testing::ValuesIn(keptInputs()),
                         [](const testing::TestParamInfo<KeptInput>& info) {
                             return info.param.testName;
                         });

} // namespace
} // namespace lattix::fuzz
