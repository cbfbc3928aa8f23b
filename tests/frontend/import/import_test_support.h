#pragma once

#include "frontend/core/display_text.h"
#include "frontend/core/match_setting.h"
#include "frontend/import/import_target.h"
#include "frontend/mainwindow/program_services.h"
#include "platform/forms/forms.h"
#include "tests/frontend/core/support/temp_folder.h"
#include "tests/platform/forms/support/forms_test.h"

#include <QStringList>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace veltro::import_test {

// A small data file of tests/fixtures/frontend/import, made from the sample's data files.
inline std::string Fixture(const char* name) {
    std::ifstream in(std::string(VELTRO_FIXTURES_DIR) + "/frontend/import/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the stand-in configuration windows were asked to do, in order.
inline QStringList& WindowLog() {
    static QStringList log;
    return log;
}

// A configuration window as the import dialogs see it: two data-file boxes, apply, and showing itself again.
// `apply` copies what the real windows copy of the deduplication flag.
template <const char* FormName, bool Deduplicating>
class StandInConfigWindow : public forms::Form, public ImportTarget {
public:
    StandInConfigWindow() : Form(QString::fromLatin1(FormName)) { Move(0, 0, 6000, 3000); }
    forms::TextBox txtdatasetname{*this, QStringLiteral("txtdatasetname")};
    forms::TextBox datasetname0{*this, QStringLiteral("datasetname0")};

    void apply() override {
        WindowLog() << Name() + QStringLiteral(".apply");
        gMatchSetting->deduplicating(Deduplicating ? vb::kTrue : vb::kFalse);
    }
    std::string dataFileBoxBytes(DataFileBox box) const override {
        return box == DataFileBox::File1 ? txtdatasetname.Bytes() : datasetname0.Bytes();
    }
    void reshowWithDataFile(DataFileBox box, const std::string& bytes) override {
        Unload();
        auto& again = forms::forms::get<StandInConfigWindow>();
        again.Show();
        const QString path = DisplayText(bytes);
        (box == DataFileBox::File1 ? again.txtdatasetname : again.datasetname0).setBytes(bytes);
        WindowLog() << Name() +
                           (box == DataFileBox::File1 ? QStringLiteral(".reshow File1 ")
                                                      : QStringLiteral(".reshow File2 ")) +
                           path;
    }
};

inline constexpr char kConfig0[] = "config0";
inline constexpr char kConfig1[] = "config1";
using config0 = StandInConfigWindow<kConfig0, false>;
using config1 = StandInConfigWindow<kConfig1, true>;

// Each test: the recording services (which the messages of the front end's logic reach too, as in the
// program), a fresh settings object, an empty program folder of its own.
class ImportTest : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        previousDialogs_ = SetDialogs(&dialogs_);
        gMatchSetting = std::make_shared<MatchSetting>();
        WindowLog().clear();
    }
    void TearDown() override {
        FormsTest::TearDown();
        SetDialogs(previousDialogs_);
        gMatchSetting.reset();
    }
    // The message texts shown so far.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : fake.MessageBoxes())
            texts << m.text;
        return texts;
    }
    // The file-system path of a file in the program folder, as a box holds it.
    QString PathOf(const std::string& name) const { return QString::fromStdString(folder.Path(name)); }

    test_support::TempProgramFolder folder;

private:
    FormsDialogs dialogs_;
    Dialogs* previousDialogs_ = nullptr;
};

} // namespace veltro::import_test
