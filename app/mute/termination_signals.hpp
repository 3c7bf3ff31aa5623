#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvane::mute {

// Turns SIGTERM, SIGHUP and SIGINT (a kill, a logout ending the session, a
// Ctrl-C) into a call on the main thread's event loop, by default
// QCoreApplication::quit(), so the quit handlers run (among them
// MicMute::unmuteOurs()) instead of the process dying with microphones muted.
// After the first signal the default action is back, so a second one ends the
// process at once should the orderly quit hang.
//
// One instance at a time (the signal handler has one pipe); destruction puts
// back the handlers it replaced.
class TerminationSignals : public QObject {
public:
    using Handler = std::function<void(int signal)>;

    explicit TerminationSignals(Handler handler = {}, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void readSignals();

    Handler handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvane::mute
