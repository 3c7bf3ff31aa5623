#include "app/hotkey/tests/xvfb_display.hpp"

#include <sys/prctl.h>

#include <QProcessEnvironment>
// Xlib after Qt, whose headers its macros break.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <csignal>
#include <stdexcept>

namespace quorvane::hotkey::testing_support {

XvfbDisplay::XvfbDisplay() {
    server_ = std::make_unique<QProcess>();
    server_->setProgram("Xvfb");
    // -displayfd: the server picks a free number and writes it once it accepts
    // clients. -noreset: no reset when the last client leaves, which would
    // refuse the next one for a moment.
    server_->setArguments({"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    server_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server_->start();
    QByteArray number;
    while (!number.contains('\n')) {
        if (!server_->waitForReadyRead(10000)) {
            throw std::runtime_error("Xvfb did not start: " + server_->readAllStandardError().toStdString());
        }
        number += server_->readAllStandardOutput();
    }
    name_ = ":" + number.trimmed().toStdString();
}

XvfbDisplay::~XvfbDisplay() {
    server_->terminate();
    if (!server_->waitForFinished(5000)) {
        server_->kill();
        server_->waitForFinished(5000);
    }
}

void XvfbDisplay::xdotool(const std::vector<std::string>& args) const {
    QProcess tool;
    QStringList arguments;
    for (const auto& arg : args) arguments << QString::fromStdString(arg);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(name_));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        throw std::runtime_error("xdotool failed: " + tool.readAllStandardError().toStdString());
    }
}

}  // namespace quorvane::hotkey::testing_support

namespace quorvane::hotkey::testing_support {

void XvfbDisplay::setKeyRepeat(unsigned delayMs, unsigned intervalMs) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (display == nullptr) throw std::runtime_error("couldn't open " + name_);
    const bool set = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(display, False);
    XCloseDisplay(display);
    if (!set) throw std::runtime_error("couldn't set the key repeat of " + name_);
}

}  // namespace quorvane::hotkey::testing_support
