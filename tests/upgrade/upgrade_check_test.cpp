// The upgrade-check library as a host meets it: registered in a temporary store, created by ProgID, checking
// against a catalogue on a local HTTP server and downloading from a local FTP server.
#include "platform/com/bstr.h"
#include "platform/com/registry.h"
#include "platform/forms/vb_constants.h"
#include "platform/text/line_reader.h"
#include "tests/frontend/core/support/not_regular_files.h"
#include "tests/platform/forms/support/forms_test.h"
#include "tests/upgrade/test_process.h"
#include "upgrade/check/host_services.h"
#include "upgrade/check/qv_upgrade.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <thread>

namespace upgrade_test {
namespace {

using veltro::forms::vbCritical;
using veltro::forms::vbOK;

// What the fixture's connection service answers. It is a global so that the lambda reading it
// needs no capture; SetUp puts it back to true, so a case that clears it does not affect the next.
bool gConnected = true;

// What every case of this process shares: the registered copy of the library and the two servers.
struct Site {
    // Declared first and so destroyed last: the servers have stopped by the time the folders they
    // serve and log to are removed.
    ScratchFolder root{"qvupgrade"};
    fs::path library;
    std::unique_ptr<PythonServer> http;
    std::unique_ptr<PythonServer> ftp;
    std::string problem;

    // A constructor cannot use the ASSERT macros, so a failure is kept in `problem`, and the SetUp
    // of each case fails with that text.
    Site() {
        fs::create_directories(root.path() / "lib");
        fs::create_directories(root.path() / "site");
        fs::create_directories(root.path() / "ftp/pub");
        // A copy, so that the library's own folder is a scratch folder too.
        library = root.path() / "lib/libqvUpgrade.so";
        fs::copy_file(std::string(VELTRO_LIB_DIR) + "/libqvUpgrade.so", library);
        ::setenv("VELTRO_COM_REGISTRY", (root.path() / "registry.ini").c_str(), 1);
        // The child inherits the store's location from the variable set just above, so it
        // registers the copy in the scratch store; setting the variable later would send the
        // registration elsewhere.
        const ProgramResult reg =
            RunProgram({std::string(VELTRO_BIN_DIR) + "/regsvr", library.string()}, EnvironmentWithout({}));
        if (reg.status != 0) {
            problem = "regsvr failed: " + reg.err;
            return;
        }
        http = std::make_unique<PythonServer>(PythonServer::Http, root.path() / "site",
                                              root.path() / "http.log");
        ftp = std::make_unique<PythonServer>(PythonServer::Ftp, root.path() / "ftp", root.path() / "ftp.log");
        if (!http->running() || !ftp->running()) {
            problem = http->problem() + ftp->problem();
            return;
        }
        ::setenv("QVUPGRADE_FTP_PORT", std::to_string(ftp->port()).c_str(), 1);
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(http->port()); }
};

// Built by the first case that needs it and kept until the process exits, so registration and
// server start are paid for once. Whatever a case changes in the site is seen by the cases after
// it.
Site& SharedSite() {
    static Site site;
    return site;
}

std::u16string U16(const std::string& text) {
    return veltro::com::Utf8ToUtf16(text);
}

// The messages of a log, each line checked for its shape: message, " ( ", a time, " ) ", CR LF.
std::vector<std::string> LogMessages(const fs::path& log) {
    // A log that does not exist reads as "" and gives an empty list without a failure, so callers
    // check the number of messages themselves.
    std::vector<std::string> messages;
    const std::string text = ReadFile(log);
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        const std::string line = text.substr(start, end - start);
        // The message may hold " ( " itself, so the last one on the line is where the time starts.
        const size_t open = line.rfind(" ( ");
        // Three characters open the time and three close it, so more than 6 after `open` means the
        // time is not empty: "x ( 9 ) " has 8 characters with `open` at 1, and 8 > 7.
        EXPECT_TRUE(open != std::string::npos && line.size() > open + 6 && line.ends_with(" ) ")) << line;
        messages.push_back(line.substr(0, open));
        start = end + 2;
    }
    // After the last CR LF `start` stands at the end of the text; anything left over is a line
    // that was not finished.
    EXPECT_EQ(start, text.size()) << "an unfinished line: " << text;
    return messages;
}

// The library's download window, when it is on the screen.
QWidget* ShownDownloadWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // topLevelWidgets also lists hidden windows, hence the visibility test. The title is
        // compared whole, with its trailing space.
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Upgrade ")) {
            return w;
        }
    }
    return nullptr;
}

