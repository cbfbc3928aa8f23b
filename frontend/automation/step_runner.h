#pragma once

#include "frontend/automation/script.h"
#include "frontend/automation/scripted_services.h"

#include <QElapsedTimer>
#include <QString>

#include <vector>

namespace veltro::automation {

// Runs a script's steps one by one from single-shot timers on the event loop. The timer of the next step is
// set before a step runs, so the steps after one that opens a modal window run inside that window's own
// event loop, as a person carries on in the dialog. Any failure is logged, pictured as failure.png and ends
// the program with status 70.
class StepRunner {
public:
    StepRunner(std::vector<Step> steps, const QString& outFolder);
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    // Opens the log and installs the scripted services; the steps start once the event loop runs.
    bool Start();
    AutomationLog& Log() { return log_; }
    // Writes "FAILED line <n>: <reason>", the failure picture, and ends the program.
    [[noreturn]] void Fail(const QString& reason);

private:
    void schedule(int milliseconds);
    void tick();
    void execute(const Step& step);
    void screenshot(const QString& name);
    void quit(bool last);

    std::vector<Step> steps_;
    QString out_;
    AutomationLog log_;
    ScriptedServices services_;
    size_t next_ = 0;
    int currentLine_ = 0;
    bool waiting_ = false;
    QElapsedTimer waitClock_;
    // Set while a step pumps events itself, so that the next step does not start inside it.
    bool pumping_ = false;
    bool finished_ = false;
};

} // namespace veltro::automation
