#include "platform/text/atomic_file.h"
#include "tests/support/ended_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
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

// Makes a named node of each kind that is no regular file, as far as this process may: a named pipe, a
// socket, a character device (root only: a copy of /dev/null's numbers) and a folder. Gives the names made
// and what the writer calls each.
std::vector<std::pair<std::string, std::string>> MakeNodes(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> made;
    if (::mkfifo((dir / "pipe").c_str(), 0644) == 0) {
        made.emplace_back("pipe", "a named pipe");
    }
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    if (sock >= 0 && socketPath.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            made.emplace_back("socket", "a socket");
        }
    }
    if (sock >= 0) {
        ::close(sock);
    }
    if (::mknod((dir / "device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        made.emplace_back("device", "a device");
    }
    fs::create_directory(dir / "folder");
    made.emplace_back("folder", "a folder");
    return made;
}

// A name that is there but is no regular file is never replaced, also through a link and also when it
// became one between Open and Commit: the save fails, saying what the name is, the node stays what it was,
// and no temporary file is left.
TEST(AtomicFileWriter, NeverReplacesADevicePipeOrSocket) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_node_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto nodes = MakeNodes(dir);
    ASSERT_GE(nodes.size(), 3u); // a pipe, a socket and a folder can be made anywhere
    for (const auto& [name, kind] : nodes) {
        SCOPED_TRACE(name);
        fs::create_symlink(name, dir / ("link-" + name));
        struct stat before {};
        ASSERT_EQ(::lstat((dir / name).c_str(), &before), 0);
        for (const std::string& path : {(dir / name).string(), (dir / ("link-" + name)).string()}) {
            std::string refusal;
            EXPECT_FALSE(veltro::text::WriteFileAtomically(path, "a report", &refusal)) << path;
            EXPECT_EQ(refusal, ": it is " + kind + ", not a regular file");
        }
        struct stat after {};
        ASSERT_EQ(::lstat((dir / name).c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(fs::is_symlink(dir / ("link-" + name)));
    }

    // A name that becomes a named pipe after Open is looked at again before the rename.
    const fs::path late = dir / "late.txt";
    veltro::text::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(late.string()));
    writer.Write("a report");
    ASSERT_EQ(::mkfifo(late.c_str(), 0644), 0);
    EXPECT_FALSE(writer.Commit());
    EXPECT_TRUE(writer.Refused());
    EXPECT_EQ(writer.Error(), "it is a named pipe, not a regular file");
    EXPECT_TRUE(fs::is_fifo(late));

    std::set<std::string> expected = {"late.txt"};
    for (const auto& node : nodes) {
        expected.insert(node.first);
        expected.insert("link-" + node.first);
    }
    EXPECT_EQ(Entries(dir), expected);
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

// The name of the temporary file that a writer of `path` killed before its rename leaves in `folder`, and the
// writer's process id.
std::pair<std::string, pid_t> LeftByKilledWriter(const fs::path& path, const fs::path& folder) {
    const std::set<std::string> before = Entries(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        veltro::text::AtomicFileWriter writer;
        if (writer.Open(path.string())) {
            writer.Write(std::string(100000, 'n'));
            std::fflush(writer.Stream());
        }
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string left;
    for (const std::string& name : Entries(folder)) {
        if (before.count(name) == 0) {
            EXPECT_TRUE(left.empty()) << name;
            left = name;
        }
    }
    return {left, child};
}

// A writer killed before its rename leaves its temporary file, named after the target and its process;
// the old file stays whole, and the next write of the same target removes what dead writers left, whatever
// process id their names hold (a live writer holds its file locked), and only that: files held locked, of
// other targets and of other names stay.
TEST(AtomicFileWriter, TheNextWriteRemovesWhatAKilledWriterLeft) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "report.txt";
    ASSERT_TRUE(veltro::text::WriteFileAtomically(target.string(), "old"));
    fs::create_symlink("real/report.txt", dir / "link.txt");

    const auto [temp, child] = LeftByKilledWriter(dir / "link.txt", dir / "real");
    EXPECT_TRUE(std::regex_match(
        temp, std::regex("report\\.txt\\.tmp\\." + std::to_string(child) + "\\.[A-Za-z0-9]{6}")))
        << temp;
    EXPECT_EQ(Bytes(target), "old");

    const std::string dead = std::to_string(veltro::test_support::EndedProcessId());
    const std::set<std::string> kept = {
        "report.txt.tmp." + dead + ".locked", // held by a writer elsewhere
        "other.txt.tmp." + dead + ".bbbbbb",  // another target
        "report.txt.tmp." + dead + ".short",  // not the pattern
        "report.txt.tmp.x" + dead + ".cccccc", "report.txt.tmp.0.dddddd",
    };
    for (const std::string& name : kept) {
        std::ofstream(dir / "real" / name) << "x";
    }
    std::ofstream(dir / "real" / ("report.txt.tmp." + dead + ".eeeeee")) << "stale";
    // Unlocked, though its process id names a running process: one that reused a dead writer's.
    std::ofstream(dir / "real" / ("report.txt.tmp." + std::to_string(::getppid()) + ".aaaaaa")) << "stale";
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

// Names up to the longest the file system takes save, though the temporary name would be longer than that
// with the whole name in it: such a writer shortens it to a prefix and a hash of the name. What a killed
// writer of a long name left goes with the next save of that name, and only that: another long name's
// file stays, as does one still held locked.
TEST(AtomicFileWriter, SavesTheLongestNamesAndCleansUpAfterThem) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_long_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto longest = static_cast<size_t>(::pathconf(dir.c_str(), _PC_NAME_MAX));
    for (const size_t length : {longest - 22, longest - 17, longest - 5, longest}) {
        SCOPED_TRACE(length);
        const fs::path path = dir / (std::string(length - 4, 'r') + ".txt");
        ASSERT_TRUE(veltro::text::WriteFileAtomically(path.string(), "first"));
        ASSERT_TRUE(veltro::text::WriteFileAtomically(path.string(), "second"));
        EXPECT_EQ(Bytes(path), "second");
        EXPECT_EQ(Entries(dir), std::set<std::string>{path.filename().string()});
        fs::remove(path);
    }

    const std::string name = std::string(longest - 4, 'a') + ".txt";
    const std::string other = std::string(longest - 4, 'a') + ".csv";
    ASSERT_TRUE(veltro::text::WriteFileAtomically((dir / name).string(), "old"));
    const auto [left, child] = LeftByKilledWriter(dir / name, dir);
    EXPECT_LE(left.size(), longest);
    EXPECT_TRUE(std::regex_match(
        left, std::regex("a+~[0-9a-f]{16}\\.tmp\\." + std::to_string(child) + "\\.[A-Za-z0-9]{6}")))
        << left;
    const std::string kept = LeftByKilledWriter(dir / other, dir).first;
    const std::string held = LeftByKilledWriter(dir / name, dir).first;
    const int holder = ::open((dir / held).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    ASSERT_TRUE(veltro::text::WriteFileAtomically((dir / name).string(), "new"));
    EXPECT_EQ(Bytes(dir / name), "new");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{name, kept, held}));
    ::close(holder);
    fs::remove_all(dir);
}

// Saves `path` again and again for `duration`; the number of saves that failed, at most 100.
int SaveRepeatedly(const fs::path& path, const std::string& bytes, std::chrono::milliseconds duration) {
    int failed = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end && failed < 100) {
        failed += veltro::text::WriteFileAtomically(path.string(), bytes) ? 0 : 1;
    }
    return failed;
}

// Two processes save one file over and over, one of them in a pid namespace of its own (a container that
// shares the folder): to it the other's process id names no process, so only the lock keeps its cleaner
// off the other's temporary files, up to and through the rename. No save fails, and none leaves a file.
TEST(AtomicFileWriter, AWriterInAnotherPidNamespaceRemovesNoLiveTemporaryFile) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_ns_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "options.ini";
    constexpr auto kDuration = std::chrono::milliseconds(3000);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const bool isolated = ::unshare(CLONE_NEWPID) == 0;
        (void)!::write(ready[1], isolated ? "1" : "0", 1);
        ::close(ready[1]);
        if (!isolated) {
            ::_exit(0);
        }
        const pid_t inner = ::fork(); // the first process of the new namespace
        if (inner == 0) {
            ::_exit(SaveRepeatedly(target, "from the container\n", kDuration));
        }
        int status = 0;
        ::waitpid(inner, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 255);
    }
    ::close(ready[1]);
    char isolated = '0';
    (void)!::read(ready[0], &isolated, 1);
    ::close(ready[0]);
    const int failed = isolated == '1' ? SaveRepeatedly(target, "from the host\n", kDuration) : 0;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (isolated != '1') {
        fs::remove_all(dir);
        GTEST_SKIP() << "no pid namespace can be made here (unshare(CLONE_NEWPID) refused)";
    }
    EXPECT_EQ(failed, 0) << "saves failed in this process";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves failed in the other namespace";
    EXPECT_EQ(Entries(dir), std::set<std::string>{"options.ini"});
    const std::string last = Bytes(target);
    EXPECT_TRUE(last == "from the host\n" || last == "from the container\n") << last;
    fs::remove_all(dir);
}

