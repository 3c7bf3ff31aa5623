// The languages the multilingual Chatterbox frontend accepts and the ones it names as not yet
// supported. Kept apart from the other constants so that the error text can list them.
#pragma once

#include <set>
#include <string>

namespace kestrune::tts::ChatterboxConstants {

// Built once on first use; never changes.
const std::set<std::string>& supportedLanguages();
// Named as unsupported; all are rejected by not being in supportedLanguages().
const std::set<std::string>& unsupportedLanguages();

}  // namespace kestrune::tts::ChatterboxConstants
