// The engine's progress sink acting on the progress dialog.
#include "frontend/run/class1.h"
#include "frontend/run/dlg_progress.h"
#include "platform/com/bstr.h"
#include "tests/platform/forms/support/forms_test.h"

#include <chrono>

namespace veltro {
namespace {

// Drives the progress sink through its callback methods and checks what each call leaves on the
// progress dialog, what it returns and which platform calls it makes. The Sink fixture replaces
// the static clock with a counter, so time moves by one step at a reading, and midRun loads the
// dialog with marker values and forgets the calls recorded so far. The tests then call KepEvent1
// to KepEvent6 and compare captions, bar, runStatus and the recorded DoEvents and Sleep calls.
// Calls that find the dialog unloaded must still succeed and must not load it.
const QString kReading1 = QStringLiteral("Reading file 1...                  Record ");
const QString kMemory = QStringLiteral(
    "Linkage process terminated due to insufficient memory! Please increase your computer's virtual memory.");

class Sink : public forms::testing::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // 20 ms pass between two calls unless a test stops the clock.
        Class1::clock = [this] { return now += step; };
        sink = Class1::Create();
    }
    void TearDown() override {
        sink->Release();
        // The clock is static and the test's lambda holds this fixture's address, so the real
        // clock must be back before the fixture is destroyed.
        Class1::clock = [] { return std::chrono::steady_clock::now(); };
        FormsTest::TearDown();
    }
    // The dialog as a run leaves it midway: every sink-written control holds a marker.
    dlgProgress& midRun() {
        dlgProgress& d = forms::forms::get<dlgProgress>();
        for (forms::Label* l : {&d.lblMsg, &d.lblreaddata, &d.lblcompscore, &d.lblreport}) {
            l->setCaption(QStringLiteral("old"));
        }
        // The count, the bar at 40 of 100 and the status -1 are markers too: a test that still
        // finds them knows the sink left that control alone.
        d.lblcount.setCaption(QStringLiteral("7"));
        d.ProgressBar1.setMax(100);
        d.ProgressBar1.setValue(40);
        d.runStatus = -1;
        // Loading and filling the dialog may have recorded calls; dropping them lets a test
        // compare the list with the sink's own calls.
        fake.Reset();
        return d;
    }

    Class1* sink = nullptr;
    // Starts at the clock's zero point; the lambda adds the step before returning, so the first
    // reading is 20 ms.
    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds step{20};
};

