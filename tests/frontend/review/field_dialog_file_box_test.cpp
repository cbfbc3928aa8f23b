// The linkage's field dialog shows File 1's path in a box the user may type into. A path that holds password
// keys (one left from a database's data source) shows their values masked; a mask left where it was shown
// stands for the value it hid, however the path around it is edited.
#include "frontend/core/shown_data_source.h"
#include "frontend/review/dlg_import.h"
#include "tests/frontend/review/review_window_fixture.h"
#include "tests/platform/forms/support/user_input.h"

#include <QApplication>
#include <QLineEdit>

#include <filesystem>
#include <functional>

namespace veltro {
namespace {

using namespace review_test;

class FieldDialogFile1 : public ReviewWindowTest {
protected:
    // A linkage of two delimited files of 10 records each (id, name, city), with a report of 10 pairs; File 1
    // is named `file1` in the folder.
    void Write(const std::string& file1) { WritePath(folder.Path(file1)); }
    // The same with File 1 named `path` as the configuration holds it.
    void WritePath(const std::string& path) {
        const std::string fields = "Data Items=id,name,city\r\nSeqNums=1,2,3\r\n";
        const std::string cfg = folder.Write(
            "run.cfg", "[Data Type]\r\nData Source Type=3\r\n[NAACCR Delimited File]\r\nFile Name=" + path +
                           "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Fields]\r\n" + fields +
                           "[Client]\r\nData Source Type=3\r\nFile Name=" + Records("two.csv", "two") +
                           "\r\nDelimiter=44\r\nStart Row Number=1\r\n[Client Fields]\r\n" + fields +
                           "[General]\r\nDeduplicating=No\r\n[Matching Fields]\r\nData Items=name\r\n"
                           "[Client Matching Fields]\r\nData Items=name\r\n"
                           "[ID Fields]\r\nData Items=id\r\n[Client ID Fields]\r\nData Items=id\r\n");
        gReviewFile = folder.Write("report.txt", ReportText(cfg, {"name"}, NumberedPairs(10)));
        gReviewOpenMode = 0;
    }
    // Ten records whose cities are "<city>1" to "<city>10", in `name`.
    std::string Records(const std::string& name, const std::string& city) {
        std::string data;
        for (int i = 1; i <= 10; ++i) {
            data += std::to_string(i) + ",name" + std::to_string(i) + "," + city + std::to_string(i) + "\r\n";
        }
        return folder.Write(name, data);
    }

    // Ticks File 1's field "city" in the dialog's grid, as a click on its check box does.
    static void chooseCity(DlgImport& d) {
        for (int r = 1; r < d.MSFlexGrid2.Rows(); ++r) {
            if (d.MSFlexGrid2.TextMatrix(r, 2) == QLatin1String("city")) {
                clickCell(d.MSFlexGrid2, r, 1);
            }
        }
    }
    // The review is open and shows the city of File 1's first record as written by Records(`city`).
    static void expectReviewShowsFile1(const char* city) {
        ASSERT_TRUE(forms::forms::isLoaded<Report>());
        const int col = TheReview().locateCol("city_File1") + 1;
        ASSERT_GT(col, 0);
        EXPECT_EQ(forms::forms::get<Report>().MSHFlexGrid1.TextMatrix(1, col),
                  QString::fromLatin1(city) + "1");
    }
    // Shows the dialog that the modal hook hands over unshown, as its modal showing does, and gives it the
    // keyboard: where the focus goes shows.
    static void show(DlgImport& d) {
        d.Show();
        forms::testing::Activate(d);
    }

    TempProgramFolder folder;
};

// "X={PWD=a}b;UID=u;PWD=zz9" shows as "X={PWD=********;UID=u;PWD=********": the brace the first mask hid
// leaves the shown "{" open, which puts the second key within a value as the shown text reads it. With "u"
// changed to "v" by key presses, OK reads the records of "X={PWD=a}b;UID=v;PWD=zz9", whose cities the review
// shows.
TEST_F(FieldDialogFile1, AMaskLeftWhereItWasShownKeepsItsValueWhenThePathAroundItIsEdited) {
    Records("X={PWD=a}b;UID=u;PWD=zz9", "u");
    Records("X={PWD=a}b;UID=v;PWD=zz9", "v");
    Write("X={PWD=a}b;UID=u;PWD=zz9");
    QString shown, typed;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        shown = d.reclay1.Text();
        chooseCity(d);
        QWidget* box = d.reclay1.widget();
        QTest::keyClick(box, Qt::Key_End);
        for (int i = 0; i < 13; ++i) {
            QTest::keyClick(box, Qt::Key_Left);
        }
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_V);
        typed = d.reclay1.Text();
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    };
    forms::forms::get<Report>();
    settle();
    EXPECT_EQ(shown, QString::fromStdString(folder.Path("X={PWD=********;UID=u;PWD=********")));
    EXPECT_EQ(typed, QString::fromStdString(folder.Path("X={PWD=********;UID=v;PWD=********")));
    EXPECT_EQ(messages(), QStringList());
    expectReviewShowsFile1("v");
}

