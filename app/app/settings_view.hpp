#pragma once

#include <string_view>

namespace quorvane::app {

// What the application state needs of the settings window: its pages. The
// window itself (app/ui) takes its page type from here.
struct SettingsView {
    enum class Page { general, transcription, updates, about };

    // The style of the tray's recording indicator, chosen on the general page.
    static constexpr std::string_view recordingIndicatorKey = "QVNRecordingIndicator";
};

}  // namespace quorvane::app
