#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Standard Base64 with padding.
std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, with correct padding. nullopt otherwise.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform
