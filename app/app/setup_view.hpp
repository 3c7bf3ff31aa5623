#pragma once

#include <string_view>

#include "platform/base/preferences.hpp"

namespace quorvane::app {

// What the launch rules need of the set-up window: whether the current
// terms were accepted. The window itself lives in app/ui.
struct SetupView {
    static constexpr std::string_view currentTermsVersion = "1 November 2026";

    static constexpr std::string_view setupCompletedKey = "QVNSetupCompleted";
    static constexpr std::string_view consentKey = "QVNRecordingConsentAcknowledged";
    static constexpr std::string_view termsVersionKey = "QVNTermsAcceptedVersion";
    static constexpr std::string_view termsDateKey = "QVNTermsAcceptedDate";

    // True exactly when the text termsVersionKey equals the current
    // terms version (exact, case-sensitive); false when absent or not a text.
    static bool hasAcceptedTerms(const platform::Preferences& defaults);
    // Stores the current version, then `now` as termsDateKey, unless
    // the current terms are already accepted (then the first date stays).
    static void acceptTerms(platform::Preferences& defaults, platform::Date now);
    // Set-up done, recording consent given and the current terms accepted
    // (the two flags read false when absent).
    static bool isComplete(const platform::Preferences& defaults);
};

}  // namespace quorvane::app
