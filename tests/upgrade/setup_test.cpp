// The installer over scratch program folders: in process through the forms layer's fakes, and as the program
// itself, which finds its folder from where it lies.
#include "platform/forms/vb_constants.h"
#include "platform/text/line_reader.h"
#include "platform/text/program_paths.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/support/displays.h"
#include "tests/support/ended_process.h"
#include "tests/support/installed_program.h"
#include "tests/support/x_server.h"
#include "tests/upgrade/test_process.h"
#include "upgrade/setup/frm_setup.h"
#include "upgrade/setup/mod_main.h"

#include <QProcess>

#include <chrono>
#include <sys/stat.h>

namespace upgrade_test {
namespace {

using veltro::forms::vbCritical;
using veltro::forms::vbInformation;
using veltro::forms::vbOK;

// An installed program folder "prog" with the unpacked upgrade in "prog/upgrade", and a folder outside both.
class Setup : public veltro::forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        program_ = scratch_.path() / "prog";
        installer_ = program_ / "upgrade";
        outside_ = scratch_.path() / "elsewhere";
        fs::create_directories(installer_);
        fs::create_directories(outside_);
        veltro::text::SetProgramFolder(installer_.string());
    }
    // {I} the installer folder, {P} the program folder, {X} the folder outside.
    std::string Expand(std::string text) const {
        for (const auto& [key, value] :
             {std::pair<std::string, fs::path>{"{I}", installer_}, {"{P}", program_}, {"{X}", outside_}}) {
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
                text.replace(at, key.size(), value.string());
            }
        }
        return text;
    }
    // The file's bytes, or "-" when there is none.
    std::string Contents(const std::string& path) const {
        const fs::path p = Expand(path);
        return fs::exists(p) ? ReadFile(p) : "-";
    }

    ScratchFolder scratch_{"qvsetup"};
    fs::path program_, installer_, outside_;
};

struct SetupCase {
    const char* name;
    const char* list; // "setup.lst"; nullptr: none
    bool package;
    int status;
    const char* message;
    const char* log;                                        // nullptr: no "setup.log"
    std::vector<std::pair<std::string, std::string>> after; // file, bytes ("-": none)
};

const char* const kComplete = "Setup complete!";
const char* const kFileNotFound = "Error occurred.\r\nError: File not found(53)";

