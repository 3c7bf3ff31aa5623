#pragma once

#include <QProcess>
#include <memory>
#include <string>
#include <vector>

namespace quorvane::hotkey::testing_support {

// A private X server (Xvfb) on a free display number, stopped when the object
// goes away (and with the test process, should that die first).
class XvfbDisplay {
public:
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":<number>"
    const std::string& name() const { return name_; }
    // Runs xdotool on this display with these arguments (e.g. {"keydown", "ctrl+alt+super+r"})
    // and waits for it; throws std::runtime_error when it fails.
    void xdotool(const std::vector<std::string>& args) const;
    // A held key repeats after `delayMs`, every `intervalMs`.
    void setKeyRepeat(unsigned delayMs, unsigned intervalMs) const;

private:
    std::unique_ptr<QProcess> server_;
    std::string name_;
};

}  // namespace quorvane::hotkey::testing_support
