#include "kestrune/shared/string_utils.hpp"

#include <string>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune {
namespace {

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    for (auto cluster : platform::unicode::graphemes(text)) result.push_back(platform::unicode::canonicalKey(cluster));
    return result;
}

}  // namespace

std::size_t StringUtils::levenshteinDistance(std::string_view a, std::string_view b) {
    return levenshteinDistance(characters(a), characters(b));
}

}  // namespace kestrune
