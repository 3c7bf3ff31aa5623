#include "verbalith/tn/shared/numbered_placeholder.hpp"

namespace verbalith::tn {

bool is_numbered_placeholder(std::string_view word) {
    for (const std::string_view open : {"\xE2\x80\x9E", "\xE2\x80\x9C", "\xC2\xAB", "\"", "'", "[", "("}) {
        if (word.starts_with(open)) word.remove_prefix(open.size());
    }
    for (const std::string_view close : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xC2\xBB", "\"", "'", "]", ")"}) {
        if (word.ends_with(close)) word.remove_suffix(close.size());
    }
    if (word.empty()) return false;
    for (std::size_t at = 0; at < word.size(); at += 2) {
        if (at + 1 >= word.size() || word[at] != '$' || word[at + 1] < '1' || word[at + 1] > '9') return false;
    }
    return true;
}

}  // namespace verbalith::tn
