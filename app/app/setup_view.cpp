#include "app/app/setup_view.hpp"

namespace quorvane::app {

bool SetupView::hasAcceptedTerms(const platform::Preferences& defaults) {
    const auto accepted = defaults.string("QVNTermsAcceptedVersion");
    return accepted && *accepted == currentTermsVersion;
}

void SetupView::acceptTerms(platform::Preferences& defaults, platform::Date now) {
    if (hasAcceptedTerms(defaults)) return;
    defaults.set("QVNTermsAcceptedVersion", std::string(currentTermsVersion));
    defaults.set("QVNTermsAcceptedDate", now);
}

}  // namespace quorvane::app
