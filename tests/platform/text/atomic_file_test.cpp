#include "platform/text/atomic_file.h"
#include "tests/support/ended_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A save through a symbolic link replaces the file it points to; the link stays a link, also when it is
// relative, chained, or points to a file not there yet.
TEST(AtomicFileWriter, WritesThroughSymbolicLinks) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    std::ofstream(dir / "real" / "settings.cfg", std::ios::binary) << "old";
    fs::create_symlink("real/settings.cfg", dir / "link.cfg");
    fs::create_symlink(dir / "link.cfg", dir / "chain.cfg");
    fs::create_symlink("real/new.cfg", dir / "dangling.cfg");

    const struct {
        const char* link;
        const char* target;
    } cases[] = {{"link.cfg", "real/settings.cfg"},
                 {"chain.cfg", "real/settings.cfg"},
                 {"dangling.cfg", "real/new.cfg"}};
    for (const auto& c : cases) {
        const std::string bytes = std::string("new through ") + c.link;
        ASSERT_TRUE(veltro::text::WriteFileAtomically((dir / c.link).string(), bytes)) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir / c.link)) << c.link;
        EXPECT_EQ(Bytes(dir / c.target), bytes) << c.link;
    }
    EXPECT_EQ(fs::read_symlink(dir / "link.cfg"), "real/settings.cfg");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "real")) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // no temporary file left behind
    fs::remove_all(dir);
}

// A large file goes to the disk on the write-back thread while it is written and replaces a large old file,
// released apart; a large file discarded part-way leaves the old one whole and no temporary file.
TEST(AtomicFileWriter, ReplacesLargeFilesWholeOrNotAtAll) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_large_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "report.txt";
    const std::string old(std::size_t{3} << 20, 'o');
    ASSERT_TRUE(veltro::text::WriteFileAtomically(path.string(), old));

    std::string expected;
    for (int chunk = 0; chunk < 300; ++chunk) {
        expected += std::string(std::size_t{40} << 10, static_cast<char>('a' + chunk % 26)) + "\r\n";
    }
    {
        veltro::text::AtomicFileWriter discarded;
        ASSERT_TRUE(discarded.Open(path.string()));
        discarded.Write(expected);
        discarded.Discard();
    }
    EXPECT_EQ(Bytes(path), old);

    veltro::text::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path.string()));
    for (std::size_t at = 0; at < expected.size(); at += 40963) {
        writer.Write(std::string_view(expected).substr(at, 40963));
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Bytes(path), expected);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    fs::remove_all(dir);
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// A writer killed before its rename leaves its temporary file, named after the target and its process;
// the old file stays whole, and the next write of the same target removes what the dead process left,
// and only that: the files of running processes, of files held locked, of other targets and of other
// names stay.
TEST(AtomicFileWriter, TheNextWriteRemovesWhatAKilledWriterLeft) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "report.txt";
    ASSERT_TRUE(veltro::text::WriteFileAtomically(target.string(), "old"));
    fs::create_symlink("real/report.txt", dir / "link.txt");

    const pid_t child = ::fork();
    if (child == 0) {
        veltro::text::AtomicFileWriter writer;
        if (writer.Open((dir / "link.txt").string())) {
            writer.Write(std::string(100000, 'n'));
            std::fflush(writer.Stream());
        }
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> names = Entries(dir / "real");
    ASSERT_EQ(names.size(), 2u);
    const std::string temp = *std::next(names.begin());
    EXPECT_TRUE(std::regex_match(
        temp, std::regex("report\\.txt\\.tmp\\." + std::to_string(child) + "\\.[A-Za-z0-9]{6}")))
        << temp;
    EXPECT_EQ(Bytes(target), "old");

    const std::string dead = std::to_string(veltro::test_support::EndedProcessId());
    const std::set<std::string> kept = {
        "report.txt.tmp." + std::to_string(::getppid()) + ".aaaaaa", // a running process
        "report.txt.tmp." + dead + ".locked",                        // held by a writer elsewhere
        "other.txt.tmp." + dead + ".bbbbbb",                         // another target
        "report.txt.tmp." + dead + ".short",                         // not the pattern
        "report.txt.tmp.x" + dead + ".cccccc",
        "report.txt.tmp.0.dddddd",
    };
    for (const std::string& name : kept) {
        std::ofstream(dir / "real" / name) << "x";
    }
    std::ofstream(dir / "real" / ("report.txt.tmp." + dead + ".eeeeee")) << "stale";
    const int held = ::open((dir / "real" / ("report.txt.tmp." + dead + ".locked")).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(veltro::text::WriteFileAtomically((dir / "link.txt").string(), "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(Bytes(target), "new");
    std::set<std::string> expected = kept;
    expected.insert("report.txt");
    EXPECT_EQ(Entries(dir / "real"), expected);
    ::close(held);
    fs::remove_all(dir);
}

} // namespace
