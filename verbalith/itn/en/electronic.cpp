#include "verbalith/itn/en/electronic.hpp"

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/shared/address_window.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/tn/en/electronic.hpp"

namespace verbalith::itn::en::electronic {

namespace {

constexpr std::string_view stopWords[] = {
    "or",  "an",  "is",  "in",  "on",   "at",   "to",   "of",   "by",    "as",    "it",    "be",    "do",
    "and", "the", "for", "but", "not",  "are",  "was",  "has",  "had",   "did",   "may",   "can",   "with",
    "from", "this", "that", "were", "been", "have", "does", "will", "would", "could", "might", "shall", "should"};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool lettersOnly(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), isAsciiLetter);
}

// A digit word; "o" is the letter in an address.
std::optional<char> digitOf(std::string_view lower) {
    if (lower == "o") return std::nullopt;
    return cardinal::single_digit_char(lower);
}

const char* hostSymbol(std::string_view lower) {
    if (lower == "dot") return ".";
    if (lower == "dash" || lower == "hyphen") return "-";
    if (lower == "slash") return "/";
    if (lower == "colon") return ":";
    return nullptr;
}

std::string userPart(std::string_view text) {
    std::string out;
    bool afterDottedWord = false;
    const std::vector<std::string_view> words = splitWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string lower = asciiLowercase(words[i]);
        std::optional<char> digit = digitOf(lower);
        if (lower == "o") digit = '0';
        const char* symbol = lower == "dot" && i > 0 ? "." : (lower == "dash" || lower == "hyphen") ? "-"
                             : lower == "underscore" ? "_" : nullptr;
        if (symbol) {
            out += symbol;
            afterDottedWord = false;
        } else if (digit) {
            if (afterDottedWord) out += ' ';
            out += *digit;
            afterDottedWord = false;
        } else if (lower == "dot") {
            out += std::string(words[i]) + " ";
            afterDottedWord = false;
        } else {
            if (afterDottedWord) out += ' ';
            out += words[i];
            afterDottedWord = words[i].size() >= 2 && words[i].find('.') != std::string_view::npos;
        }
    }
    return out;
}

}  // namespace

