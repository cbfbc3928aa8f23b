#pragma once

#include <QMainWindow>
#include <QWidget>

namespace veltro::forms {

class Form;

// The Qt window of a form: turns Qt's events into the form's (close into QueryUnload, resize, activation,
// the keys that reach the window itself).
class FormWindow : public QMainWindow {
public:
    explicit FormWindow(Form& form);
    Form& form() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Form& form_;
};

// The inside of a form, where its controls are placed by position.
class FormClient : public QWidget {
public:
    FormClient(Form& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Form& form_;
};

// Key codes and shift masks of the runtime from Qt's key events.
int VbKeyCode(const class QKeyEvent& event);
int VbShift(Qt::KeyboardModifiers modifiers);
int VbKeyAscii(const class QKeyEvent& event);
int VbButton(Qt::MouseButtons buttons);

} // namespace veltro::forms
