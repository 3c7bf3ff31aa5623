#include "verbalith/tn/en/electronic.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace verbalith::tn::en::electronic {

const std::unordered_set<std::string_view>& PROTOCOL_UPPER() {
    static const std::unordered_set<std::string_view> set = {"http", "https", "www", "ftp"};
    return set;
}

const std::unordered_set<std::string_view>& GTLD() {
    static const std::unordered_set<std::string_view> set = {"com", "org", "net", "edu", "gov",
                                                             "mil", "int", "info", "biz", "io"};
    return set;
}

const std::unordered_set<std::string_view>& CCTLD() {
    static const std::unordered_set<std::string_view> set = {
        "de", "fr", "it", "sm", "uk", "us", "ca", "au", "jp", "cn", "ru", "es", "nl", "se", "no", "fi", "dk", "pl",
        "br", "in", "mx", "kr", "ch", "at", "be", "pt", "gr", "ie", "cz", "hu", "ro", "tr", "za", "nz", "sg", "hk"};
    return set;
}

const std::unordered_set<std::string_view>& BRAND() {
    static const std::unordered_set<std::string_view> set = {"zidedo", "dode", "daz", "duv", "dodozuv"};
    return set;
}

const std::unordered_set<std::string_view>& EXT_UPPER() {
    static const std::unordered_set<std::string_view> set = {"html", "htm", "xml", "css", "json", "php", "asp", "sql"};
    return set;
}

const std::unordered_set<std::string_view>& WORDS() {
    static const std::unordered_set<std::string_view> set = {
        "drive", "sim",   "early", "access",     "program",  "duv", "developer", "dodozuv",
        "dode",  "cv",    "enterprise", "services", "zidedo", "daz", "pro",       "help"};
    return set;
}

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// Cuts a lower-case word into WORDS members, longest first at each position.
std::optional<std::vector<std::string>> splitIntoWords(const std::string& lower) {
    std::vector<std::string> pieces;
    std::size_t position = 0;
    while (position < lower.size()) {
        std::size_t length = lower.size() - position;
        for (; length >= 1; --length) {
            if (WORDS().count(std::string_view(lower).substr(position, length))) break;
        }
        if (length == 0) return std::nullopt;
        pieces.push_back(lower.substr(position, length));
        position += length;
    }
    return pieces;
}

std::string case_word(std::string_view word, bool explicitAddress, bool isLast) {
    const std::string lower = asciiLowercase(word);
    if (explicitAddress && !isLast) {
        if (const auto pieces = splitIntoWords(lower); pieces && pieces->size() >= 2) {
            std::vector<std::string> spoken;
            for (const std::string& piece : *pieces) spoken.push_back(BRAND().count(piece) ? asciiUpper(piece) : piece);
            return join(spoken, " ");
        }
    }
    if (lower == "jpg") return "jpeg";
    if (PROTOCOL_UPPER().count(lower)) return asciiUpper(lower);
    if (explicitAddress && BRAND().count(lower)) return asciiUpper(lower);
    if (CCTLD().count(lower)) return explicitAddress || isLast ? asciiUpper(lower) : lower;
    if (!isLast) return lower;
    if (GTLD().count(lower)) return lower;
    return explicitAddress ? asciiUpper(lower) : lower;
}

std::optional<std::string> symbolWord(char c) {
    switch (c) {
        case '&': return "ampersand";
        case '+': return "plus";
        case '-': return "dash";
        case '_': return "underscore";
        case '~': return "tilde";
        default: return std::nullopt;
    }
}

// A path's letter case is its own ("/wiki/Main_Page"), and so is that of a name found
// in prose without an address's mark ("OpenOffice.org", "SFDocuments.Form"): a word
// with a capital in it is said as written. Only an explicit address's host is folded.
std::string written_case_word(std::string_view word, bool explicitAddress, bool isLast) {
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z') return std::string(word);
    }
    return case_word(word, explicitAddress, isLast);
}