namespace {

bool allCapitals(std::string_view word) {
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The written-to-spoken side says some labels in capitals: a country's ending anywhere,
// and in an e-mail or web address every ending, the scheme, "www" and a few brands
// (`explicitAddress`). A host is written in lower case, so those capitals are its own
// ("example dot DE" is example.de); a bare domain keeps other capitals as said.
bool lowersInHost(std::string_view word, bool explicitAddress) {
    if (word.size() < 2 || !allCapitals(word)) return false;
    const std::string lower = asciiLowercase(word);
    return explicitAddress || tn::en::electronic::CCTLD().count(lower) || tn::en::electronic::PROTOCOL_UPPER().count(lower);
}

// A path keeps its letter case, but the written-to-spoken side says a scheme's name,
// a country's ending and a few brands in capitals wherever they stand, and the last
// extension of a file name too ("index dot HTML").
bool lowersInPath(std::string_view word, bool lastExtension) {
    if (word.size() < 2 || !allCapitals(word)) return false;
    const std::string lower = asciiLowercase(word);
    using namespace tn::en::electronic;
    return PROTOCOL_UPPER().count(lower) || CCTLD().count(lower) || BRAND().count(lower) ||
           (lastExtension && EXT_UPPER().count(lower));
}

// The marks a file name holds.
const char* pathSymbol(std::string_view lower) {
    if (lower == "underscore") return "_";
    if (lower == "tilde") return "~";
    return nullptr;
}

// Digit words and "dot"s from `from` on, led and ended by a digit: a machine's numeric
// address ("one two seven dot zero dot zero dot one"), which no word before or after it
// is glued to, as a label is ("mail two go dot com").
bool numericAddressAt(const std::vector<std::string_view>& words, std::size_t from) {
    bool dotted = false;
    std::size_t end = from;
    for (; end < words.size(); ++end) {
        const std::string lower = asciiLowercase(words[end]);
        if (lower == "dot" && end > from) {
            dotted = true;
        } else if (!digitOf(lower)) {
            break;
        }
    }
    return dotted && digitOf(asciiLowercase(words[end - 1])).has_value();
}

// The length of an address block's prefix, 0 to 128, said in one word or two ("sixteen",
// "twenty four") from `from` on: its value and the words it took.
std::optional<std::pair<int, std::size_t>> prefixLength(const std::vector<std::string_view>& words, std::size_t from) {
    const std::optional<Int128> first = cardinal::words_to_number(words[from]);
    if (!first || *first > 128) return std::nullopt;
    if (*first >= 20 && *first % 10 == 0 && from + 1 < words.size()) {
        const std::optional<char> unit = digitOf(asciiLowercase(words[from + 1]));
        if (unit && *unit != '0' && *first + (*unit - '0') <= 128) return std::pair{static_cast<int>(*first) + (*unit - '0'), std::size_t{2}};
    }
    return std::pair{static_cast<int>(*first), std::size_t{1}};
}

std::string hostAndPath(std::string_view text, bool explicitAddress) {
    const std::vector<std::string_view> words = splitWords(text);
    std::string out;
    bool inPath = false;
    const auto symbolOf = [&](std::string_view lower) -> const char* {
        if (const char* symbol = hostSymbol(lower)) return symbol;
        return inPath ? pathSymbol(lower) : nullptr;
    };
    const auto rest = [&](std::size_t from) {
        if (!out.empty()) out += ' ';
        for (std::size_t i = from; i < words.size(); ++i) {
            if (i > from) out += ' ';
            out += words[i];
        }
        return out;
    };
    const auto numericAddressFrom = [&](std::size_t from) { return numericAddressAt(words, from); };
    std::size_t hostStart = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const std::string lower = asciiLowercase(word);
        // Between marks a stop word is a label ("plee dash the dash bear"), and after one in
        // an e-mail or web address ("cr dot yp dot to"); "a dot on the paper" is no domain.
        const bool afterMark = i > 0 && symbolOf(asciiLowercase(words[i - 1]));
        const bool beforeMark = i + 1 < words.size() && symbolOf(asciiLowercase(words[i + 1]));
        // After a path's closing slash a stop word and the words after it are prose's
        // ("slash docs slash for more").
        const bool closesPath = i > 0 && asciiLowercase(words[i - 1]) == "slash" && !beforeMark;
        const bool label = afterMark && (explicitAddress || beforeMark) && !closesPath;
        if (word.size() >= 2 && !label && std::find(std::begin(stopWords), std::end(stopWords), lower) != std::end(stopWords)) {
            return rest(i);
        }
        // No host holds one, but a file name said like a domain does ("pam underscore
        // unix dot so" is pam_unix.so); before a mark it is a label ("underscore dot js").
        if (lower == "underscore" && i > 0 && !symbolOf(asciiLowercase(words[i - 1])) && i + 1 < words.size() &&
            !symbolOf(asciiLowercase(words[i + 1]))) {
            out += '_';
            continue;
        }
        if (const char* symbol = symbolOf(lower)) {
            out += symbol;
            inPath = inPath || lower == "slash";
            continue;
        }
        std::optional<char> character = digitOf(lower);
        if (!character && word.size() == 1 && (isAsciiLetter(word[0]) || (word[0] >= '0' && word[0] <= '9'))) {
            character = word[0];
        }
        if (character) {
            // "q mail" is "qmail": a letter joins the next all-letter word, which is no
            // digit's ("v six" is v6), nor, in an e-mail or web address, a stop word.
            const std::string next = i + 1 < words.size() ? asciiLowercase(words[i + 1]) : std::string();
            const bool stopNext = explicitAddress && std::find(std::begin(stopWords), std::end(stopWords), next) != std::end(stopWords);
            // A scheme opens an address of its own ("Wheeler's HTTP colon ..." is no "sHTTP").
            const bool schemeNext = tn::en::electronic::PROTOCOL_UPPER().count(next) > 0;
            if (isAsciiLetter(*character) && next.size() >= 2 && lettersOnly(next) && !symbolOf(next) && !digitOf(next) && !stopNext &&
                !schemeNext) {
                out += inPath ? std::string(1, *character) : asciiLowercase(std::string(1, *character));
                out += words[i + 1];
                ++i;
            } else {
                out += *character;
                if (isAsciiLetter(*character) && i + 1 < words.size() && numericAddressFrom(i + 1)) {
                    out += ' ';
                    hostStart = out.size();
                }
            }
            continue;
        }
        if (word.size() >= 2 && lettersOnly(word)) {
            const std::string_view host = std::string_view(out).substr(hostStart);
            // "one nine two dot one six eight dot zero dot zero slash sixteen": a block of
            // numeric addresses, the length of its prefix said as a number (192.168.0.0/16).
            if (host.ends_with('/') && host.find('.') != std::string_view::npos &&
                std::all_of(host.begin(), host.end() - 1, [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) {
                if (const std::optional<std::pair<int, std::size_t>> length = prefixLength(words, i)) {
                    out += std::to_string(length->first);
                    i += length->second - 1;
                    continue;
                }
            }
            if (host.find('.') != std::string_view::npos &&
                std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); })) {
                return rest(i);
            }
            out += (inPath ? lowersInPath(word, out.ends_with('.') && i + 1 == words.size()) : lowersInHost(word, explicitAddress))
                       ? std::string_view(lower)
                       : word;
            if (i + 1 < words.size() && numericAddressFrom(i + 1)) {
                out += ' ';
                hostStart = out.size();
            }
            continue;
        }
        return rest(i);
    }
    return out;
}

