#include "app/mute/termination_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace quorvane::mute {
namespace {

constexpr std::array<int, 3> caught{SIGTERM, SIGHUP, SIGINT};

int pipeFds[2] = {-1, -1};
std::atomic<bool> installed{false};
struct sigaction previous[caught.size()];

// Only async-signal-safe calls in here.
void onSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t ignored = ::write(pipeFds[1], &byte, 1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    if (!handler_) handler_ = [](int) { QCoreApplication::quit(); };
    if (installed.exchange(true)) throw std::logic_error("termination signals are already watched");
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        installed = false;
        throw std::runtime_error("pipe2 failed for the termination signals");
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readSignals(); });
    for (size_t i = 0; i < caught.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(caught[i], &action, &previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    for (size_t i = 0; i < caught.size(); ++i) ::sigaction(caught[i], &previous[i], nullptr);
    notifier_->setEnabled(false);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    installed = false;
}

void TerminationSignals::readSignals() {
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) handler_(byte);
}

}  // namespace quorvane::mute
