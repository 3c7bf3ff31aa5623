// Spanish spoken-to-written ordinals with the indicator of their gender: "vigésimo
// primero" is "21.º", "vigésima primera" "21.ª", "vigésimo tercer" "23.ᵉʳ", "(b)
// décimo" "(b) 10.º". "primero" to "novena" alone are claimed and stay words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbalith::itn::es::ordinal {

// m masculine, f feminine, r the short masculine form before a noun ("primer").
enum class Gender { masculine, feminine, shortened };

struct Ordinal {
    std::int64_t value;
    Gender gender;
};

// Each built once on first use.
const std::vector<std::string_view>& PASSTHROUGH();
const std::unordered_map<std::string_view, Ordinal>& ORDINALS();
const std::unordered_map<std::string_view, Ordinal>& ORDINAL_UNITS();

// "prefix text" with a prefix, else the text.
std::string with_prefix(const std::optional<std::string_view>& prefix, std::string_view text);

std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::itn::es::ordinal