const SetupCase kCases[] = {
    {"NoActionsItem",
     "version: 2.1\r\nCOPY a.txt [APPPATH]\\a.txt\r\n",
     true,
     0,
     kComplete,
     "",
     {{"{I}/a.txt", "new a"}, {"{P}/a.txt", "old a"}, {"{I}/upgrade.zip", "-"}}},
    {"ActionWordInSmallLetters",
     "Version: 2.1,[actions]\r\ncopy a.txt [APPPATH]\\a.txt\r\n",
     true,
     0,
     kComplete,
     "",
     {{"{I}/a.txt", "new a"}, {"{P}/a.txt", "old a"}, {"{I}/upgrade.zip", "-"}}},
    {"ExistingAndNewTargets",
     "[ACTIONS]\r\nCOPY a.txt [APPPATH]\\a.txt\r\n\r\n\"COPY b.txt [APPPATH]\\bin\\b.txt\",  \r\n",
     true,
     0,
     kComplete,
     "deleted {P}/a.txt\r\nmoved {I}/a.txt to {P}/a.txt\r\nmoved {I}/b.txt to {P}/bin/b.txt\r\n",
     {{"{P}/a.txt", "new a"}, {"{P}/bin/b.txt", "new b"}, {"{I}/a.txt", "-"}, {"{I}/b.txt", "-"}}},
    {"TargetWithoutAppPath",
     "[ACTIONS]\nCOPY a.txt {X}/a.txt extra words\n",
     true,
     0,
     kComplete,
     "moved {I}/a.txt to {X}/a.txt\r\n",
     {{"{X}/a.txt", "new a"}, {"{P}/a.txt", "old a"}}},
    {"TabSeparatedWords",
     "[ACTIONS]\r\nCOPY\ta.txt\t[APPPATH]\\a.txt\r\n",
     true,
     0,
     kComplete,
     "",
     {{"{I}/a.txt", "new a"}, {"{P}/a.txt", "old a"}}},
    {"MissingSource",
     "[ACTIONS]\r\nCOPY gone.txt [APPPATH]\\a.txt\r\nCOPY b.txt [APPPATH]\\b.txt\r\n",
     true,
     1,
     kFileNotFound,
     "",
     {{"{P}/a.txt", "old a"}, {"{I}/b.txt", "new b"}, {"{I}/upgrade.zip", "package"}}},
    {"NoSetupList", nullptr, true, 1, kFileNotFound, nullptr, {{"{I}/upgrade.zip", "package"}}},
    {"NoPackage",
     "[ACTIONS]\r\nCOPY b.txt [APPPATH]\\b.txt\r\n",
     false,
     1,
     kFileNotFound,
     "moved {I}/b.txt to {P}/b.txt\r\n",
     {{"{P}/b.txt", "new b"}}},
    {"SourceAboveTheFolder",
     "[ACTIONS]\r\nCOPY ..\\a.txt {X}/stolen.txt\r\n",
     true,
     1,
     "Error occurred.\r\nError: Bad file name or number(52)",
     "",
     {{"{P}/a.txt", "old a"}, {"{X}/stolen.txt", "-"}}},
    {"AbsoluteSource",
     "[ACTIONS]\r\nCOPY {P}/a.txt {X}/stolen.txt\r\n",
     true,
     1,
     "Error occurred.\r\nError: Bad file name or number(52)",
     "",
     {{"{P}/a.txt", "old a"}, {"{X}/stolen.txt", "-"}}},
    {"ActionWithoutTarget",
     "[ACTIONS]\r\nCOPY a.txt\r\n",
     true,
     1,
     "Error occurred.\r\nError: Subscript out of range(9)",
     "",
     {{"{I}/a.txt", "new a"}}},
    {"TargetFolderMissing",
     "[ACTIONS]\r\nCOPY a.txt [APPPATH]\\nowhere\\a.txt\r\n",
     true,
     1,
     "Error occurred.\r\nError: Path not found(76)",
     "",
     {{"{I}/a.txt", "new a"}}},
};

class SetupCases : public Setup, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupCases, MoveLogAndReport) {
    const SetupCase& c = GetParam();
    WriteFile(installer_ / "a.txt", "new a");
    WriteFile(installer_ / "b.txt", "new b");
    WriteFile(program_ / "a.txt", "old a");
    fs::create_directories(program_ / "bin");
    if (c.list) {
        WriteFile(installer_ / "setup.lst", Expand(c.list));
    }
    if (c.package) {
        WriteFile(installer_ / "upgrade.zip", "package");
    }
    fake.QueueMsgBox(vbOK);