// Gives each case its own upgrade object, folder and catalogue name on the shared site, and routes
// the library's connection test and message boxes to the test's own. A case writes the description
// and the catalogue, then calls Check or the interface itself.
class UpgradeCheck : public veltro::forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        Site& site = SharedSite();
        ASSERT_TRUE(site.problem.empty()) << site.problem;
        ASSERT_EQ(veltro::com::CreateObject(kUpgradeVersionIndependentProgId, IID__Upgrade,
                                            reinterpret_cast<void**>(&upgrade_)),
                  S_OK);
        // RTLD_NOLOAD finds the library only if CreateObject has already loaded it, so the
        // services are set in the very copy the object came from. The handle is closed again
        // because it merely adds a reference to that loaded copy.
        void* handle = ::dlopen(site.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        setServices_ =
            reinterpret_cast<QvUpgradeSetHostServicesFn>(::dlsym(handle, "qvUpgradeSetHostServices"));
        ::dlclose(handle);
        ASSERT_NE(setServices_, nullptr);
        gConnected = true;
        QvUpgradeHostServices services;
        services.isConnected = [] { return gConnected; };
        // The fake records the boxes and answers them from its queue, so no case waits for a user.
        services.messageBox = &fake;
        setServices_(&services);
        static int serial = 0;
        // The catalogues of all cases lie in one served folder, so the name must differ from case
        // to case: the first case gets the folder "case1" and the catalogue "case1.xml".
        const std::string name = "case" + std::to_string(++serial);
        folder_ = site.root.path() / name;
        fs::create_directories(folder_);
        catalogue_ = name + ".xml";
        SetFolder(folder_.string());
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and one case releases the object
        // itself, so both pointers may be null here.
        if (upgrade_) {
            upgrade_->Release();
        }
        if (setServices_) {
            // The library must let go of the fake before the fixture that owns it is destroyed.
            setServices_(nullptr);
        }
        // The library's windows go when the application's loop ends, as in a host.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The zero timer above quits this loop as soon as it turns; without it exec would not
        // return.
        QCoreApplication::exec();
        FormsTest::TearDown();
    }

    void SetFolder(const std::string& path) {
        const std::u16string text = U16(path);
        // The BSTR merely points into `text`, which therefore has to outlive the call.
        BSTR value = text.c_str();
        ASSERT_EQ(upgrade_->UpgradePath(&value), S_OK);
    }
    // A check that fails in the ordinary way still returns S_OK and reports updtError as its
    // result. A case that expects a failing HRESULT calls CheckUpdate directly.
    updtValue Check() {
        updtValue result{};
        EXPECT_EQ(upgrade_->CheckUpdate(&result), S_OK);
        return result;
    }
    // "upgrade.xml" with its attributes in the order given; the names of the attributes mean nothing.
    void WriteDescription(const std::string& installed, const std::string& lookupFirst,
                          const std::string& lookupSecond) {
        // The first attribute of Lookup is the site and the second the catalogue's file name. They
        // are written as b before a, so reading them by name order would swap them.
        WriteFile(folder_ / "upgrade.xml",
                  "<?xml version=\"1.0\"?>\n<Upgrades>\n <Application name=\"VELTRO\">\n"
                  "  <Region z=\"NY\">\n   <Upgrade v=\"" +
                      installed + "\"/>\n   <Lookup b=\"" + lookupFirst + "\" a=\"" + lookupSecond +
                      "\"/>\n  </Region>\n </Application>\n</Upgrades>\n");
    }
    void WriteDescription(const std::string& installed) {
        WriteDescription(installed, SharedSite().Address(), catalogue_);
    }
    // A catalogue listing a decoy application first, then `app` with a decoy region and `region`.
    void WriteCatalogue(const std::string& app, const std::string& region, const std::string& newest,
                        const std::string& download) {
        // The decoys catch a search that stops too early: OTHER also has a region NY, with version
        // 9.9, and the wanted application lists CA with version 7 first. The wanted region is a
        // Zone with a Version where the decoys use Region and V, so a match on element names fails
        // too. Notes comes before `download`, which is thus not the version's first child.
        WriteFile(
            SharedSite().root.path() / "site" / catalogue_,
            "<?xml version=\"1.0\"?>\n<Catalogue xmlns:ns=\"urn:veltro-test\">\n <Applications>\n"
            "  <Application id=\"OTHER\"><Region n=\"NY\"><V n=\"9.9\"><Download a=\"\" b=\"pub/other.zip\"/>"
            "</V></Region></Application>\n"
            "  <Application id=\"" +
                app + "\">\n   <Region n=\"CA\"><V n=\"7\"/></Region>\n   <Zone n=\"" + region +
                "\">\n    <Version number=\"" + newest + "\"><Notes text=\"n\"/>" + download +
                "</Version>\n   </Zone>\n  </Application>\n </Applications>\n</Catalogue>\n");
    }

    // The fixture owns one reference; a case that releases it must also set this to null, or
    // TearDown releases it again.
    _Upgrade* upgrade_ = nullptr;
    QvUpgradeSetHostServicesFn setServices_ = nullptr;
    fs::path folder_;
    std::string catalogue_;
};

