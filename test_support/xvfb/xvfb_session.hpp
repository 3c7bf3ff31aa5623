#pragma once

// A private X display with a system tray for tests of the program's windows:
// Xvfb on a free display number with the trayer panel at its top right, both
// stopped when the object goes away (and with the test process, should that
// die first). Plain C++: it can run before the test's QApplication exists.
//
//   test_support::xvfb::XvfbSession x11;        // DISPLAY now names it
//   x11.xdotool({"key", "ctrl+alt+super+r"});
//   x11.screenshot("/tmp/root.png");

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support::xvfb {

class XvfbSession {
public:
    // Starts Xvfb (1280x800) and, unless `withTray` is false, trayer; points
    // DISPLAY of this process at the display. Throws std::runtime_error when
    // either does not come up within 10 s.
    explicit XvfbSession(bool withTray = true);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // ":<number>"
    const std::string& display() const { return display_; }
    // Runs xdotool on the display and returns its output; throws when it fails.
    std::string xdotool(const std::vector<std::string>& args) const;
    // A PNG of the whole screen (ImageMagick's import).
    void screenshot(const std::filesystem::path& file) const;
    // A held key repeats after `delayMs`, every `intervalMs`.
    void setKeyRepeat(unsigned delayMs, unsigned intervalMs) const;

private:
    std::string display_;
    pid_t server_ = -1;
    pid_t tray_ = -1;
};

// Runs a program with arguments and returns its standard output; throws
// std::runtime_error when it cannot run or exits with another status than 0.
std::string run(const std::vector<std::string>& args);

}  // namespace test_support::xvfb