// A path typed with real keys into the File 1 box and OK: taken where it keeps the value of every mask left
// whole and shows again in the clear what the box showed so (the review then reads that file's records), else
// refused with what to type again, the dialog left open; stars typed where every mask is left whole, where
// the box showed none, or in a file chosen with the button, are characters of the path.
TEST_F(FieldDialogFile1, APathThatWouldLoseAPasswordOrHideTextShownIsRefused) {
    const auto keys = [](QWidget* box, Qt::Key key, int times, Qt::KeyboardModifiers modifiers = {}) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(box, key, modifiers);
        }
    };
    // The `count` characters before the one `fromEnd` characters before the end selected with Shift+Left and
    // cut, then pasted `toFromEnd` characters before the end of what is left.
    const auto moved = [&keys](int fromEnd, int count, int toFromEnd) {
        return [&keys, fromEnd, count, toFromEnd](DlgImport& d) {
            QWidget* box = d.reclay1.widget();
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, fromEnd);
            keys(box, Qt::Key_Left, count, Qt::ShiftModifier);
            QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, toFromEnd);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        };
    };
    // `typed` typed at `fromEnd` characters before the end, after `deleted` characters before it are deleted.
    const auto at = [&keys](int fromEnd, int deleted, const char* typed = "") {
        return [&keys, fromEnd, deleted, typed](DlgImport& d) {
            QWidget* box = d.reclay1.widget();
            QTest::keyClick(box, Qt::Key_End);
            keys(box, Qt::Key_Left, fromEnd);
            keys(box, Qt::Key_Backspace, deleted);
            QTest::keyClicks(box, QString::fromLatin1(typed));
        };
    };
    const struct {
        const char* file1;
        std::function<void(DlgImport&)> edit;
        const char* typed;
        // The file whose records the review reads; nullptr where OK refuses the path.
        const char* read;
        TypedRefusal why;
        // The key the refusal names, and where the mask was shown; which of the keys of that name.
        const char* named = "";
        const char* where = nullptr;
        size_t rank = 0;
    } cases[] = {
        {"PWD=zz9;PWD=yy8", at(12, 1), "PWD=********PWD=********", nullptr, TypedRefusal::ClearTextHidden},
        {"PWD=zz9;UID=u;PWD=yy8", at(12, 7), "PWD=********PWD=********", nullptr,
         TypedRefusal::ClearTextHidden},
        {"X.csv;PWD=zz9;DATABASE=reg;PWD=yy8", at(12, 14), "X.csv;PWD=********PWD=********", nullptr,
         TypedRefusal::ClearTextHidden},
        {"DSN={x;PWD=secret}", at(0, 0, "}"), "DSN={x;PWD=********}", nullptr, TypedRefusal::ValueChanged,
         "PWD"},
        {"DSN=vt;PWD={zz9", at(0, 0, ";UID=u"), "DSN=vt;PWD=********;UID=u", nullptr,
         TypedRefusal::ValueChanged, "PWD"},
        {"DSN=vt;PWD={zz9;b}",
         [&keys](DlgImport& d) {
             QWidget* box = d.reclay1.widget();
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 8);
             QTest::keyClicks(box, QStringLiteral("{"));
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClicks(box, QStringLiteral("}"));
         },
         "DSN=vt;PWD={********}", nullptr, TypedRefusal::ValueChanged, "", "PWD"},
        {"DSN=vt;PWD=zz9;UID=u", at(5, 1), "DSN=vt;PWD=********UID=u", nullptr,
         TypedRefusal::ClearTextHidden},
        {"DSN=vt;PWD=zz9;UID=u", at(5, 1, " "), "DSN=vt;PWD=******** UID=u", nullptr,
         TypedRefusal::ClearTextHidden},
        {"DSN=vt;UID=u;PWD=zz9", at(13, 1, "v"), "DSN=vt;UID=v;PWD=********", "DSN=vt;UID=v;PWD=zz9", {}},
        // A blank after the mask that ends the path is no part of its password.
        {"X.csv;PWD=zz9", at(0, 0, " "), "X.csv;PWD=******** ", "X.csv;PWD=zz9 ", {}},
        // Read by its keys: a key moved across the mask, a new password over the mask and the rest.
        {"X.csv;PWD=zz9;UID=admin",
         [&keys](DlgImport& d) {
             QWidget* box = d.reclay1.widget();
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Left, 10, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
             keys(box, Qt::Key_Left, 13);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         },
         "X.csv;UID=admin;PWD=********",
         "X.csv;UID=admin;PWD=zz9",
         {}},
        {"X.csv;PWD=zz9;UID=admin", at(0, 18, "letmein"), "X.csv;PWD=letmein", "X.csv;PWD=letmein", {}},
        // A mask that no longer stands as its key's value, its stars left in the path; half a mask left as a
        // password's value.
        {"a****;PWD=zz9", at(11, 7), "WD=********", nullptr, TypedRefusal::MaskOutsideItsKey, "PWD", "PWD"},
        {"f.csv;PWD=zz9", at(0, 4), "f.csv;PWD=****", nullptr, TypedRefusal::MaskCutInto, "PWD"},
        {"X.csv", at(4, 0, "********"), "X********.csv", "X********.csv", {}},
        // A whole mask shown within a value, left as the password's whole value: the blank after it made ';'.
        {"f.csv;PWD={Qk;77} X=1", at(3, 1, ";"), "f.csv;PWD=********;X=1", "f.csv;PWD={Qk;77};X=1", {}},
        // ... beside another key of its name, whose mask a new password replaced.
        {"f.csv;PWD={Qk;77} X=1;PWD=zz9",
         [&keys](DlgImport& d) {
             QWidget* box = d.reclay1.widget();
             QTest::keyClick(box, Qt::Key_End);
             keys(box, Qt::Key_Backspace, 8);
             QTest::keyClicks(box, QStringLiteral("new1"));
             keys(box, Qt::Key_Left, 12);
             QTest::keyClick(box, Qt::Key_Backspace);
             QTest::keyClicks(box, QStringLiteral(";"));
         },
         "f.csv;PWD=********;X=1;PWD=new1",
         "f.csv;PWD={Qk;77};X=1;PWD=new1",
         {}},
        // A double-click on the mask selects its stars alone: a new password typed over them keeps its key
        // and the attribute after it.
        {"DSN=vt;PWD=zz9;UID=admin",
         [](DlgImport& d) {
             auto* box = static_cast<QLineEdit*>(d.reclay1.widget());
             QTest::keyClick(box, Qt::Key_End); // the end of a long path in view
             const int lastStar = static_cast<int>(box->text().size()) - 11;
             forms::testing::DoubleClickCharacter(box, lastStar, forms::testing::Half::Right);
             QTest::keyClicks(box, QStringLiteral("Qx7"));
         },
         "DSN=vt;PWD=Qx7;UID=admin",
         "DSN=vt;PWD=Qx7;UID=admin",
         {}},
        // A path shown from Latin-1 keeps the bytes of the characters left as they were.
        {"2025/Qu\xE9"
         "bec_2025.csv",
         [&keys](DlgImport& d) {
             QWidget* box = d.reclay1.widget();
             for (int fromEnd : {5, 17}) {
                 QTest::keyClick(box, Qt::Key_End);
                 keys(box, Qt::Key_Left, fromEnd);
                 QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
                 QTest::keyClick(box, Qt::Key_6);
             }
         },
         "2026/Qu\xC3\xA9"
         "bec_2026.csv",
         "2026/Qu\xE9"
         "bec_2026.csv",
         {}},
        {"X.csv;PWD=zz9", at(17, 0, "********"), "X********.csv;PWD=********", "X********.csv;PWD=zz9", {}},
        // An empty password's mask counts as any other: stars typed where the other mask went are refused,
        // the empty one left alone stands for it.
        {"X.csv;PWD=a1;PWD=",
         [&at](DlgImport& d) {
             at(0, 13)(d);
             at(0, 8, "********")(d);
         },
         "X.csv;PWD=********", nullptr, TypedRefusal::MaskRemoved, "PWD"},
        {"X.csv;PWD=a1;PWD=", at(13, 13), "X.csv;PWD=********", "X.csv;PWD=", {}},
        // A mask cut and pasted by the box stands for its own password where it now stands.
        {"X.csv;PWD=a1;UID=u;PWD=b2",
         moved(19, 13, 0),
         "X.csv;UID=u;PWD=********;PWD=********",
         "X.csv;UID=u;PWD=b2;PWD=a1",
         {}},
        // A text that reads as shown with masks the box moved across each other: each mask stands for its own
        // password. The first attribute deleted and typed again at the end gives no password back.
        {"X.csv;PWD=a1;PWD=b2",
         moved(0, 13, 13),
         "X.csv;PWD=********;PWD=********",
         "X.csv;PWD=b2;PWD=a1",
         {}},
        {"X.csv;PWD=a1;PWD=b2",
         moved(13, 13, 0),
         "X.csv;PWD=********;PWD=********",
         "X.csv;PWD=b2;PWD=a1",
         {}},
        {"X.csv;PWD=a1;PWD=",
         [&at](DlgImport& d) {
             at(13, 13)(d);
             at(0, 0, ";PWD=********")(d);
         },
         "X.csv;PWD=********;PWD=********", nullptr, TypedRefusal::MaskStandsForNothing, "PWD", nullptr, 2},
        {"X.csv;PWD=a1;PWD=b2", at(13, 13), "X.csv;PWD=********", "X.csv;PWD=b2", {}},
        // A file chosen with the button is File 1, whatever the box showed before.
        {"DSN=vt;PWD=zz9",
         [this](DlgImport& d) {
             fake.QueueFileName(QString::fromStdString(folder.Path("********.csv")));
             QTest::mouseClick(d.cmdopen1.widget(), Qt::LeftButton);
         },
         "********.csv",
         "********.csv",
         {}},
    };
    std::filesystem::create_directories(folder.Path("2025"));
    std::filesystem::create_directories(folder.Path("2026"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file1);
        fake.Reset();
        forms::DestroyAllForms();
        gMatchSetting = std::make_shared<MatchSetting>();
        TheReview() = ReviewState{};
        Records(c.file1, "u");
        if (c.read) {
            Records(c.read, "v");
        } else {
            fake.QueueMsgBox(forms::vbOK);
        }
        Write(c.file1);
        QString typed;
        bool refused = false;
        handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
            auto& d = static_cast<DlgImport&>(f);
            show(d);
            chooseCity(d);
            c.edit(d);
            typed = d.reclay1.Text();
            QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
            refused = d.IsLoaded();
            if (refused) {
                // The keyboard is back in the box, which shows the path as typed.
                EXPECT_TRUE(d.reclay1.widget()->hasFocus());
                EXPECT_EQ(d.reclay1.Text(), typed);
                QTest::mouseClick(d.cmdcancel.widget(), Qt::LeftButton);
            }
        };
        forms::forms::get<Report>();
        settle();
        EXPECT_EQ(typed, QString::fromStdString(folder.Path(c.typed)));
        EXPECT_EQ(refused, c.read == nullptr);
        if (!c.read) {
            EXPECT_EQ(
                messages(),
                QStringList{TypedRefusalMessage(
                    TypedRefused{c.why, QString::fromUtf8(c.named),
                                 c.where ? std::optional(QString::fromUtf8(c.where)) : std::nullopt, c.rank},
                    QStringLiteral("File 1"))});
            EXPECT_FALSE(forms::forms::isLoaded<Report>());
            continue;
        }
        EXPECT_EQ(messages(), QStringList());
        expectReviewShowsFile1("v");
    }
}

