#include "test_support/xvfb/xvfb_session.hpp"
#include "test_support/process/stop_child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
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

// Starts a child that dies with the test process; its standard output goes to `out` (-1: /dev/null).
pid_t spawn(const std::vector<std::string>& args, int out) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_RDWR);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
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
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = spawn(args, pipeFds[1]);
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
    return output;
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