// "h t t p s colon slash slash" and the scheme as the written-to-spoken side says it.
constexpr std::pair<std::string_view, std::string_view> webPrefixes[] = {
    {"h t t p s colon slash slash ", "https://"}, {"h t t p colon slash slash ", "http://"},
    {"https colon slash slash ", "https://"},     {"http colon slash slash ", "http://"},
    {"ftp colon slash slash ", "ftp://"},         {"file colon slash slash ", "file://"},
    {"w w w dot ", "www."},                       {"w w w. ", "www."},
    {"w w w . ", "www."},                         {"www dot ", "www."}};

// "jroe AT example dot org": an "@" spelled in capitals among words in lower case is
// prose's way of hiding an address from harvesters, which the writer meant to stay.
// After "dot" it is Austria's ending ("gibraltar dot AT slash").
bool spellsAtInCapitals(std::string_view span) {
    // Most windows hold no capital pair at all: no need to cut them into words.
    if (span.find("AT") == std::string_view::npos) return false;
    bool capitalAt = false, lowerCase = false;
    std::string_view previous;
    forEachWord(span, [&](std::string_view word) {
        if (word == "AT" && !equalsIgnoringAsciiCase(previous, "dot")) capitalAt = true;
        else if (std::any_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) lowerCase = true;
        previous = word;
    });
    return capitalAt && lowerCase;
}

// "a dot matrix", "a dot here": the article before the word "dot", not a host "a" in
// prose. A domain or a file named so ends in a short or a known ending ("a dot com",
// "a dot txt"); the written side reads no longer one as a domain at all.
bool articleBeforeDot(std::string_view span, std::string_view address) {
    const std::vector<std::string_view> words = splitWords(span);
    if (words.size() < 3 || !(equalsIgnoringAsciiCase(words[0], "a") || words[0] == "I") || !equalsIgnoringAsciiCase(words[1], "dot")) {
        return false;
    }
    if (address.find_first_of("@/:") != std::string_view::npos) return false;
    const std::string ending = asciiLowercase(address.substr(address.rfind('.') + 1));
    constexpr std::size_t longestPlainEnding = 3;
    using namespace tn::en::electronic;
    return ending.size() > longestPlainEnding && !GTLD().count(ending) && !CCTLD().count(ending) && !EXT_UPPER().count(ending);
}

// "kept at a shared dash folder dot txt": an article and a word after "at" are prose's
// ("at a shared-folder.txt path"); no host is said so, while a spelled host's lone
// letters come one by one ("at a b c dot com").
bool articleAfterAt(std::string_view span) {
    const std::vector<std::string_view> words = splitWords(span);
    for (std::size_t i = 0; i + 2 < words.size(); ++i) {
        if (!equalsIgnoringAsciiCase(words[i], "at") || !(equalsIgnoringAsciiCase(words[i + 1], "a") || equalsIgnoringAsciiCase(words[i + 1], "an"))) continue;
        const std::string next = asciiLowercase(words[i + 2]);
        if (next.size() >= 2 && lettersOnly(next) && !hostSymbol(next) && !pathSymbol(next)) return true;
    }
    return false;
}

