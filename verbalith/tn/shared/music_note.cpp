#include "verbalith/tn/shared/music_note.hpp"

namespace verbalith::tn {

bool is_music_note(std::string_view word) {
    if (word.size() < 3 || word[0] < 'a' || word[0] > 'h') return false;
    std::size_t at = 1;
    while (word.substr(at).starts_with("is") || word.substr(at).starts_with("es")) at += 2;
    if (at == 1 && (word[0] == 'a' || word[0] == 'e') && at < word.size() && word[at] == 's') ++at;  // "as", "es"
    const char mark = at < word.size() ? word[at] : '\0';
    if (mark != '\'' && mark != ',') return false;
    while (at < word.size() && word[at] == mark) ++at;
    const std::size_t digits = at;
    while (at < word.size() && word[at] >= '0' && word[at] <= '9') ++at;
    const std::string_view duration = word.substr(digits, at - digits);
    constexpr std::string_view durations[] = {"1", "2", "4", "8", "16", "32", "64", "128"};
    bool known = false;
    for (const std::string_view d : durations) known = known || duration == d;
    if (!known) return false;
    if (at < word.size()) {
        const char next = word[at];
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) return false;
    }
    return word.substr(0, at) != "d'1";
}

}  // namespace verbalith::tn
