#include "verbalith/itn/shared/address_window.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn {

namespace {

bool isListed(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

enum class Kind { symbol, at, letter, digit, plain };

struct Token {
    Kind kind;
    std::string_view first;  // the first word it was spelled with
};

std::vector<Token> tokensOf(const std::vector<std::string_view>& list, const AddressWords& words) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < list.size();) {
        std::size_t taken = 0;
        for (const SpelledGroup& group : words.groups) {
            if ((taken = spelled_group_length(group, list, i))) {
                const bool letter = group.written.size() == 1 && group.written[0] >= 'a' && group.written[0] <= 'z';
                tokens.push_back({letter ? Kind::letter : Kind::symbol, list[i]});
                break;
            }
        }
        if (taken > 0) {
            i += taken;
            continue;
        }
        const std::string_view w = list[i++];
        // An "@" word right after a mark is a word of the address: "punkt at" is Austria's ending.
        const bool afterMark = !tokens.empty() && tokens.back().kind == Kind::symbol;
        // Nor is one before a spelled scheme, which opens a web address: "available at h t t p s ...".
        const bool beforeScheme = i + 3 < list.size() && list[i] == "h" && list[i + 1] == "t" && list[i + 2] == "t" && list[i + 3] == "p";
        const Kind kind = isListed(words.ats, w) ? (afterMark || beforeScheme ? Kind::plain : Kind::at)
                          : isListed(words.symbols, w) ? Kind::symbol
                          : words.isLetter(w)      ? Kind::letter
                          : words.isDigit(w)       ? Kind::digit
                                                   : Kind::plain;
        tokens.push_back({kind, w});
    }
    return tokens;
}

bool isMark(Kind kind) {
    return kind == Kind::symbol || kind == Kind::at;
}

constexpr std::string_view webSchemes[] = {"https", "http", "ftp", "file"};

}  // namespace

bool is_lone_letter(std::string_view word) {
    return word.size() == 1 && ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'));
}

std::size_t spelled_group_length(const SpelledGroup& group, std::span<const std::string_view> words, std::size_t at) {
    // Asked of every word of a window for every group: most words open with another letter.
    if (at >= words.size() || words[at].empty() || group.words.empty() || words[at][0] != group.words[0]) return 0;
    std::size_t length = 0;
    bool matched = true;
    forEachWord(group.words, [&](std::string_view word) {
        if (!matched) return;
        matched = at + length < words.size() && words[at + length] == word;
        ++length;
    });
    return matched ? length : 0;
}

namespace {

// Whether some word of the window is a spoken mark: most windows of a sentence hold
// none, and need not be lower-cased and cut into tokens.
bool saysAMark(std::string_view window, const AddressWords& words) {
    // The lengths and first bytes (ASCII case folded) of the marks: an ASCII word equal to one
    // has both, and most words are passed over without a comparison.
    const auto folded = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    std::uint64_t lengths = 0;
    bool longMark = false;
    std::array<std::uint64_t, 4> firsts{};
    for (const std::string_view symbol : words.symbols) {
        if (symbol.empty()) continue;
        if (symbol.size() < 64) lengths |= std::uint64_t{1} << symbol.size();
        else longMark = true;
        firsts[folded(symbol[0]) >> 6] |= std::uint64_t{1} << (folded(symbol[0]) & 63);
    }
    bool found = false;
    forEachWord(window, [&](std::string_view word) {
        if (found) return;
        const bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && ((word.size() >= 64 ? !longMark : !(lengths >> word.size() & 1)) ||
                      !(firsts[folded(word[0]) >> 6] >> (folded(word[0]) & 63) & 1)))
            return;
        const std::string lowered = ascii ? std::string() : lowercase(word);
        for (const std::string_view symbol : words.symbols) {
            found = found || (ascii ? equalsIgnoringAsciiCase(word, symbol) : lowered == symbol);
        }
    });
    return found;
}

}  // namespace

namespace {

// "rahn AT kde.org": an "@" in capitals before a host written with its dots is an
// address written out so that no robot reads it; a spoken one says its dots.
bool writesAddressOut(std::string_view window) {
    if (window.find("AT ") == std::string_view::npos) return false;
    bool before = false, found = false;
    forEachWord(window, [&](std::string_view word) {
        if (before) {
            const std::size_t dot = word.find('.');
            found = found || (dot != std::string_view::npos && dot > 0 && dot + 1 < word.size() && word[dot + 1] != '.');
        }
        before = word == "AT";
    });
    return found;
}

// Whether the last label of an address opens with a common ending and runs on past it
// ("comjean", "dejohn").
bool opensWithCommonEnding(std::string_view address, std::span<const std::string_view> countryEndings) {
    static constexpr std::string_view commonEndings[] = {"com", "org", "net", "edu", "gov", "info"};
    const std::size_t cut = address.find_last_of(".@");
    const std::string_view label = address.substr(cut == std::string_view::npos ? 0 : cut + 1);
    const auto opens = [label](std::string_view ending) { return label.size() > ending.size() && label.starts_with(ending); };
    return std::any_of(std::begin(commonEndings), std::end(commonEndings), opens) ||
           std::any_of(countryEndings.begin(), countryEndings.end(), opens);
}

}  // namespace

