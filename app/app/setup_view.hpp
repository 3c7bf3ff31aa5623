#pragma once

#include <string_view>

#include "platform/base/preferences.hpp"

namespace quorvane::app {

// What the launch rules need of the set-up window: whether the current
// terms were accepted. The window itself lives in app/ui.
struct SetupView {
    static constexpr std::string_view currentTermsVersion = "1 November 2026";

    // True exactly when the text "QVNTermsAcceptedVersion" equals the current
    // terms version (exact, case-sensitive); false when absent or not a text.
    static bool hasAcceptedTerms(const platform::Preferences& defaults);
    // Stores the current version, then `now` as "QVNTermsAcceptedDate", unless
    // the current terms are already accepted (then the first date stays).
    static void acceptTerms(platform::Preferences& defaults, platform::Date now);
};

}  // namespace quorvane::app
