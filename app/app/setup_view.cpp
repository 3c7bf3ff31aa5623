#include "app/app/setup_view.hpp"

namespace quorvane::app {

bool SetupView::hasAcceptedTerms(const platform::Preferences& defaults) {
    const auto accepted = defaults.string(termsVersionKey);
    return accepted && *accepted == currentTermsVersion;
}

void SetupView::acceptTerms(platform::Preferences& defaults, platform::Date now) {
    if (hasAcceptedTerms(defaults)) return;
    defaults.set(termsVersionKey, std::string(currentTermsVersion));
    defaults.set(termsDateKey, now);
}

bool SetupView::isComplete(const platform::Preferences& defaults) {
    return defaults.boolean(setupCompletedKey).value_or(false) && defaults.boolean(consentKey).value_or(false) &&
           hasAcceptedTerms(defaults);
}

}  // namespace quorvane::app