std::optional<std::string> render_label(std::string_view label, bool explicitAddress, bool isLast, bool inPath = false) {
    if (label.empty()) return std::string();
    bool lettersOnly = true;
    for (const char c : label) lettersOnly = lettersOnly && isLetter(c);
    const bool asWritten = inPath || !explicitAddress;
    if (lettersOnly) return asWritten ? written_case_word(label, explicitAddress, isLast) : case_word(label, explicitAddress, isLast);
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < label.size();) {
        if (isLetter(label[i])) {
            std::size_t end = i;
            while (end < label.size() && isLetter(label[end])) ++end;
            const std::string_view run = label.substr(i, end - i);
            pieces.push_back(asWritten ? written_case_word(run, explicitAddress, false) : case_word(run, explicitAddress, false));
            i = end;
        } else if (isAsciiDigit(label[i])) {
            pieces.push_back(spell_digits(label.substr(i, 1)));
            ++i;
        } else if (const std::optional<std::string> word = symbolWord(label[i])) {
            pieces.push_back(*word);
            ++i;
        } else {
            return std::nullopt;  // no word for it: the address is not read with a gap
        }
    }
    return join(pieces, " ");
}

// `pathBegin`: where the path starts in the text, after the host.
std::optional<std::string> render_remainder(std::string_view text, bool explicitAddress, std::size_t pathBegin) {
    std::vector<std::string> parts;
    std::string buffer;
    std::size_t position = 0;
    const auto close = [&]() -> bool {
        if (buffer.empty()) return true;
        const std::optional<std::string> label = render_label(buffer, explicitAddress, false, position > pathBegin);
        if (!label) return false;
        parts.push_back(*label);
        buffer.clear();
        return true;
    };
    for (; position < text.size(); ++position) {
        const char c = text[position];
        const char* word = c == '.' ? "dot" : c == '/' ? "slash" : c == ':' ? "colon" : nullptr;
        if (word == nullptr) {
            buffer.push_back(c);
            continue;
        }
        if (!close()) return std::nullopt;
        parts.emplace_back(word);
    }
    if (!close()) return std::nullopt;
    if (parts.size() >= 2 && parts[parts.size() - 2] == "dot") {
        const std::string lower = asciiLowercase(parts.back());
        if (EXT_UPPER().count(lower)) parts.back() = asciiUpper(lower);
    }
    return join(parts, " ");
}

std::optional<std::string> render_domain_path(std::string_view text, bool explicitAddress) {
    const std::size_t slash = text.find('/');
    const std::string_view host = text.substr(0, slash);
    const std::vector<std::string_view> labels = splitAt(host, '.');
    std::vector<std::string> spoken;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::optional<std::string> label = render_label(labels[i], explicitAddress, i + 1 == labels.size());
        if (!label) return std::nullopt;
        spoken.push_back(*label);
    }
    std::string out = join(spoken, " dot ");
    if (slash == std::string_view::npos) return out;
    const std::optional<std::string> path = render_remainder(text.substr(slash + 1), explicitAddress, 0);
    if (!path) return std::nullopt;
    return out + " slash " + *path;
}

bool is_bare_domain(std::string_view text) {
    const std::vector<std::string_view> labels = splitAt(text.substr(0, text.find('/')), '.');
    if (labels.size() < 2) return false;
    for (const std::string_view label : labels) {
        if (label.empty()) return false;
    }
    const std::string_view last = labels.back();
    if (last.size() < 2 || last.size() > 4) return false;
    for (const char c : last) {
        if (!isLetter(c)) return false;
    }
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        for (const char c : labels[i]) {
            if (isLetter(c)) return true;
        }
    }
    return false;
}