TEST_F(UpgradeCheck, RegistersUnderItsProgIdsAndUnloadsOnlyWhenUnused) {
    const std::string store = ReadFile(SharedSite().root.path() / "registry.ini");
    for (const char* expected :
         {"[CLSID:{61E5FA03-0220-482F-B750-B39D9033C1AA}]", "ProgID=qvUpgrade.Upgrade.1",
          "VersionIndependentProgID=qvUpgrade.Upgrade", "CurVer=qvUpgrade.Upgrade.1",
          "ThreadingModel=Apartment", "[Interface:{41C955BD-7499-4AB6-9355-916BE99AA486}]", "Name=_Upgrade",
          "[TypeLib:{587B06DE-D03E-4283-8C16-62C50D7C54F5}]", "Version=1.0"}) {
        EXPECT_NE(store.find(expected), std::string::npos) << expected;
    }
    // The path is compared in canonical form, as the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(veltro::com::ServerLibraryOf(CLSID_Upgrade), fs::canonical(SharedSite().library).string());

    void* handle = ::dlopen(SharedSite().library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow"));
    // DllCanUnloadNow answers S_FALSE while the library is in use; the steps below end each use in
    // turn and ask again.
    EXPECT_EQ(canUnload(), S_FALSE); // the fixture's object lives
    upgrade_->Release();
    upgrade_ = nullptr;
    EXPECT_EQ(canUnload(), S_OK);
    _Upgrade* byVersion = nullptr;
    ASSERT_EQ(veltro::com::CreateObject(kUpgradeProgId, IID__Upgrade, reinterpret_cast<void**>(&byVersion)),
              S_OK);
    void* none = nullptr;
    EXPECT_EQ(byVersion->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    byVersion->Release();
    // One Release was enough, so the refused QueryInterface took no reference.
    EXPECT_EQ(canUnload(), S_OK);

    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_Upgrade, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // A server lock has to keep the library loaded even though no upgrade object exists at this
    // point.
    factory->LockServer(1);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(0);
    void* aggregated = nullptr;
    EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, &aggregated), CLASS_E_NOAGGREGATION);
    // The test still holds the class object here, so neither that nor the refused creation counts
    // as a use.
    EXPECT_EQ(canUnload(), S_OK);

    auto unregister = reinterpret_cast<DllUnregisterServerFn>(::dlsym(handle, "DllUnregisterServer"));
    auto reregister = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, "DllRegisterServer"));
    ASSERT_EQ(unregister(), S_OK);
    void* gone = nullptr;
    EXPECT_EQ(veltro::com::CreateObject(kUpgradeVersionIndependentProgId, IID__Upgrade, &gone),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ReadFile(SharedSite().root.path() / "registry.ini").find("41C955BD"), std::string::npos);
    // The store is shared, so the class has to be registered again before the next case: its SetUp
    // creates the object by ProgID.
    ASSERT_EQ(reregister(), S_OK);
    ::dlclose(handle);
}

