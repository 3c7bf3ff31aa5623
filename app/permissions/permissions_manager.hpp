#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace quorvane::permissions {

// The microphone permission and the places where the user can change what a
// recording hears. This desktop has no per-program microphone consent: access
// means a reachable sound server with a real (not monitor) input source.
struct PermissionsManager {
    enum class MicStatus { undetermined, granted, denied };

    // How long the sound server has to let us in before it counts as unreachable.
    static constexpr std::chrono::milliseconds answerTimeout{5000};

    // Asks the sound server now and blocks until it answers or the time-out
    // passes (denied); never prompts. Not for the main thread.
    static MicStatus micStatus(std::chrono::milliseconds timeout = answerTimeout);
    // There is no prompt to show here, so the answer is micStatus()'s: true
    // exactly when it is granted.
    static bool requestMic();
    // What a recording asks before it starts: true with a real input source,
    // false without one; a sound server that cannot be reached or does not answer
    // in time is no answer, and throws std::runtime_error saying so.
    static bool requireMic(std::chrono::milliseconds timeout = answerTimeout);
    // "The PulseAudio sound server didn't answer within 5 seconds."
    static std::string unreachableText(std::chrono::milliseconds timeout);
    // micStatus() on a pool thread; `done` gets the answer on the main thread,
    // unless `context` is gone by then.
    static void checkMic(QObject* context, std::function<void(MicStatus)> done,
                         std::chrono::milliseconds timeout = answerTimeout);

    // Open the desktop's sound settings at their input devices, or at the
    // programs that record, when such a program is installed; otherwise
    // nothing happens. Nothing is logged either way.
    static void openMicrophoneSettings();
    static void openSystemAudioSettings();

    // One way to open a settings place: a program on PATH and its arguments.
    struct SettingsCommand {
        std::string program;
        std::vector<std::string> arguments;
    };
    // Starts the first command whose program is on PATH, detached and without a
    // shell; false when none is.
    static bool open(const std::vector<SettingsCommand>& candidates);
};

}  // namespace quorvane::permissions