// After OK refused the path, the keyboard is back in the box: Ctrl+Z undoes the last key at once, and OK
// then takes the path.
TEST_F(FieldDialogFile1, AfterARefusedPathTheKeyboardIsBackInTheBoxWithItsUndo) {
    Records("DSN=vt;PWD=zz9;UID=u", "v");
    Write("DSN=vt;PWD=zz9;UID=u");
    fake.QueueMsgBox(forms::vbOK);
    QString refusedText, undone;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        show(d);
        chooseCity(d);
        QWidget* box = d.reclay1.widget();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_End);
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(box, Qt::Key_Left);
        }
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        refusedText = d.reclay1.Text();
        ASSERT_TRUE(d.IsLoaded());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        undone = d.reclay1.Text();
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    };
    forms::forms::get<Report>();
    settle();
    EXPECT_EQ(refusedText, QString::fromStdString(folder.Path("DSN=vt;PWD=********UID=u")));
    EXPECT_EQ(undone, QString::fromStdString(folder.Path("DSN=vt;PWD=********;UID=u")));
    EXPECT_EQ(messages(),
              QStringList{TypedRefusalMessage(TypedRefusal::ClearTextHidden, QStringLiteral("File 1"))});
    expectReviewShowsFile1("v");
}

// A path that a configuration holds behind a byte-order mark, which the box does not show: typed anew in
// full, it is the registrar's own path, with no mark in front, and the review reads that file.
TEST_F(FieldDialogFile1, APathTypedAnewInFullHoldsNoByteOrderMarkLeftInFront) {
    Records("one.csv", "v");
    WritePath("\xEF\xBB\xBF" + folder.Path("one.csv"));
    QString shown;
    handlers[QStringLiteral("DlgImport")] = [&](forms::Form& f) {
        auto& d = static_cast<DlgImport&>(f);
        show(d);
        chooseCity(d);
        shown = d.reclay1.Text();
        QWidget* box = d.reclay1.widget();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        forms::TypeKeys(box, QString::fromStdString(folder.Path("one.csv")));
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
    };
    forms::forms::get<Report>();
    settle();
    EXPECT_EQ(shown, QString::fromStdString(folder.Path("one.csv")));
    EXPECT_EQ(messages(), QStringList());
    expectReviewShowsFile1("v");
}

} // namespace
} // namespace veltro
