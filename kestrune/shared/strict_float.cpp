#include "kestrune/shared/strict_float.hpp"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace kestrune {
namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::optional<float> parseStrictFloat(std::string_view text) {
    if (text.empty() || isCSpace(text.front())) return std::nullopt;
    const std::string copy(text);  // strtof needs a terminator; an embedded NUL is left over
    char* end = nullptr;
    const float value = strtof_l(copy.c_str(), &end, cLocale());
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return value;
}

}  // namespace kestrune
