#include "platform/text/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

} // namespace