// Answers of a check that reach the catalogue: none shows a message or writes the log.
struct AnswerCase {
    const char* name;
    const char* installed;
    const char* app;    // in the catalogue; the description names "VELTRO"
    const char* region; // in the catalogue; the description names "NY"
    const char* newest;
    const char* download; // the elements after the version entry's first child
    // When false no catalogue is written, and the server answers 404 for the name.
    bool catalogueThere;
    updtValue expected;
};

// The package's path is the second attribute. The cases that use this entry do not complete a
// download, so the file need not exist on the server.
constexpr const char* kDownload = "<Download a=\"unused\" b=\"pub/upgrade.zip\"/>";

// Versions compare as decimal numbers, not part by part: "1.10" reads as 1.1, which is below 1.9,
// so an upgrade is needed. A region matches in either case of letters, an application name only
// exactly. The download entry matches whatever its letter case or namespace prefix, but
// "Downloads" is another name and gives updtError.
const AnswerCase kAnswers[] = {
    {"DecimalReading", "1.10", "VELTRO", "NY", "1.9", kDownload, true, updtNeedsUpgrade},
    {"EqualVersions", "1.9", "VELTRO", "NY", "1.9", kDownload, true, updtProductUptoDate},
    {"InstalledReadsHigher", "2.0.1", "VELTRO", "NY", "1.9", kDownload, true, updtProductUptoDate},
    {"RegionInOtherCase", "1.0", "VELTRO", "ny", "1.9", kDownload, true, updtNeedsUpgrade},
    {"ApplicationInOtherCase", "1.0", "veltro", "NY", "1.9", kDownload, true, updtError},
    {"DownloadInMixedCase", "1.0", "VELTRO", "NY", "1.9", "<dOwnLoad a=\"\" b=\"p.zip\"/>", true,
     updtNeedsUpgrade},
    {"DownloadWithPrefix", "1.0", "VELTRO", "NY", "1.9", "<ns:download a=\"\" b=\"p.zip\"/>", true,
     updtNeedsUpgrade},
    {"NoDownloadEntry", "1.0", "VELTRO", "NY", "1.9", "<Downloads a=\"\" b=\"p.zip\"/>", true, updtError},
    {"CatalogueAnswers404", "1.0", "VELTRO", "NY", "1.9", kDownload, false, updtError},
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the bytes of
// the struct.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeAnswers : public UpgradeCheck, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UpgradeAnswers, AnswerSilently) {
    const AnswerCase& c = GetParam();
    WriteDescription(c.installed);
    if (c.catalogueThere) {
        WriteCatalogue(c.app, c.region, c.newest, c.download);
    }
    // Planted so that its absence afterwards shows the check clearing an earlier catalogue, even
    // when the server has none to send.
    WriteFile(folder_ / "qvUpgrades.xml", "a catalogue of an earlier check");
    EXPECT_EQ(Check(), c.expected);
    // An updtError is silent here too: a catalogue that lacks the entry, or a 404, is an answer
    // and not a failure with a box.
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_FALSE(fs::exists(folder_ / "qvUpgrade.log"));
    EXPECT_FALSE(fs::exists(folder_ / "qvUpgrades.xml"));
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradeAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& p) { return std::string(p.param.name); });

// Failures of a check: one critical box, the description logged, the answer updtError.
struct FailureCase {
    const char* name;
    const char* description; // "upgrade.xml"; nullptr: none
    // Has the test write a description that names a port where nobody listens, whatever
    // `description` holds.
    bool serverDown;
    std::vector<std::string> logged; // before the description of the error
    const char* error;               // the error's description and number; nullptr: libcurl's text
    bool descriptionIsPipe = false;  // "upgrade.xml" a named pipe that no one writes
};

