#pragma once

#include "frontend/core/config_kind.h"
#include "platform/forms/forms.h"

#include <QString>

#include <string>

namespace veltro {

// What the main window and the start-up use of a configuration window: the linkage window ("config0")
// and the deduplication window ("config1"). Each of them is a forms::Form that also implements this.
class ConfigWindow {
public:
    // The window's configuration-file box (`configFile`).
    virtual forms::TextBox& ConfigFileBox() = 0;
    // Shows the path `path` (a file's name as its bytes) in the configuration-file box, which stands for
    // those bytes until its text changes (TextBox::setBytes).
    void ShowConfigFile(const std::string& path) { ConfigFileBox().setBytes(path); }
    // The path the configuration-file box stands for: the bytes ShowConfigFile gave it while the box shows
    // them, else its text as UTF-8.
    std::string ConfigFilePath() { return ConfigFileBox().Bytes(); }
    // Its status box (`txtstatus`).
    virtual forms::TextBox& StatusBox() = 0;
    // Its common dialog (`comdlg`).
    virtual forms::CommonDialog& FileDialog() = 0;
    // The help topic of the control that last had the focus, 0 when none (`helpContextID`).
    virtual long& HelpTopic() = 0;
    // Save: applies the window, asks for a name when it has none, writes the file and the history.
    virtual void cmdApply_Click() = 0;
    // Copies the window into gMatchSetting, with the per-field arrays.
    virtual void apply() = 0;
    // Save As's report name: the path the report box shows, taken as Save takes it; an empty box changes
    // nothing and asks for nothing.
    virtual void takeReportName() = 0;
    // The same copy without the per-field arrays, before the window is rebuilt for a new size.
    virtual void applyforResize() = 0;
    // Checks the settings and hands them to the engine; starts the run when the checks pass.
    virtual void SendSettingsToEngine() = 0;
    // Shows gMatchSetting's File 1 in the deduplication window's data-file box or the linkage window's File
    // 1 box as ShownFile1 shows it: the box stands for that data source or data file until the window shows
    // another in it. Every filling of that box goes through ShownFile1.
    virtual void ShowFile1() = 0;
    // The deduplication window's data-file label and Open Data File button; nullptr elsewhere.
    virtual forms::Label* DataFileLabel() { return nullptr; }
    virtual forms::CommandButton* OpenDataFileButton() { return nullptr; }

protected:
    ~ConfigWindow() = default;
};

// The window name ("config0", "config1") and caption of a kind.
QString ConfigWindowName(ConfigKind kind);
QString ConfigWindowCaption(ConfigKind kind);

// How the program reaches the window of a kind: a function returning the one instance, loading it
// (forms::get). A program built without that window installs none; a test installs its own form.
using ConfigWindowGetter = ConfigWindow& (*)();
void SetConfigWindowGetter(ConfigKind kind, ConfigWindowGetter getter);

// The window of `kind`, loaded but not shown; nullptr when no getter is installed.
ConfigWindow* LoadConfigWindow(ConfigKind kind);
// The same, then shown as a non-modal child window.
ConfigWindow* ShowConfigWindow(ConfigKind kind);
// The configuration window behind a loaded form, or nullptr for any other form.
ConfigWindow* AsConfigWindow(forms::Form* form);

} // namespace veltro
