#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace veltro::forms {

class Form;

// The Qt window of a form: turns Qt's events into the form's (close into QueryUnload, resize, activation,
// the keys that reach the window itself, and exposure into Paint).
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
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form& form_;
    // The native window watched for exposure; a new one comes when the window changes owner.
    QPointer<QWindow> watched_;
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
