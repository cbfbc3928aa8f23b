#pragma once

#include "platform/forms/control.h"
#include "platform/forms/vb_constants.h"

#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;
class QTimer;

namespace veltro::forms {

class Label : public Control {
public:
    Label(Container& parent, const QString& name);
    QString Caption() const;
    void setCaption(const QString& caption);
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    Event<> Click;

protected:
    void mouseClicked() override { raise(Click); }

private:
    QLabel* label() const;
    void fit();
    bool autoSize_ = false;
    bool wordWrap_ = false;
    int alignment_ = vbLeftJustify;
};

// A single-line text box, or a multi-line one after setMultiLine(true). Change fires when the user edits
// the text and when code sets Text.
class TextBox : public Control {
public:
    TextBox(Container& parent, const QString& name);
    QString Text() const;
    // Sets the text by code; bytes the box was filled with are forgotten.
    void setText(const QString& text);
    // Fills the box with stored bytes, shown by DisplayText.
    void setBytes(std::string_view bytes);
    // The bytes the box was filled with while its text is the one they were shown as, else the text as
    // typed (UTF-8).
    std::string Bytes() const;
    bool Locked() const { return locked_; }
    void setLocked(bool on);
    QString PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const QString& ch);
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool on);
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    void setSelStart(int start);
    void setSelLength(int length);
    // Whether a double-click on a '*' selects the run of '*' around it and nothing else, in place of the
    // word around it: a mask that stands for a hidden value is then typed over whole, the '=' and ';' beside
    // it kept. A double-click elsewhere selects the word. Off at first; a multi-line box ignores it.
    bool SelectsMask() const { return selectsMask_; }
    void setSelectsMask(bool on);
    // For each character of the text, the character of the text code last put there (setText, setBytes)
    // that the user left it as, or -1 where the user typed it, by the rule of TextOrigins; none where the
    // box cannot tell (an undo it could not follow). A multi-line box does not follow its edits.
    std::optional<std::vector<qsizetype>> ShownOrigins() const;
    Event<> Change;

private:
    void build();
    void show(const QString& text);
    QLineEdit* line() const;
    QPlainTextEdit* area() const;
    // The bytes given to setBytes, and Text() as it was once they were shown.
    std::string bytes_;
    QString bytesShown_;
    bool hasBytes_ = false;
    bool filling_ = false;
    bool locked_ = false;
    QString passwordChar_;
    int maxLength_ = 0;
    bool multiLine_ = false;
    bool selectsMask_ = false;
};

// What ComboBox and ListBox share: the item list with optional sorting and item data, and ListIndex.
class ListControl : public Control {
public:
    // Adds an entry: at `index` when given (it stays there even when Sorted), else at the end, or, when
    // Sorted, at its place in case-insensitive order.
    void AddItem(const QString& text, int index = -1);
    // Adds an entry for stored bytes, shown by DisplayText, placed as AddItem places it.
    void AddItemBytes(std::string_view bytes, int index = -1);
    // Adds an entry for stored bytes that shows `shown`, for bytes the caller shows by a rule of its own.
    void AddItemBytes(std::string_view bytes, const QString& shown, int index = -1);
    // The bytes an entry was added with while its text is unchanged, else its text as typed (UTF-8); empty
    // past the end.
    std::string ListBytes(int index) const;
    void RemoveItem(int index);
    void Clear();
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ListCount() const;
    int ListIndex() const;
    // Fires Click whenever an entry is selected, by the user or by code.
    void setListIndex(int index);
    long ItemData(int index) const;
    void setItemData(int index, long data);
    bool Sorted() const { return sorted_; }
    void setSorted(bool on) { sorted_ = on; }
    int NewIndex() const { return newIndex_; }
    Event<> Click;

protected:
    ListControl(Container& parent, const QString& name, QWidget* widget);
    virtual int count() const = 0;
    virtual QString itemText(int i) const = 0;
    virtual void insert(int i, const QString& text) = 0;
    virtual void remove(int i) = 0;
    virtual void removeAll() = 0;
    virtual void setItemText(int i, const QString& text) = 0;
    // The bytes entry i was added with; false for an entry added as text.
    virtual bool itemBytes(int i, std::string* bytes) const = 0;
    virtual void setItemBytes(int i, std::string_view bytes) = 0;
    virtual long data(int i) const = 0;
    virtual void setData(int i, long value) = 0;
    virtual int current() const = 0;
    virtual void setCurrent(int i) = 0;
    void checkIndex(int index) const;
    // Qt changes the selection while entries are added or removed; the runtime does not.
    bool quiet_ = false;

private:
    bool sorted_ = false;
    int newIndex_ = -1;
};