// "two thousand seven Torsten dot Rahn": a number said with its scale word ("two
// thousand", "five hundred") is the sentence's, which no label of an address is.
bool saysAScaledNumber(std::string_view span) {
    bool afterNumber = false, found = false;
    forEachWord(span, [&](std::string_view word) {
        const std::string lower = asciiLowercase(word);
        const NumberWord* entry = find_number_word(lower);
        if (entry && afterNumber && (entry->kind == NumberWordKind::hundred || entry->kind == NumberWordKind::scale)) found = true;
        afterNumber = entry != nullptr;
    });
    return found;
}

}  // namespace

std::string parse_domain_part_with_case(std::string_view text) {
    return hostAndPath(text, false);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string lower = lowercase(trimmed);
    // Positions found in the lower-cased copy must hold in the span as written.
    if (lower.size() != trimmed.size() || spellsAtInCapitals(trimmed)) return std::nullopt;
    // "lives at h t t p s colon slash slash ..." is a word before a web address.
    if (const std::size_t at = lower.find(" at "); at != std::string::npos &&
                                                  lower.find(" dot ", at + 4) != std::string::npos &&
                                                  lower.find("colon slash slash", at + 4) == std::string::npos &&
                                                  !numericAddressAt(splitWords(trimmed.substr(at + 4)), 0)) {
        // "at" before a numeric address is the word ("a router at one nine two dot ...").
        return userPart(trimmed.substr(0, at)) + "@" + hostAndPath(trimmed.substr(at + 4), true);
    }
    for (const auto& [spoken, written] : webPrefixes) {
        if (!startsWith(lower, spoken)) continue;
        std::string out(written);
        std::size_t from = spoken.size();
        // The written-to-spoken side says "www" after a scheme as one word ("WWW dot").
        constexpr std::string_view www = "www dot ";
        if (out.ends_with("//") && lower.compare(from, www.size(), www) == 0) {
            out += "www.";
            from += www.size();
        }
        return out + hostAndPath(trimmed.substr(from), true);
    }
    if (lower.find(" dot ") != std::string::npos) {
        std::string domain = hostAndPath(trimmed, false);
        if (domain.find('.') != std::string::npos) return domain;
    }
    return std::nullopt;
}

std::optional<std::string> parse_whole_address(std::string_view span) {
    static constexpr std::string_view symbols[] = {"dot", "dash", "hyphen", "slash", "colon", "underscore", "tilde", "at"};
    static constexpr std::string_view ats[] = {"at"};
    static constexpr std::string_view letterWords[] = {"a", "i"};
    static constexpr std::string_view companyWords[] = {"corp", "corporation", "inc", "co", "company", "group", "labs",
                                                        "tech", "soft", "systems", "media", "studios", "games"};
    AddressWords words{symbols, ats, &is_lone_letter,
                       [](std::string_view w) {
                           return digitOf(w).has_value() || (w.size() == 1 && w[0] >= '0' && w[0] <= '9');
                       },
                       letterWords};
    words.companyWords = companyWords;
    // No spoken address holds a bracket: one opens the address after the words before it
    // ("Haugh two (jfh at ...").
    if (span.find_first_of("()[]{}") != std::string_view::npos || spellsAtInCapitals(span)) return std::nullopt;
    if (std::optional<std::string> address = lone_address(span, words, &parse)) {
        if (articleBeforeDot(span, *address) || (address->find('@') != std::string::npos && articleAfterAt(span)) ||
            saysAScaledNumber(span)) {
            return std::nullopt;
        }
        return address;
    }
    // A web address may end in its own slash ("h t t p colon slash slash alpha dot org
    // slash"), which a symbol at the end of another window is not.
    const std::string_view trimmed = trim(span);
    constexpr std::string_view slash = " slash";
    if (trimmed.size() <= slash.size() || !equalsIgnoringAsciiCase(trimmed.substr(trimmed.size() - slash.size()), slash)) {
        return std::nullopt;
    }
    std::optional<std::string> address = lone_address(trimmed.substr(0, trimmed.size() - slash.size()), words, &parse);
    if (!address || address->ends_with('/') || (address->find("://") == std::string::npos && !address->starts_with("www."))) {
        return std::nullopt;
    }
    return *address + "/";
}

