// Bad input as a new user meets it: a file that is no delimited text chosen in the import dialog, a view file
// cut short, an export to a full disk. Each gives its message, the program goes on (the script runs to its
// end), and no file written before is lost or changed.
#include "tests/e2e/support/scenario.h"
#include "tests/e2e/unattended_run.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace veltro::e2e {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes of each file, to show afterwards that none changed.
std::map<fs::path, std::string> Contents(const std::vector<fs::path>& files) {
    std::map<fs::path, std::string> c;
    for (const fs::path& f : files) {
        c[f] = Bytes(f);
    }
    return c;
}

void ExpectUnchanged(const std::map<fs::path, std::string>& before) {
    for (const auto& [file, bytes] : before) {
        EXPECT_TRUE(Bytes(file) == bytes) << file << " changed";
    }
}

void ExpectRanThrough(const RunOutcome& r) {
    EXPECT_EQ(r.status, 0) << r.standardError.toStdString();
    EXPECT_TRUE(r.done()) << r.log.toStdString();
}

// The linkage report of a small part of the sample, written by an unattended run.
void WriteSmallReport(Scenario& s) {
    InstallSample(s, 400);
    const auto p = RunUnattended(s, s.Program() / "Configuration" / "linkage_delimited.cfg");
    ASSERT_EQ(p.status, 0) << p.standardError.toStdString();
}

// The steps that open the small report in the review, as a user does from the Manual Review menu.
const QString kOpenSmallReport = QStringLiteral(R"(wait frmVeltro
resize frmVeltro 1270 1000
answer file ${PROGRAM}/report/LinkageReport.txt
menu frmVeltro viewNew
wait DlgImport
click DlgImport cmdok
wait Report
)");

TEST(BadInput, TheImportDialogGivesItsMessageForABinaryFileAndForOneColumn) {
    Scenario s("scenario6_import");
    // Bytes of a file that is no text at all (a compressed file, say), and a file of one column.
    std::string binary;
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        binary += static_cast<char>(x & 0xff);
    }
    WriteFile(s.Data() / "binary.dat", binary);
    WriteFile(s.Data() / "one_column.csv", "LASTNAME\nSMITH\nJONES\nGARCIA\nMILLER\nDAVIS\n");
    const auto before =
        Contents({s.Data() / "binary.dat", s.Data() / "one_column.csv", s.Data() / "link_file1.csv"});

    const RunOutcome r = s.Run(QStringLiteral(R"(wait frmVeltro
resize frmVeltro 1270 1000
menu frmVeltro mnuLink
wait config0
select config0 ComboDataType1 Delimited
answer file ${DATA}/link_file1.csv
click config0 cmdopendataset
wait Importer
# The user picks another file in the import dialog: one of binary bytes.
answer file ${DATA}/binary.dat
click Importer cmdopendataset
click Importer optcomma
click Importer cmdApply
shot Importer binary
answer msgbox vbOK
click Importer cmdok
expect msgbox Please select the correct delimiter and click View Data
# Then a file with one column.
answer file ${DATA}/one_column.csv
click Importer cmdopendataset
click Importer optcomma
click Importer cmdApply
shot Importer one_column
answer msgbox vbOK
click Importer cmdok
expect msgbox Please select the correct delimiter and click View Data
click Importer cmdcancel
waitgone Importer
shot config0 linkage_window
quit
)"));
    ExpectRanThrough(r);
    // Neither file splits into columns: the same message for both.
    EXPECT_EQ(r.log.count(
                  QStringLiteral("msgbox title=\"Veltro\" icon=vbExclamation buttons=vbOKOnly text=\"Please "
                                 "select the correct delimiter and click View Data\" -> vbOK\n")),
              2);
    ExpectUnchanged(before);
    EXPECT_EQ(s.ProgramFolderFiles(), QStringList{"log.txt"});
}

TEST(BadInput, AViewFileCutShortGivesItsMessageAndTheGoodViewStillOpens) {
    Scenario s("scenario6_view");
    WriteSmallReport(s);
    // A view saved from the review, as a user keeps one.
    ExpectRanThrough(s.Run(kOpenSmallReport + QStringLiteral(R"(answer file ${PROGRAM}/report/sample.view
menu Report subSaveViewAs
quit
)")));
    const fs::path report = s.Program() / "report";
    const std::string view = Bytes(report / "sample.view");
    ASSERT_GT(view.size(), 1000u);
    // The same view cut short, as a copy interrupted half way leaves it.
    WriteFile(report / "cut.view", view.substr(0, view.size() / 2));
    const auto before = Contents({report / "LinkageReport.txt", report / "sample.view", report / "cut.view",
                                  report / "workingview.default"});

    const RunOutcome r = s.Run(QStringLiteral(R"(wait frmVeltro
resize frmVeltro 1270 1000
answer file ${PROGRAM}/report/cut.view
answer msgbox vbOK
menu frmVeltro viewOpen
expect msgbox You have opened the wrong view!
shot frmVeltro after_cut_view
answer file ${PROGRAM}/report/sample.view
menu frmVeltro viewOpen
wait Report
shot Report good_view
quit
)"));
    ExpectRanThrough(r);
    EXPECT_TRUE(r.log.contains(QStringLiteral(
        "msgbox title=\"Veltro\" icon=none buttons=vbOKOnly text=\"You have opened the wrong view!\" "
        "-> vbOK\n")));
    ExpectUnchanged(before);
    EXPECT_EQ(s.ProgramFolderFiles(),
              (QStringList{"log.txt", "report/LinkageReport.txt", "report/cut.view", "report/sample.view",
                           "report/workingview.default", "veltro.his", "veltroview.his"}));
}

// A small file system of the test's own, unmounted when the test ends.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& where) : path_(where) {
        fs::create_directories(path_);
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            error_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (error_.empty()) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted.
    const std::string& error() const { return error_; }
    // Fills what is left with one file, so that the next write finds no space.
    void Fill() const {
        std::FILE* f = std::fopen((path_ / "filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
    }

private:
    fs::path path_;
    std::string error_;
};

TEST(BadInput, AnExportToAFullDiskGivesItsMessageAndKeepsTheEarlierExport) {
    if (::geteuid() != 0) {
        GTEST_SKIP()
            << "a full disk is a tmpfs the test mounts, which needs root (CI runs the tests as root)";
    }
    Scenario s("scenario6_disk");
    const fs::path disk = s.Root() / "disk";
    SmallDisk small(disk);
    if (!small.error().empty()) {
        GTEST_SKIP() << "this system does not let the test mount a tmpfs at " << disk << ": "
                     << small.error();
    }
    WriteSmallReport(s);
    // Last week's export, on the disk that is full now.
    std::string earlier;
    for (int i = 1; i <= 500; ++i) {
        earlier += "earlier export line " + std::to_string(i) + "\r\n";
    }
    WriteFile(disk / "matches.txt", earlier);
    small.Fill();

    const QString target = QString::fromStdString((disk / "matches.txt").string());
    const RunOutcome r = s.Run(kOpenSmallReport + QStringLiteral(R"(menu Report subexport
wait ExportDlg
click ExportDlg Check1
answer file %1
click ExportDlg Command1
shot ExportDlg export_dialog
answer msgbox vbOK
click ExportDlg cmdexport
expect msgbox %1 cannot be written: No space left on device.
click ExportDlg cmdcancel
waitgone ExportDlg
shot Report review_after_export
quit
)")
                                                      .arg(target));
    ExpectRanThrough(r);
    EXPECT_TRUE(
        r.log.contains(QStringLiteral("msgbox title=\"Veltro\" icon=vbExclamation buttons=vbOKOnly text=\"") +
                       target + QStringLiteral(" cannot be written: No space left on device.\" -> vbOK\n")));
    EXPECT_TRUE(Bytes(disk / "matches.txt") == earlier) << "the earlier export changed";
    // Nothing half-written is left beside it.
    QStringList left;
    for (const auto& entry : fs::directory_iterator(disk)) {
        left << QString::fromStdString(entry.path().filename().string());
    }
    left.sort();
    EXPECT_EQ(left, (QStringList{"filler", "matches.txt"}));
    EXPECT_EQ(s.ProgramFolderFiles(), (QStringList{"log.txt", "report/LinkageReport.txt",
                                                   "report/workingview.default", "veltro.his"}));
}

} // namespace
} // namespace veltro::e2e