// A missing description leaves two log lines, "Upgrade.xml not found." and then the error that
// follows from it. One that is present but unusable leaves the error alone.
const FailureCase kFailures[] = {
    {"NoDescription",
     nullptr,
     false,
     {"Upgrade.xml not found."},
     "Object variable or With block variable not set(91)"},
    {"DescriptionIsANamedPipe",
     nullptr,
     false,
     {"Upgrade.xml not found."},
     "Object variable or With block variable not set(91)",
     true},
    {"DescriptionNotXml",
     "<Upgrades><Application",
     false,
     {},
     "Object variable or With block variable not set(91)"},
    {"LookupWithoutCatalogueName",
     "<Application a=\"VELTRO\"><Region r=\"NY\"><Upgrade v=\"1\"/><Lookup "
     "s=\"127.0.0.1:1\"/></Region></Application>",
     false,
     {},
     "Object variable or With block variable not set(91)"},
    {"SiteNotAnswering", nullptr, true, {}, nullptr},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class UpgradeFailures : public UpgradeCheck, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpgradeFailures, ShowOneBoxAndLog) {
    const FailureCase& c = GetParam();
    // Held to the end of the test, so the connection keeps being refused and no other program can
    // answer on that port.
    ReservedPort closed;
    if (c.serverDown) {
        WriteDescription("1.0", "127.0.0.1:" + std::to_string(closed.port()), catalogue_);
    } else if (c.description) {
        WriteFile(folder_ / "upgrade.xml", c.description);
    }
    std::optional<veltro::test_support::NotRegularFiles> pipe;
    if (c.descriptionIsPipe) {
        pipe.emplace(folder_, "upgrade.xml");
    }
    fake.QueueMsgBox(vbOK);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(), updtError);
    if (c.descriptionIsPipe) {
        // Opening a pipe for reading normally blocks until a writer comes, so a quick return shows
        // that it was not opened that way.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }

    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    const auto& box = fake.MessageBoxes()[0];
    const std::string text = box.text.toStdString();
    const std::string head = "Error occurred in CheckUpdate function.\r\n";
    EXPECT_TRUE(text.starts_with(head)) << text;
    const std::vector<std::string> messages = LogMessages(folder_ / "qvUpgrade.log");
    // The error's description is the last line, after those in `logged`. The box shows the same
    // description followed by its number, such as "(91)", which the log leaves out.
    ASSERT_EQ(messages.size(), c.logged.size() + 1);
    EXPECT_TRUE(std::equal(c.logged.begin(), c.logged.end(), messages.begin()));
    if (c.error) {
        EXPECT_EQ(text, head + c.error);
    } else {
        // The wording is libcurl's and may differ between its versions, so just the number at the
        // end and the address are checked.
        EXPECT_TRUE(text.ends_with("(-2146697211)")) << text;
        EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
    }
    // The log holds the description alone.
    EXPECT_EQ(head + messages.back() + text.substr(text.rfind('(')), text);
    EXPECT_EQ(box.icon, vbCritical);
    EXPECT_EQ(box.title, QStringLiteral("qvUpgrade"));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeFailures, ::testing::ValuesIn(kFailures),
                         [](const auto& p) { return std::string(p.param.name); });

// A site that sends a catalogue far larger than any (sparse here): the fetch stops just past the largest
// text file read whole, and the check fails naming it instead of taking in all the site sends.
TEST_F(UpgradeCheck, ACatalogueFarTooLargeFailsTheCheckNamingIt) {
    WriteDescription("1.0");
    const fs::path catalogue = SharedSite().root.path() / "site" / catalogue_;
    WriteFile(catalogue, "<?xml version=\"1.0\"?>\n");
    // One byte past the limit is the smallest size that must be refused. resize_file fills the
    // rest with zero bytes.
    fs::resize_file(catalogue, veltro::text::kLargestTextFile + 1);
    fake.QueueMsgBox(vbOK);
    EXPECT_EQ(Check(), updtError);
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    EXPECT_EQ(fake.MessageBoxes()[0].text.toStdString(),
              "Error occurred in CheckUpdate function.\r\n" + SharedSite().Address() + "/" + catalogue_ +
                  " holds more than 64 MiB, far more than a catalogue(-2146697211)");
    fs::remove(catalogue);
}

