// The grammar route's language entries: each loads its language's grammars once, on
// first use, and runs the driver with them. A grammar that cannot be loaded has been
// reported on stderr; the entry then gives its text back unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "verbalith/fst/embedded_grammars.hpp"

namespace verbalith::fst {

namespace en { std::string normalize(std::string_view text); }
namespace de { std::string normalize(std::string_view text); }
namespace es { std::string normalize(std::string_view text); }
namespace fr { std::string normalize(std::string_view text); }
namespace hi { std::string normalize(std::string_view text); }
namespace ja { std::string normalize(std::string_view text); }
namespace zh { std::string normalize(std::string_view text); }

// How often a grammar has been loaded in this process (0 or 1).
std::size_t load_count(std::string_view language, GrammarRole role);

}  // namespace verbalith::fst
