#include "app/app/setup_view.hpp"

namespace quorvane::app {

bool SetupView::hasAcceptedTerms(const platform::Preferences& defaults) {
    const auto accepted = defaults.string("QVNTermsAcceptedVersion");
    return accepted && *accepted == currentTermsVersion;
}

}  // namespace quorvane::app