TEST_F(UpgradeCheck, WithoutConnectionTouchesNothing) {
    gConnected = false;
    WriteFile(folder_ / "qvUpgrades.xml", "old");
    EXPECT_EQ(Check(), updtNoInetConnection);
    // An empty path stands for the library's own folder, which is why that folder is checked for a
    // log as well.
    SetFolder("");
    EXPECT_EQ(Check(), updtNoInetConnection);
    EXPECT_TRUE(fake.MessageBoxes().empty());
    EXPECT_EQ(ReadFile(folder_ / "qvUpgrades.xml"), "old");
    // The one entry is the file planted above: no log, and no new catalogue.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(SharedSite().library.parent_path() / "qvUpgrade.log"));
}

// A client that knows only the binary shape of the interface: a table of functions in slot order.
struct UpgradeSlots {
    // The order of the members is what counts: each must stand where the interface has its
    // function, and the object itself is passed as the first argument.
    HRESULT (*QueryInterface)(void*, const IID&, void**);
    ULONG (*AddRef)(void*);
    ULONG (*Release)(void*);
    HRESULT (*CheckUpdate)(void*, updtValue*);
    HRESULT (*DownLoadUpgrade)(void*);
    HRESULT (*UpgradePath)(void*, BSTR*);
};

TEST_F(UpgradeCheck, MethodsStandInTheirSlots) {
    // The object begins with a pointer to its function table, so its address is read as a pointer
    // to a pointer to the table.
    const UpgradeSlots& table = **reinterpret_cast<UpgradeSlots**>(upgrade_);
    const std::u16string missing = U16((folder_ / "missing").string());
    BSTR value = missing.c_str();
    EXPECT_EQ(table.UpgradePath(upgrade_, &value), S_OK);
    // Without a connection the check ends before it needs the folder, so it can return S_OK
    // although the folder does not exist.
    gConnected = false;
    updtValue result{};
    EXPECT_EQ(table.CheckUpdate(upgrade_, &result), S_OK);
    EXPECT_EQ(result, updtNoInetConnection);
    // The folder set through its slot is the one the download logs in, and it does not exist.
    EXPECT_EQ(table.DownLoadUpgrade(upgrade_), static_cast<HRESULT>(0x800A004Cu));
}

TEST_F(UpgradeCheck, AnUnwritableLogFailsTheCall) {
    SetFolder((folder_ / "missing").string());
    fake.QueueMsgBox(vbOK);
    updtValue result{};
    // The low 16 bits of the result carry the error number: 0x004C is 4 * 16 + 12 = 76.
    EXPECT_EQ(upgrade_->CheckUpdate(&result), static_cast<HRESULT>(0x800A004Cu)); // "Path not found" (76)
    // The result is filled in even though the call itself fails.
    EXPECT_EQ(result, updtError);
    ASSERT_EQ(fake.MessageBoxes().size(), 1u);
    // In a folder that exists the missing description would end in error 91; here the failed log
    // write takes its place in the box.
    EXPECT_EQ(fake.MessageBoxes()[0].text,
              QStringLiteral("Error occurred in CheckUpdate function.\r\nPath not found(76)"));
}

TEST_F(UpgradeCheck, AThreadWithoutWindowsHasItsOwnFolderAndWritesMessagesToStandardError) {
    // No message box service is set, so the library has to find another way to show its message.
    QvUpgradeHostServices connectedOnly;
    connectedOnly.isConnected = [] { return true; };
    setServices_(&connectedOnly);
    const fs::path other = folder_ / "worker";
    fs::create_directories(other);
    updtValue result{};
    ::testing::internal::CaptureStderr();
    std::thread worker([&] {
        _Upgrade* object = nullptr;
        // A failed ASSERT leaves this lambda only, not the test; `result` then keeps its initial
        // value and is checked after the join.
        ASSERT_EQ(veltro::com::CreateObject(kUpgradeProgId, IID__Upgrade, reinterpret_cast<void**>(&object)),
                  S_OK);
        const std::u16string path = U16(other.string());
        BSTR value = path.c_str();
        object->UpgradePath(&value);
        object->CheckUpdate(&result);
        object->Release();
    });
    // The worker writes to `result` and to the captured stream, so both are read only after it has
    // ended.
    worker.join();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, updtError);
    // On standard error the message has plain line feeds, where the box has CR LF.
    EXPECT_NE(
        err.find(
            "qvUpgrade: Error occurred in CheckUpdate function.\nObject variable or With block variable not "
            "set(91)\n"),
        std::string::npos)
        << err;
    // Two lines: the missing description, and the error that follows from it.
    EXPECT_EQ(LogMessages(other / "qvUpgrade.log").size(), 2u);
    // This thread's folder is its own.
    EXPECT_FALSE(fs::exists(folder_ / "qvUpgrade.log"));
}

