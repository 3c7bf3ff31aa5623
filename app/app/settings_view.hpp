#pragma once

namespace quorvane::app {

// What the application state needs of the settings window: its pages. The
// window itself (app/ui) takes its page type from here.
struct SettingsView {
    enum class Page { general, transcription, updates, about };
};

}  // namespace quorvane::app