// A drop-down combo or list. Click fires once for every entry the user chooses, the one the box already
// shows included, and for every ListIndex set by code.
class ComboBox : public ListControl {
public:
    ComboBox(Container& parent, const QString& name);
    int Style() const { return style_; }
    void setStyle(int style);
    // The edit text; in a drop-down list, the selected entry (setting it selects the entry with that text).
    QString Text() const;
    void setText(const QString& text);
    // Shows stored bytes as the edit text (a drop-down list selects the entry added with those bytes, else
    // the one whose text they show as).
    void setTextBytes(std::string_view bytes);
    // The edit text as bytes: those of the selected entry, or of the last setTextBytes, while the text is
    // what they show; else the text as typed (UTF-8).
    std::string TextBytes() const;
    // TextBox::setSelectsMask for the edit field of an editable box.
    bool SelectsMask() const { return selectsMask_; }
    void setSelectsMask(bool on);
    // TextBox::ShownOrigins for the edit text of an editable box, where an entry chosen, by the user or by
    // code, is text code put there; a drop-down list's text is always an entry's, left whole.
    std::optional<std::vector<qsizetype>> ShownOrigins() const;
    // Gives the keyboard back to the edit field with its caret and selection where the user left them, so
    // that typing and undo go on at once (SetFocus selects the whole text, as the system's combo box does).
    // False where the box cannot take the focus.
    bool ResumeTyping();
    // The entry the list stands on for the text an editable box shows, whoever wrote it: the selected entry
    // while the box shows its text, unless code showed bytes of that text since it was chosen; else the entry
    // of the bytes the box stands for (setTextBytes), where the list holds them; else the first that shows
    // the text; else the first whose text begins with it, letter case ignored; -1 where none does or the text
    // is empty. Down and Up in the closed list move on from it, and the list opens with it chosen, so that
    // Enter keeps the value the box shows. It changes neither the text nor its bytes, and chooses nothing. A
    // drop-down list stands on its selected entry.
    int ListPosition() const;
    // A text that, typed into an editable box, stands for what its caller gave it for (the data source a
    // dialog opened with), so that leaving the box chooses no entry that shows it; a null text for none.
    void setUnlistedText(const QString& text);
    Event<> Change;
    Event<> DropDown;

protected:
    void focusLeaving() override { takeTyped(); }
    int count() const override;
    QString itemText(int i) const override;
    void insert(int i, const QString& text) override;
    void remove(int i) override;
    void removeAll() override;
    void setItemText(int i, const QString& text) override;
    bool itemBytes(int i, std::string* bytes) const override;
    void setItemBytes(int i, std::string_view bytes) override;
    long data(int i) const override;
    void setData(int i, long value) override;
    int current() const override;
    void setCurrent(int i) override;

private:
    friend class VbComboWidget;
    // The bytes of the last setTextBytes and the text they were shown as.
    std::string textBytes_;
    QString textBytesShown_;
    bool hasTextBytes_ = false;
    QComboBox* combo() const;
    // Shows text in an editable box's edit field, with Change when it differs from what it shows.
    void showEditText(const QString& text);
    // Text the user typed that names an entry chooses that entry, with its Click, when the user leaves the
    // box by Return, Tab or a click elsewhere: the entry spelt as typed, else the only one of the same
    // letters in another case. Text that names no entry, or several in other cases alone, chooses nothing;
    // so does the text code showed, left as it was, undone or typed back to it.
    void takeTyped();
    // Puts the caret and selection ResumeTyping kept back in the edit field; false when none waits.
    bool resumeCaret();
    // Down (`step` 1) or Up (-1) in the closed list of an editable box: the entry after or before
    // ListPosition is chosen, with its Click; nothing where there is none.
    void stepList(int step);
    // The open list puts its current entry, drawn highlighted, on ListPosition; none where it is -1.
    void placeOpenList();
    // The user's choice of entry `entry` (in the list, or by the keys of the closed or the open list): the
    // box shows its text and stands for its bytes, and Click comes, also for the entry already chosen.
    void choose(int entry);
    // Whether the bytes of the last setTextBytes still stand for the text shown.
    bool showsTextBytes() const;
    // Whether the selected entry stands for the text shown: it shows that text, and no bytes code showed
    // since it was chosen do.
    bool selectedStands() const;
    int style_ = vbComboDropdown;
    bool typed_ = false;
    // Whether the selected entry was chosen (by the user or by code) since code last showed a text.
    bool choiceStands_ = false;
    QString unlistedText_;
    bool selectsMask_ = false;
    // What ResumeTyping keeps until the edit field has the keyboard: its window may take the keyboard back
    // only later (from a message box just closed), and the focus coming in would select the whole text.
    struct Caret {
        int position = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<Caret> resume_;
};

class ListBox : public ListControl {
public:
    ListBox(Container& parent, const QString& name);
    QString Text() const;
    // The selected entry's bytes (ListBytes); empty when none is selected.
    std::string TextBytes() const;

protected:
    int count() const override;
    QString itemText(int i) const override;
    void insert(int i, const QString& text) override;
    void remove(int i) override;
    void removeAll() override;
    void setItemText(int i, const QString& text) override;
    bool itemBytes(int i, std::string* bytes) const override;
    void setItemBytes(int i, std::string_view bytes) override;
    long data(int i) const override;
    void setData(int i, long value) override;
    int current() const override;
    void setCurrent(int i) override;

private:
    QListWidget* list() const;
};

// Value 0 unchecked, 1 checked, 2 greyed (only code sets 2). Click fires when Value changes, by a click or
// by code.
class CheckBox : public Control {
public:
    CheckBox(Container& parent, const QString& name);
    QString Caption() const;
    void setCaption(const QString& caption);
    int Value() const;
    void setValue(int value);
    Event<> Click;

private:
    QCheckBox* box() const;
};

// Option buttons form one group per container. Click fires when one becomes selected, by a click or code.
class OptionButton : public Control {
public:
    OptionButton(Container& parent, const QString& name);
    QString Caption() const;
    void setCaption(const QString& caption);
    bool Value() const;
    void setValue(bool value);
    Event<> Click;

private:
    QRadioButton* button() const;
};

class CommandButton : public Control {
public:
    CommandButton(Container& parent, const QString& name);
    ~CommandButton() override;
    QString Caption() const;
    void setCaption(const QString& caption);
    // Enter anywhere on the form presses the default button, Escape the cancel button.
    bool Default() const;
    void setDefault(bool on);
    bool Cancel() const;
    void setCancel(bool on);
    int Style() const { return style_; }
    void setStyle(int style);
    void setPicture(const QPixmap& picture);
    // Presses the button from code (Value = True): runs Click.
    void click();
    void press() override { click(); }
    Event<> Click;

private:
    QPushButton* button() const;
    int style_ = vbButtonStandard;
};

// A frame with a caption; a container whose Enabled also stops the controls inside.
class Frame : public Control, public Container {
public:
    Frame(Container& parent, const QString& name);
    QString Caption() const;
    void setCaption(const QString& caption);
    QWidget* clientWidget() override { return widget(); }
    Form& form() override { return Control::form(); }
    Event<> Click;

protected:
    void mouseClicked() override { raise(Click); }
};

// The raised or sunken 3-D panel, with an optional centred caption; a container.
class Panel3D : public Control, public Container {
public:
    Panel3D(Container& parent, const QString& name);
    QString Caption() const;
    void setCaption(const QString& caption);
    QWidget* clientWidget() override { return widget(); }
    Form& form() override { return Control::form(); }
    Event<> Click;

protected:
    void mouseClicked() override { raise(Click); }

private:
    QLabel* caption_;
};

// A picture box (a container) or an image; Stretch scales the picture to the control.
class PictureBox : public Control, public Container {
public:
    PictureBox(Container& parent, const QString& name);
    const QPixmap& Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool on);
    QWidget* clientWidget() override { return widget(); }
    Form& form() override { return Control::form(); }
    Event<> Click;

protected:
    void mouseClicked() override { raise(Click); }

private:
    QPixmap picture_;
    bool stretch_ = false;
};