std::optional<std::string> lone_address(std::string_view window, const AddressWords& words,
                                        std::optional<std::string> (*parse)(std::string_view span)) {
    if (!saysAMark(window, words) || writesAddressOut(window)) return std::nullopt;
    const std::string lowered = lowercase(window);
    std::vector<std::string_view> list = splitWords(lowered);
    const std::vector<Token> tokens = tokensOf(list, words);
    if (tokens.empty() || isMark(tokens.front().kind)) return std::nullopt;
    if (isMark(tokens.back().kind)) {
        const auto slash = [&words](const Token& t) { return t.kind == Kind::symbol && isListed(words.slashes, t.first); };
        // Its closing slashes may be two ("…/bugs//"), after a part of the path.
        std::size_t closing = tokens.size();
        while (closing > 0 && slash(tokens[closing - 1]) && tokens.size() - closing < 2) --closing;
        const bool closesPath = closing > 1 && closing < tokens.size() && !isMark(tokens[closing - 1].kind) &&
                                std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(closing), slash);
        if (!closesPath) return std::nullopt;
    }
    if (std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::at; }) > 1) {
        return std::nullopt;
    }
    // A letter that is also a word opens the window before a word: it is the sentence's ("a").
    if (tokens.size() > 1 && tokens[0].kind == Kind::letter && isListed(words.letterWords, tokens[0].first) &&
        tokens[1].kind == Kind::plain) {
        return std::nullopt;
    }
    // Unless it is a letter before more lone letters: "a b c arroba ..." is "abc@...", but
    // "a doble ve ele arroba" is the preposition before "wl@", and so is the first of two
    // ("escriba a a n a punto ..." is written to "ana.").
    if (isListed(words.neverClosing, list.back())) return std::nullopt;
    if (isListed(words.neverOpening, list.front()) &&
        !(is_lone_letter(list.front()) && list.size() > 1 && is_lone_letter(list[1]) && list[1] != list.front())) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Kind next = tokens[i + 1].kind;
        const bool companyBeforeMark = next == Kind::plain && i + 2 < tokens.size() && isMark(tokens[i + 2].kind) &&
                                       isListed(words.companyWords, tokens[i + 1].first);
        if (tokens[i].kind == Kind::plain && !isMark(next) && next != Kind::digit && !companyBeforeMark) return std::nullopt;
    }
    // Letters spelled after the last mark and then a word: the word is the sentence's
    // ("punto e s hoy").
    std::size_t lastMark = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (isMark(tokens[i].kind)) lastMark = i;
    }
    for (std::size_t i = lastMark + 1; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::letter && tokens[i + 1].kind == Kind::plain) return std::nullopt;
    }
    std::optional<std::string> address = parse(window);
    if (!address || address->find(' ') != std::string::npos) return std::nullopt;
    // "point o r g deux mille douze": the number is the sentence's ("gnome.org 2012").
    if (digits_after_host_ending(*address) != std::string::npos) return std::nullopt;
    // A scheme opens its address: "a h t t p s dos puntos ..." is the sentence's "a"
    // before "https://...".
    if (const std::size_t scheme = address->find("://"); scheme != std::string::npos) {
        const std::string_view before = std::string_view(*address).substr(0, scheme);
        for (const std::string_view name : webSchemes) {
            if (before.size() > name.size() && before.ends_with(name)) return std::nullopt;
        }
    }
    const auto at = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::at; });
    // An e-mail address's ending spelled letter by letter ("punkt c a", "punkt i n t e r
    // n", "at l o c a l h o s t") is no sentence's word, whatever it names, when the whole
    // address is spelled ("found at h t t p s ..." is English). Letters that run on past
    // a common ending are the next address's ("c o m j e a n at"). Two letters are an
    // ending after a dot, not a host after "@" ("more at h t t p s ...").
    const bool spelledEnding = at != tokens.end() && isMark(tokens[lastMark].kind) && tokens.size() - lastMark >= 3 &&
                               std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(lastMark) + 1, tokens.end(),
                                           [](const Token& t) { return t.kind == Kind::letter; }) &&
                               ((tokens.size() - lastMark == 3 && tokens[lastMark].kind != Kind::at) ||
                                (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::plain; }) &&
                                 !opensWithCommonEnding(*address, words.countryEndings)));
    const bool checked = !spelledEnding && (at == tokens.end() || isListed(words.atsAlsoWords, at->first));
    if (!words.countryEndings.empty() && checked && !has_address_parts(*address, words.countryEndings)) return std::nullopt;
    return address;
}

std::size_t digits_after_host_ending(std::string_view address) {
    const std::size_t dot = address.rfind('.');
    if (dot == std::string_view::npos || address.find('/') != std::string_view::npos) return std::string_view::npos;
    bool letters = false;
    for (std::size_t p = dot + 1; p < address.size(); ++p) {
        const char c = address[p];
        if (c >= '0' && c <= '9') {
            if (letters) return p;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            letters = true;
        } else {
            break;
        }
    }
    return std::string_view::npos;
}

bool has_address_parts(std::string_view address, std::span<const std::string_view> countryEndings) {
    static constexpr std::string_view genericEndings[] = {"com", "org", "net", "edu", "gov", "int",  "info", "biz",
                                                          "io",  "eu",  "app", "dev", "tv",  "name", "pro", "online",
                                                          "shop", "berlin", "wien", "paris", "cat", "eus"};
    const std::string_view whole = address;
    const std::size_t scheme = address.find("://");
    if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
    const std::size_t at = address.find('@');
    if (at == 0) return false;
    std::string_view host = at == std::string_view::npos ? address : address.substr(at + 1);
    const std::size_t path = host.find('/');
    host = host.substr(0, path);
    // A port after the host ("example.org:8443") is no part of its name.
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        host = host.substr(0, colon);
    }
    const std::size_t lastDot = host.rfind('.');
    if (lastDot == std::string_view::npos) {
        // A host of one label ("localhost", "intranet") is a web address's own only after its
        // scheme and before its path or port: "http:// o https://" names no host "o".
        const std::string label = lowercase(host);
        const bool named = std::any_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                           std::all_of(label.begin(), label.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                           });
        return named && scheme != std::string_view::npos && isListed(webSchemes, lowercase(whole.substr(0, scheme))) &&
               at == std::string_view::npos && (path != std::string_view::npos || colon != std::string_view::npos);
    }
    bool digits = true;
    std::size_t labelBegin = 0;
    for (std::size_t k = 0; k <= host.size(); ++k) {
        if (k < host.size() && host[k] != '.') {
            digits = digits && host[k] >= '0' && host[k] <= '9';
            continue;
        }
        if (k == labelBegin) return false;  // an empty label
        labelBegin = k + 1;
    }
    if (digits) return at == std::string_view::npos;
    const std::string ending = lowercase(host.substr(lastDot + 1));
    if (isListed(genericEndings, ending) || isListed(countryEndings, ending)) return true;
    // After a web scheme the host is a host whatever its ending ("https://identi.ca",
    // "http://local.server"): no sentence word says the scheme.
    return scheme != std::string_view::npos && at == std::string_view::npos && ending.size() >= 2 &&
           isListed(webSchemes, lowercase(whole.substr(0, scheme))) &&
           std::all_of(ending.begin(), ending.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

namespace {

// Words of the longest address tried: a stretch of spelled letters longer than that is
// read window by window.
constexpr std::size_t longestAddress = 64;

}  // namespace

void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const AddressWords& words,
                         std::optional<std::string> (*parseWhole)(std::string_view span), std::size_t windowLength) {
    // An address longer than a window spells most of its words letter by letter; a
    // sentence with few lone letters holds none.
    const std::size_t letters = static_cast<std::size_t>(std::count_if(
        pretokens.begin(), pretokens.end(), [](const Pretoken& p) { return is_lone_letter(p.text); }));
    if (letters < windowLength / 2) return;
    const auto spells = [&](std::size_t k) {
        const std::string w = lowercase(pretokens[k].text);
        if (isListed(words.symbols, w) || words.isLetter(w) || words.isDigit(w)) return true;
        return std::any_of(words.groups.begin(), words.groups.end(), [&w](const SpelledGroup& group) {
            bool found = false;
            forEachWord(group.words, [&](std::string_view part) { found = found || part == w; });
            return found;
        });
    };
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t begin = 0; begin < pretokens.size(); ++begin) {
        if (!spells(begin)) continue;
        std::size_t end = begin + 1;
        while (end < pretokens.size() && !pretokens[end].prefix.empty() && spells(end)) ++end;
        const std::size_t stretchEnd = end;
        // The first word may be the sentence's ("Escriba a a n a punto …"): one later start.
        for (std::size_t first = begin; first < std::min(begin + 2, stretchEnd); ++first) {
            bool claimed = false;
            for (std::size_t last = std::min(stretchEnd, first + longestAddress); last > first + windowLength; --last) {
                std::string text = pretokens[first].text;
                for (std::size_t k = first + 1; k < last; ++k) text += " " + pretokens[k].text;
                if (parseWhole(text)) {
                    found.emplace_back(first, last);
                    claimed = true;
                    break;
                }
            }
            if (claimed) break;
        }
        begin = stretchEnd - 1;
    }
    for (const auto& [begin, end] : found) claim_run(runs, begin, end);
}

}  // namespace verbalith::itn