std::optional<std::string> parse_email(std::string_view span) {
    const std::size_t at = span.find('@');
    const std::string_view local = span.substr(0, at), domain = span.substr(at + 1);
    if (local.empty() || domain.empty() || domain.find('@') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> pieces;
    for (const std::string_view piece : splitAt(local, '.')) {
        const std::optional<std::string> label = render_label(piece, true, false);
        if (!label) return std::nullopt;
        pieces.push_back(*label);
    }
    const std::optional<std::string> host = render_domain_path(domain, true);
    if (!host) return std::nullopt;
    return join(pieces, " dot ") + " at " + *host;
}

std::optional<std::string> parse_slash_words(std::string_view span) {
    if (span.find('/') == std::string_view::npos || span.find('.') != std::string_view::npos ||
        span.find('@') != std::string_view::npos || equalsIgnoringAsciiCase(span, "and/or")) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    for (const std::string_view piece : splitAt(span, '/')) {
        const std::string_view word = trim(piece);
        if (word.empty()) return std::nullopt;
        for (const char c : word) {
            if (!isLetter(c)) return std::nullopt;
        }
        words.push_back(asciiLowercase(word));
    }
    if (words.size() < 2) return std::nullopt;
    // A blank on one side of a slash only opens a path ("The /srv", "see /etc"): words a
    // slash stands between have it glued on both sides or spaced on both ("yes/no", "yes / no").
    for (std::size_t mark = span.find('/'); mark != std::string_view::npos; mark = span.find('/', mark + 1)) {
        const bool spaceBefore = mark > 0 && span[mark - 1] == ' ';
        const bool spaceAfter = mark + 1 < span.size() && span[mark + 1] == ' ';
        if (spaceBefore != spaceAfter) return std::nullopt;
    }
    if (words.size() == 2 && span.find(' ') == std::string_view::npos) {
        if (std::optional<std::string> rate = rate_words(span)) return rate;
    }
    return join(words, " slash ");
}

std::optional<std::string> parse_ipv4(std::string_view span) {
    const std::vector<std::string_view> parts = splitAt(span, '.');
    if (parts.size() != 4) return std::nullopt;
    std::vector<std::string> spoken;
    for (const std::string_view part : parts) {
        if (part.empty() || part.size() > 3 || !isAsciiDigits(part)) return std::nullopt;
        spoken.push_back(spell_digits(part));
    }
    return join(spoken, " dot ");
}

}  // namespace

std::optional<std::string> rate_words(std::string_view word) {
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == word.size()) return std::nullopt;
    if (!std::all_of(word.begin(), word.begin() + slash, isLetter) || !std::all_of(word.begin() + slash + 1, word.end(), isLetter)) {
        return std::nullopt;
    }
    const std::string count = asciiLowercase(word.substr(0, slash)), unit = asciiLowercase(word.substr(slash + 1));
    // A count over a span of time is a rate ("meters/second", "pages/minute"): said
    // "per", as the way back writes the unit's "second" as no ordinal.
    static constexpr std::string_view timeUnits[] = {"second", "minute", "hour", "day", "week", "month", "year"};
    const bool plural = count.size() > 3 && count.ends_with('s') && !count.ends_with("ss") && !count.ends_with("us") &&
                        !count.ends_with("is");
    if (!plural || std::find(std::begin(timeUnits), std::end(timeUnits), unit) == std::end(timeUnits)) return std::nullopt;
    return count + " per " + unit;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view s = trim(span);
    if (s.empty()) return std::nullopt;
    const char first = s.front(), last = s.back();
    if (!(isLetter(first) || isAsciiDigit(first)) || !(isLetter(last) || isAsciiDigit(last) || last == '/')) return std::nullopt;
    if (std::optional<std::string> words = parse_slash_words(s)) return words;
    bool whiteSpace = false;
    forEachCharacter(s, [&](std::size_t, std::size_t, char32_t c) { whiteSpace = whiteSpace || isWhiteSpace(c); });
    if (whiteSpace) return std::nullopt;
    if (std::optional<std::string> address = parse_ipv4(s)) return address;
    if (s.find('@') != std::string_view::npos) return parse_email(s);
    const std::string lower = asciiLowercase(s);
    for (const std::string_view scheme : {"https", "http", "ftp", "file"}) {
        if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0 && lower[scheme.size()] == ':') {
            const std::string_view remainder = s.substr(scheme.size());
            const std::size_t host = remainder.starts_with("://") ? 3 : 0;
            const std::optional<std::string> rest = render_remainder(remainder, true, std::min(remainder.find('/', host), remainder.size()));
            if (!rest) return std::nullopt;
            return (scheme == "file" ? std::string("file") : asciiUpper(scheme)) + " " + *rest;
        }
    }
    if (lower.compare(0, 4, "www.") == 0) return render_remainder(s, true, std::min(s.find('/'), s.size()));
    if (is_bare_domain(s)) return render_domain_path(s, false);
    return std::nullopt;
}

}  // namespace verbalith::tn::en::electronic
