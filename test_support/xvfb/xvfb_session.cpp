#include "test_support/xvfb/xvfb_session.hpp"
#include "test_support/process/spawn_child.hpp"
#include "test_support/process/stop_child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace test_support::xvfb {
namespace {

// Its standard output goes to `out` (-1: /dev/null), its errors to /dev/null.
pid_t spawn(const std::vector<std::string>& args, int out) {
    return spawnChild(args, {ChildStreams::inherited, out >= 0 ? out : ChildStreams::devNull, ChildStreams::devNull});
}

void stop(pid_t pid) { stopChild(pid, 50, std::chrono::milliseconds(100)); }

// Start-up of a daemon: a few short looks, not a timing of anything.
template <typename Condition>
bool waitFor(Condition condition) {
    for (int i = 0; i < 100; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

std::string run(const std::vector<std::string>& args) {
    auto output = runChild(args, ChildStreams::devNull);
    if (!output.succeeded) throw std::runtime_error(args[0] + " failed");
    return std::move(output.text);
}

XvfbSession::XvfbSession(bool withTray) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    // -displayfd: the server picks a free number and writes it once it accepts clients.
    server_ = spawn({"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x800x24"},
                    pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        stop(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    if (!withTray) return;
    tray_ = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
                   "--transparent", "false"},
                  -1);
    // The panel holds the tray selection once its window exists.
    if (!waitFor([&] {
            try {
                return !run({"xdotool", "search", "--classname", "trayer"}).empty();
            } catch (const std::runtime_error&) {
                return false;
            }
        })) {
        throw std::runtime_error("trayer did not start");
    }
}

XvfbSession::~XvfbSession() {
    stop(tray_);
    stop(server_);
}

std::string XvfbSession::xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return run(command);
}

void XvfbSession::screenshot(const std::filesystem::path& file) const {
    run({"import", "-display", display_, "-window", "root", file.string()});
}

void XvfbSession::setKeyRepeat(unsigned delayMs, unsigned intervalMs) const {
    Display* x11 = XOpenDisplay(display_.c_str());
    if (x11 == nullptr) throw std::runtime_error("couldn't open " + display_);
    const bool set = XkbSetAutoRepeatRate(x11, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(x11, False);
    XCloseDisplay(x11);
    if (!set) throw std::runtime_error("couldn't set the key repeat of " + display_);
}

}  // namespace test_support::xvfb