    EXPECT_EQ(qvsetup::Main(), c.status);

    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    const auto& box = fake.MessageBoxes()[0];
    EXPECT_EQ(box.text.toStdString(), c.message);
    EXPECT_EQ(box.icon, c.status == 0 ? vbInformation : vbCritical);
    EXPECT_EQ(box.title, QStringLiteral("QV Setup"));
    EXPECT_EQ(Contents("{I}/setup.log"), c.log ? Expand(c.log) : "-");
    for (const auto& [file, bytes] : c.after) {
        EXPECT_EQ(Contents(file), bytes) << file;
    }
    EXPECT_FALSE(veltro::forms::forms::isLoaded<qvsetup::frmSetup>());
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupCases, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A setup list that is a named pipe is refused at once: the installer does not wait for a writer, and
// changes nothing.
TEST_F(Setup, ASetupListThatIsANamedPipeIsRefusedAtOnce) {
    const veltro::test_support::NotRegularFiles files(installer_, "setup.lst");
    WriteFile(installer_ / "upgrade.zip", "package");
    fake.QueueMsgBox(vbOK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(qvsetup::Main(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text.toStdString(),
              "Error occurred.\r\nError: Path/File access error(75)");
    EXPECT_EQ(Contents("{I}/upgrade.zip"), "package");
}

// A setup list past the bounds of a file read whole (a list of actions followed by a line more than the
// most such a file holds, or a data file of more bytes than the largest) is refused as a list that cannot be
// read: nothing is moved, and the installer does not build a list of millions of empty items first.
TEST_F(Setup, ASetupListPastItsBoundsIsRefusedAndMovesNothing) {
    const std::string actions = "[ACTIONS]\r\nCOPY a.txt [APPPATH]\\a.txt\r\n";
    for (const bool manyLines : {true, false}) {
        SCOPED_TRACE(manyLines ? "past the most lines" : "past the largest file");
        WriteFile(installer_ / "a.txt", "new a");
        WriteFile(program_ / "a.txt", "old a");
        WriteFile(installer_ / "upgrade.zip", "package");
        const fs::path list = installer_ / "setup.lst";
        WriteFile(list, actions + (manyLines ? std::string(veltro::text::kMostTextFileLines, '\n') : ""));
        if (!manyLines) {
            fs::resize_file(list, veltro::text::kLargestTextFile + 1);
        }
        fake.Reset();
        fake.QueueMsgBox(vbOK);
        EXPECT_EQ(qvsetup::Main(), 1);
        ASSERT_EQ(fake.MessageBoxes().size(), 1u);
        EXPECT_EQ(fake.MessageBoxes()[0].text.toStdString(),
                  "Error occurred.\r\nError: Path/File access error(75)");
        EXPECT_EQ(Contents("{I}/a.txt"), "new a");
        EXPECT_EQ(Contents("{P}/a.txt"), "old a");
        EXPECT_EQ(Contents("{I}/upgrade.zip"), "package");
    }
}

// A writable folder on another file system than `from`, or "" when there is none.
fs::path OtherFileSystem(const fs::path& from) {
    struct stat here {};
    ::stat(from.c_str(), &here);
    for (const char* candidate : {"/dev/shm", "/run", "/tmp", "/var/tmp"}) {
        struct stat there {};
        if (::stat(candidate, &there) == 0 && there.st_dev != here.st_dev && ::access(candidate, W_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

TEST_F(Setup, MovesAcrossFileSystemsWithThePermissionBits) {
    const fs::path other = OtherFileSystem(installer_);
    if (other.empty()) {
        GTEST_SKIP() << "no writable folder on another file system (such as a tmpfs) next to " << installer_;
    }
    ScratchFolder target("qvsetup_target");
    const fs::path where = other / target.path().filename();
    fs::create_directories(where);
    WriteFile(where / "tool", "old tool");
    WriteFile(installer_ / "tool", "new tool");
    ::chmod((installer_ / "tool").c_str(), 0751);
    WriteFile(installer_ / "upgrade.zip", "package");
    WriteFile(installer_ / "setup.lst", "[ACTIONS]\r\nCOPY tool " + (where / "tool").string() + "\r\n");
    fake.QueueMsgBox(vbOK);

    EXPECT_EQ(qvsetup::Main(), 0);

    EXPECT_EQ(ReadFile(where / "tool"), "new tool");
    struct stat st {};
    ASSERT_EQ(::stat((where / "tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_FALSE(fs::exists(installer_ / "tool"));
    EXPECT_EQ(std::distance(fs::directory_iterator(where), fs::directory_iterator()), 1); // no temporary left
    EXPECT_EQ(ReadFile(installer_ / "setup.log"), "deleted " + (where / "tool").string() + "\r\nmoved " +
                                                      (installer_ / "tool").string() + " to " +
                                                      (where / "tool").string() + "\r\n");
    fs::remove_all(where);
}

// A link at a target stays a link, as with every writer of the program: the file it points to is replaced.
// What a copy killed part-way left beside a target goes when the installer starts.
TEST_F(Setup, KeepsALinkAtTheTargetAndClearsWhatAKilledCopyLeft) {
    fs::create_directories(program_ / "real");
    WriteFile(program_ / "real" / "a.txt", "old a");
    fs::create_symlink("real/a.txt", program_ / "a.txt");
    WriteFile(installer_ / "a.txt", "new a");
    const std::string dead = std::to_string(veltro::test_support::EndedProcessId());
    WriteFile(program_ / "real" / ("a.txt.tmp." + dead + ".Xy12ab"), "part of a");
    WriteFile(program_ / ("b.txt.tmp." + dead + ".Xy12ab"), "part of b");
    WriteFile(program_ / ("c.txt.tmp." + dead + ".Xy12ab"), "not ours to touch");
    WriteFile(installer_ / "upgrade.zip", "package");
    WriteFile(installer_ / "setup.lst", "[ACTIONS]\r\nCOPY a.txt [APPPATH]\\a.txt\r\nCOPY b.txt "
                                        "[APPPATH]\\gone\\b.txt\r\nCOPY b.txt [APPPATH]\\b.txt\r\n");
    fake.QueueMsgBox(vbOK);

    EXPECT_EQ(qvsetup::Main(), 1); // the second action has no source folder: the third never runs

    EXPECT_TRUE(fs::is_symlink(program_ / "a.txt"));
    EXPECT_EQ(ReadFile(program_ / "real" / "a.txt"), "new a");
    EXPECT_EQ(std::distance(fs::directory_iterator(program_ / "real"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(program_ / ("b.txt.tmp." + dead + ".Xy12ab")));
    EXPECT_TRUE(fs::exists(program_ / ("c.txt.tmp." + dead + ".Xy12ab")));
    EXPECT_EQ(ReadFile(installer_ / "setup.log"), "deleted " + (program_ / "a.txt").string() + "\r\nmoved " +
                                                      (installer_ / "a.txt").string() + " to " +
                                                      (program_ / "a.txt").string() + "\r\n");
}

TEST_F(Setup, TheProgramWorksInItsOwnFolderAndSaysHowItEndedWithoutADisplay) {
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/qvSetup", installer_ / "qvSetup");
    WriteFile(installer_ / "a.txt", "new a");
    WriteFile(installer_ / "setup.lst", "[ACTIONS]\r\nCOPY a.txt [APPPATH]\\a.txt\r\n");
    const std::vector<std::string> env =
        EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const std::string program = (installer_ / "qvSetup").string();

    // No package: the move is done, then the error; a second run finds the source gone.
    ProgramResult run = RunProgram({program}, env);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "QV Setup: Error occurred.\nError: File not found(53)\n");
    EXPECT_EQ(ReadFile(program_ / "a.txt"), "new a");

    WriteFile(installer_ / "a.txt", "newer a");
    WriteFile(installer_ / "upgrade.zip", "package");
    run = RunProgram({program}, env);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "QV Setup: Setup complete!\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(program_ / "a.txt"), "newer a");
    EXPECT_FALSE(fs::exists(installer_ / "upgrade.zip"));
}

// A display named that no server holds, or one that takes the connection and never gives a whole answer (a
// frozen X server, half a setup reply, bytes that are none; through its Unix socket or TCP), changes nothing:
// the upgrade is applied first, and its message goes to standard output, as where no display is named.
TEST_F(Setup, TheProgramAppliesTheUpgradeWhereTheDisplayIsGoneOrFrozen) {
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/qvSetup", installer_ / "qvSetup");
    WriteFile(installer_ / "setup.lst", "[ACTIONS]\r\nCOPY new.txt [APPPATH]/new.txt\r\n");
    const veltro::test_support::UnansweringXServers unanswering;
    std::vector<std::string> displays{std::string(":") +
                                      std::to_string(veltro::test_support::UnheldDisplayNumber(93))};
    displays.insert(displays.end(), unanswering.displays().begin(), unanswering.displays().end());
    for (const std::string& display : displays) {
        SCOPED_TRACE(display);
        WriteFile(installer_ / "new.txt", "new " + display);
        WriteFile(installer_ / "upgrade.zip", "package");
        std::vector<std::string> env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
        env.push_back("DISPLAY=" + display);

        const ProgramResult run = RunProgram({(installer_ / "qvSetup").string()}, env, 30);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "QV Setup: Setup complete!\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadFile(program_ / "new.txt"), "new " + display);
        EXPECT_FALSE(fs::exists(installer_ / "new.txt"));
        EXPECT_FALSE(fs::exists(installer_ / "upgrade.zip"));
    }
}

// An X server that ends with its last client (-terminate), asking no cookie or the one the X authority file
// named by XAUTHORITY holds for it: the upgrade is applied, and its message shows in a box on that server,
// which runs on after the installer tried the display. Where the file holds another cookie the server
// refuses the installer: its message goes to standard output, as where no display is named.
TEST_F(Setup, TheProgramShowsItsBoxOnAServerThatEndsWithItsLastClient) {
    using namespace std::chrono_literals;
    fs::copy_file(std::string(VELTRO_BIN_DIR) + "/qvSetup", installer_ / "qvSetup");
    WriteFile(installer_ / "setup.lst", "[ACTIONS]\r\nCOPY new.txt [APPPATH]/new.txt\r\n");
    const std::string cookie = veltro::test_support::NewXCookie();
    struct Case {
        const char* name;
        std::string serverCookie; // none: the server asks no cookie
        std::string fileCookie;   // what XAUTHORITY's file holds for the display; none: no file
        bool box;
    } cases[] = {
        {"no cookie asked", "", "", true},
        {"the server's cookie", cookie, cookie, true},
        {"another cookie", cookie, veltro::test_support::NewXCookie(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(installer_ / "new.txt", std::string("new ") + c.name);
        WriteFile(installer_ / "upgrade.zip", "package");
        const std::string authority = (outside_ / "Xauthority").string();
        fs::remove(authority);
        veltro::test_support::TerminatingXServer server((outside_ / "server.auth").string(), c.serverCookie);
        ASSERT_TRUE(server.started());
        if (!c.fileCookie.empty()) {
            ASSERT_TRUE(veltro::test_support::AddXCookie(authority, server.display(), c.fileCookie));
        }
        QStringList env;
        for (const std::string& entry :
             EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})) {
            env << QString::fromStdString(entry);
        }
        env << QString::fromStdString("DISPLAY=" + server.display())
            << QString::fromStdString("XAUTHORITY=" + authority);
        QProcess setup;
        setup.setEnvironment(env);
        setup.setWorkingDirectory(QString::fromStdString(installer_.string()));
        setup.start(QString::fromStdString((installer_ / "qvSetup").string()), {});
        if (c.box) {
            // Trying the display takes milliseconds on this server; the test looks at it only later, so that
            // its own look is not the client that keeps the server.
            EXPECT_FALSE(setup.waitForFinished(2000))
                << "qvSetup ended: " << setup.readAllStandardOutput().toStdString();
            EXPECT_TRUE(
                veltro::test_support::ShowsWindowNamed(server.display(), "QV Setup", 60s, c.serverCookie))
                << "no box";
            EXPECT_TRUE(server.Running());
            veltro::test_support::EndProcess(setup);
        } else {
            ASSERT_TRUE(setup.waitForFinished(30000)) << "qvSetup did not end";
            EXPECT_EQ(setup.exitCode(), 0);
            EXPECT_EQ(setup.readAllStandardOutput().toStdString(), "QV Setup: Setup complete!\n");
            EXPECT_EQ(setup.readAllStandardError().toStdString(), "");
        }
        EXPECT_EQ(ReadFile(program_ / "new.txt"), std::string("new ") + c.name);
        EXPECT_FALSE(fs::exists(installer_ / "upgrade.zip"));
        fs::remove(outside_ / "server.auth");
    }
}

TEST_F(Setup, CarriesAWindowItNeverShows) {
    auto& window = veltro::forms::forms::get<qvsetup::frmSetup>();
    EXPECT_EQ(window.Caption(), QStringLiteral("Quovan Setup"));
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.ScaleWidth(), 4680);
    EXPECT_EQ(window.ScaleHeight(), 855);
}

} // namespace
} // namespace upgrade_test
