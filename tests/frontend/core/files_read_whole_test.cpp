// The program's own INI files (configurations, options.ini, the recent lists) past the bounds of a file read
// whole: more lines than any such file holds, however few their bytes, or more bytes. Each reader takes such
// a file as one that is not there, and none of its keys.
#include "frontend/core/config_file.h"
#include "frontend/core/dialogs.h"
#include "frontend/core/history.h"
#include "frontend/core/match_setting.h"
#include "frontend/core/options.h"
#include "platform/text/line_reader.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using veltro::test_support::TempProgramFolder;

// Takes every message box and answers OK; the texts read "" when none was shown.
class Messages : public veltro::Dialogs {
public:
    Messages() : previous_(veltro::SetDialogs(this)) {}
    ~Messages() override { veltro::SetDialogs(previous_); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;
    veltro::MsgBoxResult MsgBox(const QString& text, veltro::MsgBoxButtons, veltro::MsgBoxIcon,
                                const QString&) override {
        texts += text.toStdString();
        return veltro::MsgBoxResult::OK;
    }
    std::string texts;

private:
    veltro::Dialogs* previous_;
};

struct Reader {
    const char* name;
    std::string content;                                 // a real file of the kind
    std::function<std::string(const std::string&)> read; // what the reader takes from the file at a path
    std::string taken;                                   // what it takes from `content`
    std::string notThere;                                // what it takes where no file is
};

TEST(FilesReadWhole, AnIniFilePastItsBoundsIsTakenAsNotThere) {
    TempProgramFolder folder;
    const Reader readers[] = {
        {"configuration",
         "[General]\r\nDeduplicating=No\r\n[Link Process]\r\nReport File=\\report\\r.txt\r\n",
         [](const std::string& path) {
             Messages messages;
             veltro::MatchSetting s;
             veltro::ReadConfigFile(path, s);
             return s.reportName() + "|" + messages.texts;
         },
         "\\report\\r.txt|",
         "|The configuration file is not available; a blank configuration form will be created."},
        {"options.ini", "[Manual Review]\r\npair1color=1\r\n",
         [](const std::string& path) {
             veltro::ReadOptionsFile(path);
             return std::to_string(veltro::gOptions.pair1color());
         },
         "1", std::to_string(0xC0C0C0)},
        {"veltro.his", "[Configuration File]\r\nFile 1=\\Configuration\\a.cfg\r\n",
         [](const std::string& path) { return veltro::GetHistoryEntry(1, path); }, "\\Configuration\\a.cfg",
         ""},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const std::string path = folder.Path(r.name);
        EXPECT_EQ(r.read(path), r.notThere);
        folder.Write(r.name, r.content);
        EXPECT_EQ(r.read(path), r.taken);
        // Line ends alone after the keys, a line more than the most a file read whole holds.
        folder.Write(r.name, r.content + std::string(veltro::text::kMostTextFileLines, '\n'));
        EXPECT_EQ(r.read(path), r.notThere) << "past the most lines";
        // A data file chosen by mistake (sparse): its first lines those of the kind, then more bytes than the
        // largest file read whole.
        folder.Write(r.name, r.content);
        std::filesystem::resize_file(path, veltro::text::kLargestTextFile + 1);
        EXPECT_EQ(r.read(path), r.notThere) << "past the largest file";
    }
    veltro::gOptions = veltro::Goptions();
}

} // namespace
