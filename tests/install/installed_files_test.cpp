// What `cmake --install` put into an empty prefix: exactly the files of the table, each with
// the permissions and the contents that the desktop and the package tools expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace lattix {
namespace {

namespace fs = std::filesystem;

const std::string kId = LATTIX_APP_ID;
const std::vector<int> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

std::vector<std::string> expectedFiles() {
    std::vector<std::string> files = {
        "bin/lattix",
        "bin/lattix-analyse",
        "share/applications/" + kId + ".desktop",
        "share/doc/lattix/changelog.gz",
        "share/doc/lattix/copyright",
        "share/icons/hicolor/scalable/apps/" + kId + ".svg",
        "share/man/man1/lattix-analyse.1.gz",
        "share/man/man6/lattix.6.gz",
        "share/metainfo/" + kId + ".metainfo.xml",
    };
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        files.push_back("share/icons/hicolor/" + folder + "/apps/" + kId + ".png");
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path installed(const std::string& file) {
    return fs::path(LATTIX_PREFIX) / file;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = value << 8 | std::uint8_t(bytes[at + k]);
    return value;
}

TEST(InstalledFiles, AreExactlyTheFilesOfTheTable) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(LATTIX_PREFIX))
        if (!entry.is_directory())
            found.push_back(fs::relative(entry.path(), LATTIX_PREFIX).string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expectedFiles());
}

TEST(InstalledFiles, ProgramsAreExecutableAndEverythingElseOnlyReadable) {
    using fs::perms;
    const perms executable = perms::owner_all | perms::group_read | perms::group_exec |
                             perms::others_read | perms::others_exec;
    const perms readable =
        perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    for (const std::string& file : expectedFiles()) {
        const bool program = file.starts_with("bin/");
        EXPECT_EQ(fs::status(installed(file)).permissions(), program ? executable : readable)
            << file;
    }
}

TEST(InstalledFiles, EachPngIsASquareOfItsFoldersSize) {
    for (const int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            bytesOf(installed("share/icons/hicolor/" + folder + "/apps/" + kId + ".png"));
        ASSERT_GE(png.size(), 24u) << folder;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << folder;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << folder;
        EXPECT_EQ(bigEndian(png, 16), std::uint32_t(size)) << folder << " width";
        EXPECT_EQ(bigEndian(png, 20), std::uint32_t(size)) << folder << " height";
    }
}

// The names by which the desktop finds the program, its icon and its window.
TEST(InstalledFiles, DesktopEntryNamesTheProgramTheIconAndTheWindowClass) {
    std::istringstream entry(bytesOf(installed("share/applications/" + kId + ".desktop")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(entry, line);)
        lines.push_back(line);
    for (const std::string& expected :
         {std::string("[Desktop Entry]"), std::string("Type=Application"),
          std::string("Name=Lattix AI"), std::string("Exec=lattix"), "Icon=" + kId,
          std::string("Categories=Game;BoardGame;"), std::string("StartupWMClass=Lattix_AI")})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    const std::string metainfo = bytesOf(installed("share/metainfo/" + kId + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<id>" + kId + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(bytesOf(installed("share/icons/hicolor/scalable/apps/" + kId + ".svg")).find("<svg "),
              std::string::npos);
}

// Debian wants manual pages and changelogs compressed, and without the time stamp that would
// make two builds of the same sources differ.
TEST(InstalledFiles, CompressedFilesAreGzipWithoutATimeStamp) {
    for (const char* file : {"share/man/man1/lattix-analyse.1.gz", "share/man/man6/lattix.6.gz",
                             "share/doc/lattix/changelog.gz"}) {
        const std::string gzip = bytesOf(installed(file));
        ASSERT_GE(gzip.size(), 10u) << file;
        EXPECT_EQ(gzip.substr(0, 2), "\x1f\x8b") << file;
        EXPECT_EQ(gzip.substr(4, 4), std::string(4, '\0')) << file << ": a time stamp";
    }
}

// The tool's help sends the reader to its manual page for the record format: a document that the
// package ships, where the README is not installed.
TEST(InstalledFiles, AnalyseHelpPointsToItsManualPageWhichDescribesTheRecords) {
    const ProgramOutcome help =
        runToEnd({installed("bin/lattix-analyse").string(), "--help"}, environmentWith({}, {}));
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("man lattix-analyse describes the\n             format"),
              std::string::npos);
    EXPECT_EQ(help.out.find("README"), std::string::npos);
    const ProgramOutcome page =
        runToEnd({"/bin/gzip", "-dc", installed("share/man/man1/lattix-analyse.1.gz").string()},
                 environmentWith({}, {}));
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_NE(page.out.find("A game record is plain text"), std::string::npos);
    EXPECT_NE(page.out.find(".B undo\ntakes back the newest move"), std::string::npos);
}

} // namespace
} // namespace lattix