TEST_F(Sink, EachOutcomeAndPhaseCodeWritesItsTextsThenPausesOneSecond) {
    struct Case {
        int code;
        QString msg, readdata, compscore, report, count;
        int bar;
        QString cancel, tag;
        int runStatus;
    };
    // In the table below this marks a label the code must leave untouched.
    const QString o = QStringLiteral("old");
    // The last four rows are codes with no text of their own: they change nothing, yet still run
    // events and pause. Code 109 sets the bar back to 0 but keeps the count at 7, while 103 to
    // 105, 107, 110 and 111 reset both. Of these codes, just 0 and -2 move runStatus away from -1.
    const Case cases[] = {
        {-2, QStringLiteral("No matches are found and no reports are produced"), o, o, o, "7", 40, "Exit",
         "1", -2},
        {-1, o, QStringLiteral("Connection failed! No reports are produced"), o, o, "7", 40, "Cancel", "",
         -1},
        {0, o, o, o, o, "7", 40, "Cancel", "", 0},
        {1, o, QStringLiteral("At least one data file is empty. No reports are produced."), o, o, "7", 40,
         "Cancel", "", -1},
        {102, o, QStringLiteral("Reading data... "), o, o, "7", 40, "Cancel", "", -1},
        {103, kReading1, QStringLiteral("Reading data"), o, o, "0", 0, "Cancel", "", -1},
        {104, kReading1, QStringLiteral("Reading data"), o, o, "0", 0, "Cancel", "", -1},
        {105, QStringLiteral("Reading file 2...                  Record "), o, o, o, "0", 0, "Cancel", "",
         -1},
        {106, QStringLiteral("Computing parameters."), o, o, o, "7", 40, "Cancel", "", -1},
        {107, QStringLiteral("Computing score for each block...   Block "), o,
         QStringLiteral("Computing scores for pairs of records in each block"), o, "0", 0, "Cancel", "", -1},
        {108, QStringLiteral("Count records in File 1: "), o, o, o, "7", 40, "Cancel", "", -1},
        {109, QStringLiteral("Count records in File 2: "), o, o, o, "7", 0, "Cancel", "", -1},
        {110, QStringLiteral("Generating non-match report ..."), o, o, o, "0", 0, "Cancel", "", -1},
        {111, QStringLiteral("Generating Linkage report ..."), o, o, o, "0", 0, "Cancel", "", -1},
        {201, o, o, o, kMemory, "7", 40, "Cancel", "", -1},
        {202, o, o, o, kMemory, "7", 40, "Cancel", "", -1},
        {2, o, o, o, o, "7", 40, "Cancel", "", -1},
        {101, o, o, o, o, "7", 40, "Cancel", "", -1},
        {112, o, o, o, o, "7", 40, "Cancel", "", -1},
        {203, o, o, o, o, "7", 40, "Cancel", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dlgProgress& d = midRun();
        EXPECT_EQ(sink->KepEvent6(c.code), S_OK);
        EXPECT_EQ(d.lblMsg.Caption(), c.msg);
        EXPECT_EQ(d.lblreaddata.Caption(), c.readdata);
        EXPECT_EQ(d.lblcompscore.Caption(), c.compscore);
        EXPECT_EQ(d.lblreport.Caption(), c.report);
        EXPECT_EQ(d.lblcount.Caption(), c.count);
        EXPECT_EQ(d.ProgressBar1.Value(), c.bar);
        EXPECT_EQ(d.cmdcancel.Caption(), c.cancel);
        EXPECT_EQ(d.Tag(), c.tag);
        EXPECT_EQ(d.runStatus, c.runStatus);
        EXPECT_EQ(fake.CallNames(), (QStringList{"DoEvents", "Sleep"}));
        EXPECT_EQ(fake.Calls().back().args, QStringList{"1000"});
        // Code -2 leaves the button reading Exit and the tag at 1, which midRun does not reset.
        // Unloading makes the next case start from the design values.
        d.Unload();
    }
}

TEST_F(Sink, CountersAndTheBarShowTheValueAgainstItsMaximum) {
    dlgProgress& d = midRun();
    // midRun left the maximum at 100, so the new maximum has to be in place before the value: 250
    // would not fit the old range.
    EXPECT_EQ(sink->KepEvent3(250, 1000), S_OK);
    EXPECT_EQ(d.lblcount.Caption(), QStringLiteral("250"));
    EXPECT_EQ(d.ProgressBar1.Max(), 1000);
    EXPECT_EQ(d.ProgressBar1.Value(), 250);

    // The bar already stands at 250 from the call before; back at 0, it shows that KepEvent1
    // itself moves it. KepEvent1 also blanks the count.
    d.ProgressBar1.setValue(0);
    EXPECT_EQ(sink->KepEvent1(250, 1000), S_OK);
    EXPECT_EQ(d.lblcount.Caption(), QString());
    EXPECT_EQ(d.ProgressBar1.Value(), 250);

    // The count alone is plain text with no range, so a negative number is shown as it is.
    EXPECT_EQ(sink->KepEvent5(-1), S_OK);
    EXPECT_EQ(d.lblcount.Caption(), QStringLiteral("-1"));
    const std::u16string text = com::Utf8ToUtf16("Step two");
    EXPECT_EQ(sink->KepEvent4(text.c_str()), S_OK);
    EXPECT_EQ(d.lblMsg.Caption(), QStringLiteral("Step two"));
    EXPECT_EQ(fake.CallNames(), (QStringList{"DoEvents", "DoEvents", "DoEvents", "DoEvents"}));

    // Dropped at once, without running events.
    fake.Reset();
    const std::u16string x = com::Utf8ToUtf16("x");
    EXPECT_EQ(sink->KepEvent2(x.c_str()), S_OK);
    EXPECT_EQ(d.lblMsg.Caption(), QStringLiteral("Step two"));
    EXPECT_TRUE(fake.Calls().empty());
}

// Progress comes once a record: within 20 ms of the last event pass it is only noted, and the next pass, or
// the next phase code, shows the latest values.
TEST_F(Sink, ProgressWithin20MsWaitsForTheNextEventPassOrPhaseCode) {
    dlgProgress& d = midRun();
    EXPECT_EQ(sink->KepEvent3(1, 1000), S_OK);
    // From here a reading adds 5 ms, so the next four calls fall 5, 10, 15 and 20 ms after the
    // event pass made by the call above.
    step = std::chrono::milliseconds(5);
    EXPECT_EQ(sink->KepEvent3(2, 1000), S_OK);
    EXPECT_EQ(sink->KepEvent5(3), S_OK);
    EXPECT_EQ(d.lblcount.Caption(), QStringLiteral("1"));
    EXPECT_EQ(d.ProgressBar1.Value(), 1);
    EXPECT_EQ(fake.CallNames(), QStringList{"DoEvents"});

    EXPECT_EQ(sink->KepEvent3(4, 1000), S_OK); // 15 ms
    EXPECT_EQ(sink->KepEvent1(5, 1000), S_OK); // 20 ms: shown
    EXPECT_EQ(d.lblcount.Caption(), QString());
    EXPECT_EQ(d.ProgressBar1.Value(), 5);
    EXPECT_EQ(fake.CallNames(), (QStringList{"DoEvents", "DoEvents"}));

    // Five ms after the last pass, so 6 is held back. The phase code then shows it before writing
    // its own text; code 106 itself touches neither the count nor the bar.
    EXPECT_EQ(sink->KepEvent3(6, 1000), S_OK);
    EXPECT_EQ(sink->KepEvent6(106), S_OK);
    EXPECT_EQ(d.lblcount.Caption(), QStringLiteral("6"));
    EXPECT_EQ(d.ProgressBar1.Value(), 6);
    EXPECT_EQ(d.lblMsg.Caption(), QStringLiteral("Computing parameters."));
    // A refused value fails at once, however soon it comes.
    EXPECT_TRUE(FAILED(sink->KepEvent3(7, 1)));
}

TEST_F(Sink, AValueTheBarRefusesFailsTheCallWithoutThrowing) {
    dlgProgress& d = midRun();
    HRESULT hr = S_OK;
    // The sink is called across a COM interface, where a C++ exception must not pass; the refusal
    // has to come back as a failing HRESULT.
    EXPECT_NO_THROW(hr = sink->KepEvent3(5, 1));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(d.lblcount.Caption(), QStringLiteral("5")); // the steps before the failing one stay
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_TRUE(FAILED(sink->KepEvent1(1, 0)));
}

TEST_F(Sink, CallsAfterTheDialogClosedChangeNothingAndDoNotLoadIt) {
    dlgProgress& d = midRun();
    d.Unload();
    settle();
    fake.Reset();
    const std::u16string text = com::Utf8ToUtf16("late");
    EXPECT_EQ(sink->KepEvent1(1, 10), S_OK);
    // The same value above its maximum fails while the dialog is open. Here there is no bar to
    // refuse it, so the call succeeds.
    EXPECT_EQ(sink->KepEvent3(5, 1), S_OK);
    EXPECT_EQ(sink->KepEvent4(text.c_str()), S_OK);
    EXPECT_EQ(sink->KepEvent5(3), S_OK);
    EXPECT_EQ(sink->KepEvent6(-2), S_OK);
    EXPECT_EQ(sink->KepEvent6(0), S_OK);
    EXPECT_FALSE(forms::forms::isLoaded<dlgProgress>());
    // Four progress calls run events once each, and the two phase codes also keep their pause:
    // eight entries in all.
    EXPECT_EQ(fake.CallNames(), (QStringList{"DoEvents", "DoEvents", "DoEvents", "DoEvents", "DoEvents",
                                             "Sleep", "DoEvents", "Sleep"}));
    // Loaded again later, the dialog starts from its design values.
    EXPECT_EQ(forms::forms::get<dlgProgress>().runStatus, 0);
    // An empty message shows that neither the late text nor the text of code -2 was kept for the
    // next load.
    EXPECT_EQ(forms::forms::get<dlgProgress>().lblMsg.Caption(), QString());
}

TEST_F(Sink, AnswersItsOwnInterfacesOnly) {
    void* out = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_ICallbackEntry, &out), S_OK);
    EXPECT_EQ(out, static_cast<ICallbackEntry*>(sink));
    // QueryInterface added a reference for the pointer it returned; giving it back leaves the
    // fixture's own reference as the one TearDown releases.
    static_cast<ICallbackEntry*>(out)->Release();
    // The pointer still holds the earlier answer here, so the null check below proves that a
    // refused query clears it.
    EXPECT_EQ(sink->QueryInterface(IID_ICallbackServer, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

} // namespace
} // namespace veltro