namespace {

// The words of a spoken scheme or "www" that open the address at pretoken `at`, or 0.
std::size_t webPrefixLength(const std::vector<Pretoken>& pretokens, std::size_t at) {
    // Most words open none: the first word of every prefix is one of these.
    const std::string_view first = pretokens[at].text;
    const bool letter = first.size() == 1 && (first[0] == 'h' || first[0] == 'H' || first[0] == 'w' || first[0] == 'W');
    if (!(letter || equalsIgnoringAsciiCase(first, "https") || equalsIgnoringAsciiCase(first, "http") ||
          equalsIgnoringAsciiCase(first, "ftp") || equalsIgnoringAsciiCase(first, "file") || equalsIgnoringAsciiCase(first, "www"))) {
        return 0;
    }
    for (const auto& prefix : webPrefixes) {
        std::size_t length = 0;
        bool matched = true;
        forEachWord(prefix.first, [&](std::string_view word) {
            const std::size_t k = at + length++;
            matched = matched && k < pretokens.size() && (length == 1 || !pretokens[k].prefix.empty()) &&
                      equalsIgnoringAsciiCase(pretokens[k].text, word);
        });
        if (matched) return length;
    }
    return 0;
}

bool isAddressMark(std::string_view lower) {
    return hostSymbol(lower) || pathSymbol(lower);
}

}  // namespace

void join_web_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t begin = 0; begin < pretokens.size(); ++begin) {
        const std::size_t opening = webPrefixLength(pretokens, begin);
        if (opening == 0) continue;
        // Labels and marks in turn; a word of two letters or more followed by a word that
        // is no digit ends the address, as does a mark glued to a word ("," or ".").
        // A stop word after a label ends it too ("slash c for it").
        std::size_t end = begin + opening, lastLabel = 0;
        bool afterWord = false, afterMark = true;
        bool afterSlash = false;
        for (std::size_t k = end; k < pretokens.size() && !pretokens[k].prefix.empty(); ++k) {
            const std::string lower = asciiLowercase(pretokens[k].text);
            if (isAddressMark(lower)) {
                afterWord = false;
                afterMark = true;
                afterSlash = lower == "slash";
                if (lower == "slash") end = k + 1;
                continue;
            }
            const bool letters = lettersOnly(lower), digit = digitOf(lower).has_value();
            const bool digits = std::all_of(lower.begin(), lower.end(), [](char c) { return c >= '0' && c <= '9'; });
            // A stop word after a path's closing slash, a word and no mark after it, is prose's
            // ("slash docs slash for more").
            const bool closesPath = afterSlash && k + 1 < pretokens.size() && !pretokens[k + 1].prefix.empty() &&
                                    !isAddressMark(asciiLowercase(pretokens[k + 1].text));
            const bool stop = (!afterMark || closesPath) && std::find(std::begin(stopWords), std::end(stopWords), lower) != std::end(stopWords);
            if (!(letters || digits) || (afterWord && !digit) || stop) break;
            afterWord = letters && lower.size() >= 2 && !digit;
            afterMark = false;
            afterSlash = false;
            end = lastLabel = k + 1;
        }
        if (lastLabel == 0) continue;
        claim_run(runs, begin, end);
        begin = end - 1;
    }
}