class Image : public Control {
public:
    Image(Container& parent, const QString& name);
    const QPixmap& Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool on);
    Event<> Click;

protected:
    void mouseClicked() override { raise(Click); }

private:
    void show();
    QPixmap picture_;
    bool stretch_ = false;
};

// Fires Timer every Interval milliseconds while Enabled and Interval is not 0.
class Timer : public Control {
public:
    Timer(Container& parent, const QString& name);
    ~Timer() override;
    bool hasGeometry() const override { return false; }
    bool hasFont() const override { return false; }
    int Interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool Enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    bool Visible() const override { return false; }
    void setVisible(bool) override {}
    Event<> TimerEvent; // the runtime's Timer event (Timer1_Timer)

private:
    void update();
    std::unique_ptr<QTimer> timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

class ProgressBar : public Control {
public:
    ProgressBar(Container& parent, const QString& name);
    int Min() const;
    int Max() const;
    int Value() const;
    void setMin(int value);
    void setMax(int value);
    // Raises "Invalid property value" (380) outside Min..Max.
    void setValue(int value);

private:
    QProgressBar* bar() const;
};

// A status bar at the bottom of its form, with panels numbered from 1.
class StatusBar : public Control {
public:
    class Panel {
    public:
        QString Text() const;
        void setText(const QString& text);

