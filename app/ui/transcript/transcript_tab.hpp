#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::ui {

// The two views of a transcript's content. The last one chosen in any
// transcript is kept under one preference and opens the next transcript.
enum class TranscriptTab { phrases, talkTime };

inline constexpr const char* transcriptTabKey = "transcriptTab";

inline std::string_view rawValue(TranscriptTab tab) { return tab == TranscriptTab::talkTime ? "talkTime" : "phrases"; }

// Anything but "talkTime" (also nothing stored) reads as the phrase list.
inline TranscriptTab transcriptTab(const std::optional<std::string>& stored) {
    return stored == "talkTime" ? TranscriptTab::talkTime : TranscriptTab::phrases;
}

}  // namespace quorvane::ui
