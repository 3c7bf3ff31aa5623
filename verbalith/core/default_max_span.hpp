#pragma once

#include <cstddef>

namespace verbalith {

// The longest window of the sentence entry points unless the caller chooses one.
inline constexpr std::size_t defaultMaxSpanTokens = 16;

}  // namespace verbalith
