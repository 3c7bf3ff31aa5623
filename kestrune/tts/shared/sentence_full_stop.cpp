#include "kestrune/tts/shared/sentence_full_stop.hpp"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace kestrune::tts {

namespace {

// The language's one-word shortenings Verbalith's whitelist reads (Dr., Ave., pág.), lower-cased
// without their full stop, and ours it lacks. Spanish "No." is a shortening only before a number
// (numberedAbbreviations): "dijo que no." ends a sentence.
std::set<std::string> shortenings(const std::vector<std::string_view>& whitelisted, std::initializer_list<std::string_view> more) {
    std::set<std::string> out;
    for (const std::string_view written : whitelisted) {
        if (!written.ends_with('.') || written.find_first_of(". ") != written.size() - 1) continue;
        std::string word = platform::unicode::lowercased(written.substr(0, written.size() - 1));
        if (word != "no") out.insert(std::move(word));
    }
    for (const std::string_view word : more) out.emplace(word);
    return out;
}

std::vector<std::string_view> keys(const verbalith::tn::WhitelistTable& table) {
    std::vector<std::string_view> out;
    for (const auto& [written, spoken] : table) out.push_back(written);
    return out;
}

const std::set<std::string>& abbreviationsFor(std::string_view languageCode) {
    static const std::set<std::string> english = [] {
        std::vector<std::string> written;
        for (auto& [key, spoken] : verbalith::tn::en::whitelist::entries()) written.push_back(std::move(key));
        return shortenings(std::vector<std::string_view>(written.begin(), written.end()),
                           {"univ", "govt", "avg", "est", "hon", "cpl", "pvt", "maj", "cmdr", "adm", "rep"});
    }();
    static const std::set<std::string> french = shortenings(
        keys(verbalith::tn::fr::whitelist::WHITELIST()),
        {"mm", "mmes", "mlles", "mtre", "mtres", "drs", "pr", "prs", "me", "mes", "ste", "sts", "stes", "cf", "ibid",
         "op", "cit", "ndlr", "nb", "p", "pp", "vol", "chap", "tome", "fig", "bld", "rte", "no", "nos"});
    static const std::set<std::string> spanish = shortenings(
        keys(verbalith::tn::es::whitelist::WHITELIST()),
        {"sres", "sras", "dres", "pza", "cía", "art", "fig", "cnel", "pdte", "depto", "admón", "ej"});
    if (languageCode == "fr") return french;
    if (languageCode == "es") return spanish;
    return english;
}

// Words shortened before a number (No. 5, Fig. 3, pág. 12, Jan. 9): no sentence ends after them
// when a number follows.
const std::set<std::string>& numberedAbbreviations() {
    static const std::set<std::string> words = {"no", "nos", "fig", "figs", "vol", "vols", "apt", "ch", "pp", "p",
                                                "art", "ste", "rm", "ext", "sec", "eq", "núm", "pág", "págs",
                                                "cap", "tel", "nº", "jan", "feb", "mar", "apr", "jun", "jul",
                                                "aug", "sep", "sept", "oct", "nov", "dec"};
    return words;
}

// The first character of `text` after the characters of `skipped`; U+0000 when none is left.
char32_t firstAfter(std::string_view text, std::initializer_list<std::string_view> skipped) {
    for (std::size_t at = 0; at < text.size();) {
        const auto mark = std::find_if(skipped.begin(), skipped.end(),
                                       [&](std::string_view s) { return text.substr(at).starts_with(s); });
        if (mark == skipped.end()) return platform::unicode::decodeNext(text, at);
        at += mark->size();
    }
    return U'\0';
}

bool isLetter(char32_t c) {
    return c != U'\0' && platform::unicode::generalCategory(c) <= platform::unicode::GeneralCategory::Lo;  // Lu … Lo
}

bool isNumeric(char32_t c) { return c != U'\0' && platform::unicode::hasNumericType(c); }

}  // namespace

// Found from the end; it stops at an earlier full stop, so a sentence of many full stops is read
// once, not once per full stop.
std::optional<std::string_view> SentenceFullStop::wordBefore(std::string_view text) {
    const std::size_t end = platform::unicode::trimmingTrailingAscii(text.substr(0, text.size() - 1), " ").size();
    std::size_t start = end;
    for (; start > 0 && text[start - 1] != ' '; --start) {
        if (text[start - 1] == '.') return std::nullopt;
    }
    // The first word loses the blanks before it, as the sentence does.
    start = std::max(start, std::min(text.find_first_not_of(" \t"), end));
    return text.substr(start, end - start);
}

bool SentenceFullStop::endsSentence(std::string_view sentence, std::string_view after, std::string_view languageCode) {
    const auto word = wordBefore(sentence);
    if (word) {
        const std::string lowered = platform::unicode::lowercased(*word);
        if (abbreviationsFor(languageCode).count(lowered) > 0) return false;
        if (numberedAbbreviations().count(lowered) > 0 && isNumeric(firstAfter(after, {" ", "\t"}))) return false;
        std::size_t position = 0;
        if (platform::unicode::graphemeCount(*word) == 1 &&
            platform::unicode::isUppercaseLetter(platform::unicode::decodeNext(*word, position)))
            return false;  // an initial
    }
    std::size_t position = 0;
    const char32_t next = position < after.size() ? platform::unicode::decodeNext(after, position) : U'\0';
    // A full stop inside a number or a word (3.50, a.m, example.com) ends nothing; after a dotted
    // word (a.m., e.g., U.S.) only a capital begins a new sentence.
    if (isNumeric(next) || isLetter(next)) return false;
    if (!word) {
        const char32_t first = firstAfter(after, {" ", "\t", "\"", "'", "\u201C", "("});
        if (first != U'\0' && !platform::unicode::isUppercaseLetter(first)) return false;
    }
    return true;
}

}  // namespace kestrune::tts