TEST_F(UpgradeCheck, LookupAttributesCountByPosition) {
    // The catalogue's file name is the server's own address, so that the swapped pair stays on it.
    const std::string hostPort = "127.0.0.1:" + std::to_string(SharedSite().http->port());
    catalogue_ = hostPort;
    WriteCatalogue("VELTRO", "NY", "1.9", kDownload);
    WriteDescription("1.0", "http://" + hostPort, hostPort);
    EXPECT_EQ(Check(), updtNeedsUpgrade);
    // Swapped: the site is the bare address (given "http://"), the catalogue name the full one.
    WriteDescription("1.0", hostPort, "http://" + hostPort);
    EXPECT_EQ(Check(), updtError);
    // Python's HTTP server writes a line for each request to its standard error, which goes to
    // this log.
    const std::string requests = ReadFile(SharedSite().root.path() / "http.log");
    EXPECT_NE(requests.find("\"GET /" + hostPort + " HTTP"), std::string::npos) << requests;
    EXPECT_NE(requests.find("\"GET /http://" + hostPort + " HTTP/1.1\" 404"), std::string::npos) << requests;
    EXPECT_TRUE(fake.MessageBoxes().empty());
}

class UpgradeDownload : public UpgradeCheck {
protected:
    // A package of every byte value, served under `remote` below the FTP root.
    std::string ServePackage(const std::string& remote) {
        std::string bytes;
        for (int i = 0; i < 70000; ++i) {
            // 7 and 256 have no common factor, so 256 steps in a row give each byte value once;
            // 70000 bytes are 273 such rounds and 112 more. CR, LF and zero are among them, so a
            // transfer in text mode would show.
            bytes += static_cast<char>((i * 7) % 256);
        }
        WriteFile(SharedSite().root.path() / "ftp" / remote, bytes);
        return bytes;
    }
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_)) {
            names.push_back(e.path().filename().string());
        }
        // A directory iterator gives the names in no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(UpgradeDownload, FetchesThePackageOfTheLastCheckByteForByte) {
    // The space, "&" and "%" mean something in a URL or in XML, so the name arrives whole only if
    // each layer escapes and unescapes it properly.
    const std::string remote = "pub/" + catalogue_ + " new&100%.zip";
    const std::string package = ServePackage(remote);
    WriteDescription("1.0");
    // In the XML "&" has to be written "&amp;"; the parser turns it back, and the library sees
    // `remote` as it is.
    WriteCatalogue("VELTRO", "NY", "2.0",
                   "<Download a=\"\" b=\"" + remote.substr(0, remote.find('&')) + "&amp;100%.zip\"/>");
    ASSERT_EQ(Check(), updtNeedsUpgrade);
    // A later check that finds no download entry keeps the package of the earlier one.
    WriteCatalogue("VELTRO", "NY", "2.0", "");
    ASSERT_EQ(Check(), updtError);
    WriteFile(folder_ / "upgrade.zip", "an older package");

    EXPECT_EQ(upgrade_->DownLoadUpgrade(), S_OK);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both packages.
    EXPECT_TRUE(ReadFile(folder_ / "upgrade.zip") == package);
    // No log, no fetched catalogue and no partial file may remain.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"upgrade.xml", "upgrade.zip"}));
    QWidget* window = ShownDownloadWindow();
    // The window stays on the screen after the download has returned.
    ASSERT_NE(window, nullptr);
    const auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Downloading upgrade.zip ..."));

    // The error path of a check takes the window away.
    fs::remove(folder_ / "upgrade.xml");
    fake.QueueMsgBox(vbOK);
    EXPECT_EQ(Check(), updtError);
    // Lets the window finish closing in case that waits for the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownDownloadWindow(), nullptr);
}