    private:
        friend class StatusBar;
        QLabel* label_ = nullptr;
    };
    StatusBar(Container& parent, const QString& name);
    // Adds a panel; returns its number.
    int AddPanel(double widthTwips = 0);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Raises "Index out of bounds" (35600) for a number outside 1..PanelCount.
    Panel& Panels(int number);

private:
    QStatusBar* bar() const;
    std::vector<std::unique_ptr<Panel>> panels_;
};

// The tabbed dialog control. Each tab has a page that covers the whole control (as in the runtime,
// positions on a page count from the control's own corner); only the current tab's page shows.
class SSTab : public Control {
public:
    class Page : public Container {
    public:
        QWidget* clientWidget() override { return widget_; }
        Form& form() override { return tab_->form(); }

    private:
        friend class SSTab;
        SSTab* tab_ = nullptr;
        QWidget* widget_ = nullptr;
    };
    SSTab(Container& parent, const QString& name);
    int Tabs() const;
    void setTabs(int count);
    int Tab() const;
    // Fires Click(PreviousTab) when the tab changes, by a click or by code.
    void setTab(int tab);
    QString TabCaption(int tab) const;
    void setTabCaption(int tab, const QString& caption);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool enabled);
    Page& page(int tab);
    Event<int> Click;

private:
    friend class SSTabWidget;
    void layoutPages();
    void changed(int tab);
    QTabBar* bar_;
    std::vector<std::unique_ptr<Page>> pages_;
    int previous_ = 0;
};

// The common dialog control: file open, file save and colour dialogs through the dialog service.
// With CancelError set, Cancel raises error 32755; otherwise FileName stays as it was. A name chosen in the
// save dialog without an extension gets the extension of the chosen filter ("*.cfg" gives ".cfg").
class CommonDialog : public Control {
public:
    CommonDialog(Container& parent, const QString& name);
    bool hasGeometry() const override { return false; }
    bool hasFont() const override { return false; }
    bool Visible() const override { return false; }
    void setVisible(bool) override {}
    QString DialogTitle;
    QString Filter;
    int FilterIndex = 1;
    QString InitDir;
    QString FileName;
    bool CancelError = false;
    long Color = 0;
    long Flags = 0;
    void ShowOpen();
    void ShowSave();
    void ShowColor();
    // The file name without its folder.
    QString FileTitle() const;

private:
    void show(int kind);
};

} // namespace veltro::forms
