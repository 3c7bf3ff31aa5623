#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/library_database.hpp"

namespace quorvane::ui {

// One run of a search snippet: outside the marks secondary, inside bold.
struct SnippetRun {
    std::string text;
    bool bold = false;
    friend bool operator==(const SnippetRun&, const SnippetRun&) = default;
};

// Cuts at every U+0001 and U+0002 (nothing dropped, so n marks give n + 1
// runs) and alternates plain and bold, whichever mark ended a run.
std::vector<SnippetRun> highlighted(std::string_view snippet);

// "2 more in this recording" when the match counts more phrases than it lists.
std::optional<std::string> moreHitsText(const library::LibraryDatabase::Match& match);

}  // namespace quorvane::ui
