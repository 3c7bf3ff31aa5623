#pragma once

#include <string>
#include <vector>

namespace quorvane::permissions {

// The microphone permission and the places where the user can change what a
// recording hears. This desktop has no per-program microphone consent: access
// means a reachable sound server with a real (not monitor) input source.
struct PermissionsManager {
    enum class MicStatus { undetermined, granted, denied };

    // Asks the sound server now; never prompts.
    static MicStatus micStatus();
    // There is no prompt to show here, so the answer comes at once: true
    // exactly when micStatus() is granted.
    static bool requestMic();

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
