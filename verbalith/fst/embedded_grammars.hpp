// The stored grammars built into the library (generated at build time).
#pragma once

#include <string_view>

namespace verbalith::fst {

enum class GrammarRole { classify, verbalize, post };

// The stored bytes of one grammar; empty when the language has none in that role.
std::string_view stored_grammar(std::string_view language, GrammarRole role);

}  // namespace verbalith::fst