// A writer that is the first process of a container (pid 1 there), killed mid-save, leaves a temporary file
// named after pid 1, which runs in every namespace: its free lock shows it dead, so a save from outside
// removes it. While that writer lives, its file stays.
TEST(AtomicFileWriter, ASaveRemovesWhatAKilledPidOneWriterLeftAndKeepsALiveOnes) {
    const fs::path dir = fs::temp_directory_path() / ("veltro_atomic_pid1_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path target = dir / "report.txt";
    ASSERT_TRUE(veltro::text::WriteFileAtomically(target.string(), "old"));
    // The writer says on `ready` whether it runs as pid 1; its parent says on `ids` the writer's process id
    // here, or -1 when no namespace could be made; the writer saves until it is killed or `proceed` closes.
    int ready[2];
    int ids[2];
    int proceed[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(ids), 0);
    ASSERT_EQ(::pipe(proceed), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(ids[0]);
        ::close(proceed[1]);
        pid_t writer = -1;
        if (::unshare(CLONE_NEWPID) == 0) {
            writer = ::fork(); // pid 1 of the new namespace
            if (writer == 0) {
                veltro::text::AtomicFileWriter out;
                const bool opened = out.Open(target.string());
                out.Write(std::string(200000, 'n'));
                std::fflush(out.Stream());
                (void)!::write(ready[1], opened && ::getpid() == 1 ? "1" : "0", 1);
                char go = 0;
                (void)!::read(proceed[0], &go, 1);
                ::_exit(0);
            }
        }
        (void)!::write(ids[1], &writer, sizeof writer);
        if (writer > 0) {
            ::waitpid(writer, nullptr, 0);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(ids[1]);
    ::close(proceed[0]);
    pid_t writer = -1;
    (void)!::read(ids[0], &writer, sizeof writer);
    ::close(ids[0]);
    char state = '0';
    if (writer > 0) {
        (void)!::read(ready[0], &state, 1);
    }
    ::close(ready[0]);
    if (writer <= 0) {
        ::close(proceed[1]);
        ::waitpid(child, nullptr, 0);
        fs::remove_all(dir);
        GTEST_SKIP() << "no pid namespace can be made here (unshare(CLONE_NEWPID) refused)";
    }
    ASSERT_EQ(state, '1') << "the writer did not run as pid 1";
    std::set<std::string> live = Entries(dir);
    live.erase("report.txt");
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(std::regex_match(*live.begin(), std::regex("report\\.txt\\.tmp\\.1\\.[A-Za-z0-9]{6}")))
        << *live.begin();

    ASSERT_TRUE(veltro::text::WriteFileAtomically(target.string(), "while it lives"));
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"report.txt", *live.begin()}));

    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    ::close(proceed[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"report.txt", *live.begin()})); // left by the killed one

    ASSERT_TRUE(veltro::text::WriteFileAtomically(target.string(), "after it died"));
    EXPECT_EQ(Entries(dir), std::set<std::string>{"report.txt"});
    EXPECT_EQ(Bytes(target), "after it died");
    fs::remove_all(dir);
}

} // namespace
