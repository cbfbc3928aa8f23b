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

} // namespace