TEST_F(UpgradeDownload, AFailedTransferLeavesNoPackageAndLogsWhy) {
    WriteDescription("1.0");
    WriteCatalogue("VELTRO", "NY", "2.0", "<Download a=\"\" b=\"pub/absent.zip\"/>");
    ASSERT_EQ(Check(), updtNeedsUpgrade);
    WriteFile(folder_ / "upgrade.zip", "an older package");
    // A failed transfer still returns S_OK; the caller learns of it from the log and from the
    // missing package.
    EXPECT_EQ(upgrade_->DownLoadUpgrade(), S_OK);
    // The older package must be gone as well, or it would pass for the one just asked for.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"qvUpgrade.log", "upgrade.xml"}));
    const std::vector<std::string> messages = LogMessages(folder_ / "qvUpgrade.log");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Error accessing the ftp site: ")) << messages[0];
    EXPECT_GT(messages[0].size(), std::string("Error accessing the ftp site: ").size());
}

TEST_F(UpgradeDownload, AServerThatNeverAnswersEndsTheTransfer) {
    WriteDescription("1.0");
    WriteCatalogue("VELTRO", "NY", "2.0", kDownload);
    ASSERT_EQ(Check(), updtNeedsUpgrade);
    ReservedPort silent;
    silent.ListenSilently();
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows. The old value is put back after the call, as later cases share this environment.
    const std::string ftpPort = std::getenv("QVUPGRADE_FTP_PORT");
    ::setenv("QVUPGRADE_FTP_PORT", std::to_string(silent.port()).c_str(), 1);
    // The connection succeeds and no greeting comes, so the call returns only if the library gives
    // up waiting by itself.
    EXPECT_EQ(upgrade_->DownLoadUpgrade(), S_OK);
    ::setenv("QVUPGRADE_FTP_PORT", ftpPort.c_str(), 1);
    const std::vector<std::string> messages = LogMessages(folder_ / "qvUpgrade.log");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Error accessing the ftp site: ")) << messages[0];
    EXPECT_FALSE(fs::exists(folder_ / "upgrade.zip"));
}

TEST_F(UpgradeDownload, WithoutAFolderWorksInTheLibrarysFolder) {
    const fs::path libraryFolder = SharedSite().library.parent_path();
    SetFolder("");
    // The call returns S_OK but still logs a line, the first of the three counted below.
    EXPECT_EQ(upgrade_->DownLoadUpgrade(), S_OK); // no check yet: nothing to fetch
    fake.QueueMsgBox(vbOK);
    EXPECT_EQ(Check(), updtError); // the library's folder holds no description
    const std::vector<std::string> messages = LogMessages(libraryFolder / "qvUpgrade.log");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].starts_with("Error accessing the ftp site: ")) << messages[0];
    EXPECT_EQ(messages[1], "Upgrade.xml not found.");
    EXPECT_FALSE(fs::exists(libraryFolder / "upgrade.zip"));
    // The library's folder is shared, and another case expects to find no log in it.
    fs::remove(libraryFolder / "qvUpgrade.log");
}

TEST_F(UpgradeDownload, ScreensDownloadWindow) {
    ServePackage("pub/" + catalogue_ + ".zip");
    WriteDescription("1.0");
    WriteCatalogue("VELTRO", "NY", "2.0", "<Download a=\"\" b=\"pub/" + catalogue_ + ".zip\"/>");
    ASSERT_EQ(Check(), updtNeedsUpgrade);
    ASSERT_EQ(upgrade_->DownLoadUpgrade(), S_OK);
    QWidget* window = ShownDownloadWindow();
    ASSERT_NE(window, nullptr);
    // 4680 x 1260 twips inside, at 15 twips a pixel.
    auto* main = qobject_cast<QMainWindow*>(window);
    ASSERT_NE(main, nullptr);
    // The inner widget is measured, without what the main window adds around it: 4680 / 15 = 312
    // and 1260 / 15 = 84.
    EXPECT_EQ(main->centralWidget()->size(), QSize(312, 84));
    const QString dir = QStringLiteral(VELTRO_SCREENS_DIR);
    // mkpath also succeeds when the folder is already there, so the test can be run again.
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(window->grab().save(dir + QStringLiteral("/qvupgrade_frmUpgrade.png")));
}

} // namespace
} // namespace upgrade_test