namespace {

// Whether the word of `before` from `word` on, the last before an "at", is a participle
// or an adjective of place ("kept", "hosted", "available"), which no mailbox is named.
// A regular participle is one alone ("sources hosted at"); a shorter or irregular one,
// after a form of "be" ("the manual is kept at"), as a name in lower case may end in
// "ed" too ("fred", "ahmed").
bool saysWhereAThingIs(std::string_view before, std::size_t word) {
    const std::string_view user = before.substr(word);
    if (!std::all_of(user.begin(), user.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
    constexpr std::size_t shortestParticiple = 6;
    if (user.size() >= shortestParticiple && user.ends_with("ed") && !user.ends_with("fred") && !user.ends_with("dred")) return true;
    static constexpr std::string_view beForms[] = {"is", "are", "was", "were", "be", "been", "being"};
    static constexpr std::string_view placed[] = {"kept", "held", "found", "built", "shown", "seen", "known", "given", "written",
                                                  "hidden", "sent", "run", "made", "put", "set", "online", "located"};
    const bool adjective = user.ends_with("able") || user.ends_with("ible");
    if (!adjective && std::find(std::begin(placed), std::end(placed), user) == std::end(placed)) return false;
    if (word < 2 || before[word - 1] != ' ') return false;
    const std::size_t start = before.rfind(' ', word - 2) + 1;  // 0 when it opens the text
    const std::string_view previous = before.substr(start, word - 1 - start);
    return std::any_of(std::begin(beForms), std::end(beForms), [previous](std::string_view be) { return equalsIgnoringAsciiCase(previous, be); });
}

}  // namespace

std::string split_nouns_before_hosts(std::string written) {
    // No "your" or "that": "write to your admin", "note that root at ..." open no noun.
    static constexpr std::string_view determiners[] = {"the", "a", "an", "this", "these", "those", "my", "his", "its",
                                                       "our", "their", "each", "every", "any", "some"};
    // Words that make the address a modifier of the one named after it.
    static constexpr std::string_view addressNouns[] = {"email", "e-mail", "mail", "address", "alias"};
    const auto among = [](std::span<const std::string_view> words, std::string_view word) {
        return std::any_of(words.begin(), words.end(), [word](std::string_view w) { return equalsIgnoringAsciiCase(w, word); });
    };
    const auto isQuote = [](std::string_view mark) {
        return mark == "\"" || mark == "'" || mark == "\u201c" || mark == "\u201d" || mark == "\u2018" || mark == "\u2019";
    };
    // A word as prose writes it, its quotes taken off.
    const auto bare = [&](std::string_view word) {
        for (bool trimmed = true; trimmed && !word.empty();) {
            trimmed = false;
            for (const std::size_t length : {std::size_t{1}, std::size_t{3}}) {
                if (word.size() >= length && isQuote(word.substr(0, length))) word.remove_prefix(length), trimmed = true;
                if (word.size() >= length && isQuote(word.substr(word.size() - length))) word.remove_suffix(length), trimmed = true;
            }
        }
        return word;
    };
    for (std::size_t at = written.find('@'); at != std::string::npos; at = written.find('@', at + 1)) {
        const std::size_t noun = written.rfind(' ', at);
        if (noun == std::string::npos || noun + 3 > at || !lettersOnly(std::string_view(written).substr(noun + 1, at - noun - 1))) continue;
        std::size_t hostEnd = at + 1;
        while (hostEnd < written.size() && (std::isalnum(static_cast<unsigned char>(written[hostEnd])) != 0 || written[hostEnd] == '.' || written[hostEnd] == '-')) ++hostEnd;
        std::string_view host = std::string_view(written).substr(at + 1, hostEnd - at - 1);
        while (!host.empty() && host.back() == '.') host.remove_suffix(1);
        // A host prose names ends in a known ending; a unit's ("modprobe@module.service") does not.
        const std::size_t lastDot = host.rfind('.');
        if (lastDot == std::string_view::npos) continue;
        const std::string ending = asciiLowercase(host.substr(lastDot + 1));
        if (!tn::en::electronic::GTLD().count(ending) && !tn::en::electronic::CCTLD().count(ending)) continue;
        if (hostEnd < written.size() && written[hostEnd] == ' ') {
            const std::string_view rest = std::string_view(written).substr(hostEnd + 1);
            if (among(addressNouns, rest.substr(0, rest.find(' ')))) continue;
        }
        // A web site, no mailbox: its host opens with "www." or goes on into a path
        // ("available at www.kstars.org", "maintained at github.com/kde").
        if (host.starts_with("www.") || (hostEnd < written.size() && written[hostEnd] == '/')) {
            written.replace(at, 1, " at ");
            continue;
        }
        // "is kept at", "hosted at": a participle or an adjective says where a thing is.
        if (saysWhereAThingIs(std::string_view(written).substr(0, at), noun + 1)) {
            written.replace(at, 1, " at ");
            continue;
        }
        // A determiner opens the noun's phrase, up to three words of letters before it; a
        // possessive is one too ("the project's home page").
        bool opened = false;
        std::size_t end = noun;
        for (std::size_t words = 0; end > 0 && words < 3; ++words) {
            const std::size_t start = written.rfind(' ', end - 1);
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            const std::string_view word = bare(std::string_view(written).substr(from, end - from));
            if (among(determiners, word) || (word.size() > 2 && (word.ends_with("'s") || word.ends_with("\u2019s")))) {
                opened = true;
                break;
            }
            if (!lettersOnly(word) || std::find(std::begin(stopWords), std::end(stopWords), asciiLowercase(word)) != std::end(stopWords)) break;
            if (start == std::string::npos) break;
            end = start;
        }
        if (opened) written.replace(at, 1, " at ");
    }
    return written;
}

std::string join_one_label_addresses(std::string written) {
    // The shortest host taken so; shorter words in capitals after "at" are prose's
    // acronyms ("a talk at FISL").
    constexpr std::size_t shortestHost = 6;
    const auto small = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'; };
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (std::size_t at = written.find(" at "); at != std::string::npos; at = written.find(" at ", at + 1)) {
        const std::size_t host = at + 4;
        std::size_t hostEnd = host;
        while (hostEnd < written.size() && capital(written[hostEnd])) ++hostEnd;
        if (hostEnd - host < shortestHost) continue;
        // Ends the word, before no apostrophe ("FIORUCCI'S") or other word in capitals
        // ("BURGER KING").
        if (hostEnd < written.size() && (std::isalnum(static_cast<unsigned char>(written[hostEnd])) != 0 || written[hostEnd] == '\'' ||
                                         (written[hostEnd] == ' ' && hostEnd + 1 < written.size() && capital(written[hostEnd + 1])))) {
            continue;
        }
        std::size_t user = at;
        while (user > 0 && small(written[user - 1])) --user;
        if (user == at || !std::isalnum(static_cast<unsigned char>(written[user])) ||
            (user > 0 && std::isalnum(static_cast<unsigned char>(written[user - 1])) != 0)) {
            continue;
        }
        // The address stands after a mark or a small word ("sent to", "is", "from", "or"),
        // never as a noun of prose ("free inodes at ENOSPC").
        if (user > 1 && written[user - 1] == ' ' && std::isalpha(static_cast<unsigned char>(written[user - 2])) != 0) {
            std::size_t word = user - 1;
            while (word > 0 && written[word - 1] != ' ') --word;
            const std::string before = asciiLowercase(std::string_view(written).substr(word, user - 1 - word));
            if (std::find(std::begin(stopWords), std::end(stopWords), before) == std::end(stopWords)) continue;
            // After a determiner the word is a noun of prose ("the talk at FOSDEM").
            if (before == "the" || before == "an" || before == "this" || before == "that") continue;
        }
        // In a text that shouts, or writes its names so, the word is one of them ("at
        // MIDNIGHT, SHE SAID").
        bool shouts = false;
        for (std::size_t k = 0, run = 0; k <= written.size() && !shouts; ++k) {
            if (k < written.size() && capital(written[k])) {
                ++run;
                continue;
            }
            shouts = run >= 4 && k != hostEnd;
            run = 0;
        }
        if (shouts) continue;
        for (std::size_t k = host; k < hostEnd; ++k) written[k] = static_cast<char>(written[k] | 0x20);
        written.replace(at, 4, "@");
    }
    return written;
}

std::optional<std::string> parse_web_address(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string_view opening = trimmed.substr(0, std::min<std::size_t>(4, trimmed.size()));
    if (!(equalsIgnoringAsciiCase(opening, "http") || equalsIgnoringAsciiCase(opening, "h t ") ||
          equalsIgnoringAsciiCase(opening.substr(0, 3), "ftp") || equalsIgnoringAsciiCase(opening, "file") ||
          equalsIgnoringAsciiCase(opening.substr(0, 3), "www") || equalsIgnoringAsciiCase(opening, "w w "))) {
        return std::nullopt;
    }
    const std::vector<Pretoken> words = pretokenize(trimmed);
    if (webPrefixLength(words, 0) == 0) return std::nullopt;
    return parse_whole_address(span);
}

}  // namespace verbalith::itn::en::electronic
