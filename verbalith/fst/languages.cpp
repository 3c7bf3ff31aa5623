#include "verbalith/fst/languages.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/closing_abbreviations.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/fst/driver.hpp"
#include "verbalith/tn/de/electronic.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/one_before_noun.hpp"
#include "verbalith/tn/de/sentence_context.hpp"
#include "verbalith/tn/es/sentence_context.hpp"
#include "verbalith/tn/en/electronic.hpp"
#include "verbalith/tn/en/math.hpp"
#include "verbalith/tn/en/range.hpp"
#include "verbalith/tn/en/scientific.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/en/serial.hpp"
#include "verbalith/tn/en/telephone.hpp"
#include "verbalith/tn/en/word.hpp"
#include "verbalith/tn/es/agreement.hpp"
#include "verbalith/tn/es/date.hpp"
#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"
#include "verbalith/tn/es/electronic.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/es/whitelist.hpp"
#include "verbalith/tn/fr/electronic.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/fr/sentence_context.hpp"
#include "verbalith/tn/fr/whitelist.hpp"
#include "verbalith/tn/de/whitelist.hpp"
#include "verbalith/tn/de/date.hpp"
#include "verbalith/tn/fr/date.hpp"
#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/language_chains.hpp"
#include "verbalith/core/default_max_span.hpp"
#include "verbalith/tn/hi/separated_numbers.hpp"
#include "verbalith/tn/hi/telephone.hpp"
#include "verbalith/core/format_field.hpp"
#include "verbalith/tn/shared/message_placeable.hpp"
#include "verbalith/tn/shared/music_note.hpp"
#include "verbalith/tn/shared/numbered_placeholder.hpp"
#include "verbalith/tn/shared/telephone_groups.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::fst {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a full stop after `text` ends a sentence for cutting: after a word of small
// letters, not after a title, an initial or an abbreviation with stops of its own
// ("Mrs.", "J.", "a.m."), which would otherwise end its piece as a sentence.
bool endsSentence(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && !isBlank(text[start - 1])) --start;
    const std::string_view word = text.substr(start);
    if (word.size() < 2) return false;
    for (const char c : word) {
        if (c == '.' || (c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// The end of the piece that starts at `begin`.
std::size_t pieceEnd(std::string_view text, std::size_t begin) {
    const std::size_t limit = begin + longestGrammarPiece;
    if (limit >= text.size()) return text.size();
    std::size_t blank = std::string_view::npos;
    for (std::size_t at = limit; at > begin + longestGrammarPiece / 2; --at) {
        if (!isBlank(text[at])) continue;
        if (blank == std::string_view::npos) blank = at;
        const char before = text[at - 1];
        if (before == '!' || before == '?' || (before == '.' && endsSentence(text.substr(begin, at - 1 - begin)))) return at;
    }
    if (blank != std::string_view::npos) return blank;
    // One long word (or few blanks): cut before a UTF-8 lead byte.
    std::size_t at = limit;
    while (at > begin + 1 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::vector<std::string_view> grammar_pieces(std::string_view text) {
    if (text.size() <= longestGrammarPiece) return {text};
    std::vector<std::string_view> pieces;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = pieceEnd(text, begin);
        pieces.push_back(text.substr(begin, end - begin));
        begin = end;
        while (begin < text.size() && isBlank(text[begin])) ++begin;
    }
    return pieces;
}

std::string normalize_with(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize,
                           const EmbeddedGrammar* post, std::string_view text, std::string_view separator,
                           bool fullStopEndsSentence, DigitSpeller spellDigits, driver::TokenSpeaker speak,
                           bool typographicQuotes) {
    const Grammar* tagging = classify.get();
    const Grammar* speaking = verbalize.get();
    const Grammar* finishing = post ? post->get() : nullptr;
    if (!tagging || !speaking || (post && !finishing)) return std::string(text);
    std::string out;
    for (const std::string_view piece : grammar_pieces(text)) {
        constexpr std::size_t longestNumber = 18;
        const bool digitRun = spellDigits && piece.size() > longestNumber &&
                              piece.find_first_not_of("0123456789") == std::string_view::npos;
        const std::string spoken = digitRun ? spellDigits(piece)
                                            : driver::normalize(*tagging, *speaking, finishing, piece, separator, fullStopEndsSentence, speak, typographicQuotes);
        if (spoken.empty()) continue;
        if (!out.empty()) out += separator;
        // Joined without a separator (Japanese, Chinese), two Latin words keep the blank the cut
        // between them took.
        const auto latin = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (separator.empty() && !out.empty() && piece.data() > text.data() && isBlank(piece.data()[-1]) &&
            latin(out.back()) && latin(spoken.front()))
            out += ' ';
        out += spoken;
    }
    return out;
}

namespace {

bool isAddressBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool closesAddressWord(char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == ')';
}

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A standard named with its part after a dot ("POSIX.1-2008", "POSIX.1b"): the sentence
// route keeps it as written, the grammars read its part and year into one number.
bool isDottedStandard(std::string_view word) {
    return word.size() > 6 && word[0] == 'P' && word.starts_with("POSIX.") && word[6] >= '0' && word[6] <= '9';
}

// "192.168.0.0/16": a block of numeric addresses, its prefix's length after the slash.
bool isAddressBlock(std::string_view word) {
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos || slash + 1 == word.size() || word.size() - slash > 3) return false;
    std::size_t groups = 0, digits = 0;
    for (std::size_t i = 0; i < slash; ++i) {
        if (word[i] == '.') {
            if (digits == 0) return false;
            ++groups;
            digits = 0;
        } else if (isAsciiDigit(word[i]) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    if (groups != 3 || digits == 0) return false;
    const std::string_view length = word.substr(slash + 1);
    return std::all_of(length.begin(), length.end(), [](char c) { return isAsciiDigit(c); });
}

// "drwxr-xr-x", "-rw-r--r--": a file's type and modes as a listing writes them.
bool isFileMode(std::string_view word) {
    if (word.size() != 10 || std::string_view("-dlcbps").find(word[0]) == std::string_view::npos) return false;
    for (std::size_t i = 1; i < 10; ++i) {
        const char c = word[i];
        const std::size_t at = (i - 1) % 3;
        const bool fits = c == '-' || (at == 0 && c == 'r') || (at == 1 && c == 'w') ||
                          (at == 2 && (c == 'x' || c == 's' || c == 'S' || c == 't' || c == 'T'));
        if (!fits) return false;
    }
    return true;
}

// "v2.6.10", "GIMP-2.10", "libfoo2-1.2.3-rc1": a name with a version glued on, after a
// hyphen or straight after the name's letters; where the version starts, or nothing. The
// grammars read such a version as a date or a subtraction.
std::optional<std::size_t> namedVersionStart(std::string_view word) {
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::size_t at = 0;
    while (at < word.size() && (alpha(word[at]) || isAsciiDigit(word[at]) || word[at] == '+' || word[at] == '_')) ++at;
    if (at == word.size()) return std::nullopt;
    if (word[at] == '-') {
        ++at;
    } else {
        // Glued without a hyphen, the version starts after the name's letters.
        while (at > 0 && isAsciiDigit(word[at - 1])) --at;
        if (at == 0 || !alpha(word[at - 1])) return std::nullopt;
    }
    const std::size_t start = at;
    std::size_t points = 0, digits = 0;
    for (; at < word.size() && word[at] != '-'; ++at) {
        if (word[at] == '.') {
            if (digits == 0) return std::nullopt;
            ++points;
            digits = 0;
        } else if (isAsciiDigit(word[at])) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    const bool rest = std::all_of(word.begin() + static_cast<std::ptrdiff_t>(at), word.end(),
                                  [&](char c) { return alpha(c) || isAsciiDigit(c) || c == '.' || c == '-'; });
    // After a hyphen two parts are a version too ("GIMP-2.10"); after a letter they may be a
    // decimal.
    if (points < (word[start - 1] == '-' ? 1u : 2u) || digits == 0 || !rest) return std::nullopt;
    return start;
}

// "#0.5", "#-1.25": a decimal after a hash, as a Scheme value is written in LilyPond. The
// sentence route keeps it as written; the grammars said it and it came back "#zero .5".
bool isHashDecimal(std::string_view word) {
    if (word.size() < 4 || word[0] != '#') return false;
    word.remove_prefix(word[1] == '-' ? 2 : 1);
    const std::size_t point = word.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == word.size()) return false;
    return std::all_of(word.begin(), word.end(), [](char c) { return isAsciiDigit(c) || c == '.'; }) &&
           word.find('.', point + 1) == std::string_view::npos;
}

// A comparison with a number ("13>22", ">0", ">=8") and a shell's redirection of a
// numbered stream ("2>/dev/null", "3>&1"), which the sentence route keeps whole.
bool comparesWithNumber(std::string_view word) {
    for (std::size_t at = word.find_first_of("<>"); at != std::string_view::npos; at = word.find_first_of("<>", at + 1)) {
        std::size_t after = at + 1;
        if (after < word.size() && word[after] == '=') ++after;
        if ((at > 0 && isAsciiDigit(word[at - 1])) || (after < word.size() && isAsciiDigit(word[after]))) return true;
    }
    return false;
}

// A file pattern by extension with digits ("*.mp3", "*.h264"), which the sentence route
// keeps whole; the grammars read the digits apart ("*.mp three").
bool isGlobWithDigits(std::string_view word) {
    if (word.size() < 3 || word[0] != '*' || word[1] != '.') return false;
    const std::string_view extension = word.substr(2);
    return std::all_of(extension.begin(), extension.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.'; }) &&
           extension.find_first_of("0123456789") != std::string_view::npos;
}

// Only words with the marks of an address go to the tagger: it also reads bare
// domains and slash pairs, which the grammars read as words. An "@" with no dot after
// it is a letter of a name ("CyBo@rd").
bool looksLikeAddress(std::string_view word) {
    const std::size_t at = word.find('@');
    // Every scheme and "www." opens with an "h" or a "w": most words need no more tests.
    const char first = word.empty() ? '\0' : static_cast<char>(word.front() | 0x20);
    const bool web = first == 'h' || first == 'w';
    return (at != std::string_view::npos && word.find('.', at) != std::string_view::npos) ||
           (web && (startsWithFolded(word, "http://") || startsWithFolded(word, "https://") || startsWithFolded(word, "www."))) ||
           (word.find_first_of(":,_+~#") != std::string_view::npos &&
            (joinsNamesByScope(word) || listsNamesWithDigits(word) || isIdentifierWithDigits(word) ||
             isMarkedPackageVersion(word) || numbersByHash(word))) ||
           (word.find('-') != std::string_view::npos && (tn::en::serial::is_package_name(word) || isFileMode(word))) ||
           (first == 'p' && isDottedStandard(word)) || (first == '-' && tn::en::serial::is_option(word)) ||
           (word.find('=') != std::string_view::npos && tn::en::serial::is_setting(word)) ||
           (first == '0' && tn::en::serial::is_hex_id_pair(word)) || (isAsciiDigit(first) && isAddressBlock(word)) ||
           (first >= 'a' && first <= 'z' && namedVersionStart(word)) || (first == '#' && isHashDecimal(word)) ||
           (first == '*' && isGlobWithDigits(word)) ||
           ((word.find('>') != std::string_view::npos || word.find('<') != std::string_view::npos) && comparesWithNumber(word));
}

}  // namespace

bool joinsNamesByScope(std::string_view word) {
    const std::size_t scope = word.find("::");
    if (scope == std::string_view::npos || scope == 0) return false;
    const auto c = static_cast<unsigned char>(word[scope - 1]);
    return std::isalnum(c) != 0;
}

bool isIdentifierWithDigits(std::string_view word) {
    if (!word.empty() && word.back() == '(') word.remove_suffix(1);
    if (word.empty() || std::isalpha(static_cast<unsigned char>(word.front())) == 0) return false;
    bool joined = false, digit = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == '_') {
            joined = joined || (i + 1 < word.size() && word[i + 1] != '_');
        } else if (std::isdigit(c) != 0) {
            digit = true;
        } else if (std::isalpha(c) == 0) {
            return false;
        }
    }
    return joined && digit;
}

bool numbersByHash(std::string_view word) {
    for (std::size_t at = word.find('#'); at != std::string_view::npos; at = word.find('#', at + 1)) {
        if (at > 0 && at + 1 < word.size() && std::isalnum(static_cast<unsigned char>(word[at - 1])) != 0 &&
            std::isdigit(static_cast<unsigned char>(word[at + 1])) != 0) {
            return true;
        }
    }
    return false;
}

bool isMarkedPackageVersion(std::string_view word) {
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word.front())) == 0) return false;
    if (word.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+~:-") != std::string_view::npos) {
        return false;
    }
    const std::size_t digits = word.find_first_not_of("0123456789");
    const bool epoch = digits != std::string_view::npos && word[digits] == ':';
    const std::size_t dot = word.find('.');
    return dot != std::string_view::npos && word.find('-', dot) != std::string_view::npos &&
           (epoch || word.find_first_of("+~") != std::string_view::npos);
}

bool listsNamesWithDigits(std::string_view word) {
    // Marks inside the list cut it into words of their own on the sentence route
    // ("bitmap_{from,to}_arr64"), which reads those.
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if(word.begin(), word.end(), alnum);
    const auto last = std::find_if(word.rbegin(), word.rend(), alnum).base();
    if (first >= last || std::find_if(first, last, [](char c) { return std::string_view("!'()?[]{}").find(c) != std::string_view::npos; }) != last) {
        return false;
    }
    bool comma = false, digit = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        digit = digit || std::isdigit(c) != 0;
        if (c == ',' && i > 0 && i + 1 < word.size() && std::isalnum(static_cast<unsigned char>(word[i - 1])) != 0 &&
            std::isalpha(static_cast<unsigned char>(word[i + 1])) != 0) {
            comma = true;
        }
    }
    return comma && digit;
}

bool isSpreadsheetFormula(std::string_view word) {
    if (!word.empty() && (word.front() == '"' || word.front() == '\'')) word.remove_prefix(1);
    if (word.size() < 2) return false;
    const auto c = static_cast<unsigned char>(word[1]);
    if (word.front() == '=') return std::isalnum(c) != 0 || c == '(' || c == '-' || c == '$';
    // A function's name in capitals (letters beyond ASCII too: "RÖMISCH"), its arguments
    // parted by ";" as German and French write them.
    const std::size_t open = word.find('(');
    if (open < 2 || open == std::string_view::npos || word.find(';', open) == std::string_view::npos) return false;
    if (std::isupper(static_cast<unsigned char>(word.front())) == 0) return false;
    return std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(open), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return std::isupper(u) != 0 || std::isdigit(u) != 0 || u == '.' || u == '_' || u >= 0x80;
    });
}

std::string read_around_addresses(std::string_view text, AddressReader address,
                                  const std::function<std::string(std::string_view)>& read,
                                  bool (*keep)(std::string_view word)) {
    std::string out;
    std::size_t pending = 0;  // start of the text not yet read
    auto readAround = [&](std::string_view part) {
        return part.find_first_not_of(" \t\n\r") == std::string_view::npos ? std::string() : read(part);
    };
    auto append = [&](std::string_view spoken, bool spaced) {
        if (spoken.empty()) return;
        if (spaced && !out.empty() && out.back() != ' ') out += ' ';
        out += spoken;
    };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isAddressBlank(text[at])) ++at;
        const std::size_t wordStart = at;
        while (at < text.size() && !isAddressBlank(text[at])) ++at;
        std::size_t begin = wordStart, end = at;
        if (begin < end && text[begin] == '(') ++begin;
        while (end > begin && closesAddressWord(text[end - 1])) --end;
        const std::string_view word = text.substr(begin, end - begin);
        if (word.empty()) continue;
        // A placeholder's digit with a group of three after it is an amount ("$1 000").
        const bool kept = keep && keep(word) &&
                          !(word.front() == '$' && at + 1 < text.size() && isAsciiDigit(text[at + 1]) && isAddressBlank(text[at]));
        if (!kept && !looksLikeAddress(word)) continue;
        const std::optional<std::string> spoken = kept ? std::optional<std::string>(word) : address(word);
        if (!spoken) continue;
        append(readAround(text.substr(pending, wordStart - pending)), true);
        append(text.substr(wordStart, begin - wordStart), true);
        append(*spoken, begin == wordStart);
        out += text.substr(end, at - end);
        pending = at;
    }
    if (pending == 0) return read(text);
    append(readAround(text.substr(pending)), true);
    return out;
}

// English, German, Spanish and French end their sentences with a full stop, also where
// an abbreviation closes one before the next.
namespace en {
namespace {
// A message id in angle brackets ("<9695@jpl-devvax.JPL.NASA.GOV>") stays as written, as
// the sentence route keeps it: the grammars would read the digits of its local part
// into the words before the "@".
std::optional<std::string> readAddress(std::string_view word) {
    if (word.size() > 2 && word.front() == '<' && word.back() == '>') return std::string(word);
    // A word that joins names by "::" (a package tag such as "x11::application", a
    // scope such as "gl3::init") or lists them with commas and no spaces
    // ("[amd64,i386]") is no prose either: the sentence route keeps it, the grammars
    // would read the digits inside its names.
    if (joinsNamesByScope(word) || listsNamesWithDigits(word)) return std::string(word);
    // A package version with an epoch or a "+" or "~" part ("1:2.3.4-1", "3.2.1+dfsg-2")
    // stays as written, as on the sentence route: the grammars read its groups as dates
    // and glued words that do not come back. So does a package's name ("python3-yaml").
    // So do a block of addresses, whose prefix's length the grammars said as a fraction's,
    // a listing's file modes, which they cut at the hyphens, a decimal after a hash, a
    // redirection ("2>/dev/null", said "two>/dev/null") and a file pattern ("*.mp3").
    if (isMarkedPackageVersion(word) || tn::en::serial::is_package_name(word) || isDottedStandard(word) || isAddressBlock(word) || isFileMode(word) || isHashDecimal(word) ||
        tn::en::serial::is_option(word) || tn::en::serial::is_setting(word) || tn::en::serial::is_hex_id_pair(word) ||
        comparesWithNumber(word) || isGlobWithDigits(word))
        return std::string(word);
    // A version glued to a name by a hyphen stays as written, as on the sentence route
    // ("GIMP-2.10.0"); straight after a letter it is said apart as a version ("v2.6.10" is
    // "v two point six point one zero"), not as the grammars' date.
    if (const std::optional<std::size_t> version = namedVersionStart(word)) {
        // With a part after a hyphen ("v2.6.10-rc1") it stays as written too.
        if (word[*version - 1] == '-' || word.find('-', *version) != std::string_view::npos) return std::string(word);
        const std::optional<std::string> said = tn::en::context::version_words(word.substr(*version));
        if (!said) return std::nullopt;
        return std::string(word.substr(0, *version)) + " " + *said;
    }
    // A number after a name and "#" ("Bug#25228") is read as the sentence route reads
    // the code, the "#" said: the grammars keep it glued to the first digit's word.
    if (numbersByHash(word)) return tn::en::serial::parse(word);
    // A name joined by underscores ("ext4_get_group_info()") is read as the sentence
    // route reads it, mark by mark: the grammars read its digits into the words
    // around them and keep the underscores.
    if (isIdentifierWithDigits(word)) {
        const bool call = word.back() == '(';
        std::optional<std::string> spoken = tn::en::word::parse(call ? word.substr(0, word.size() - 1) : word);
        if (spoken && call) *spoken += '(';
        return spoken;
    }
    return tn::en::electronic::parse(word);
}

// "1.148 0.000 0.035", "0.2 -0.9": decimals a blank apart are read one by one, as the
// sentence route reads them; the grammars take the row for one telephone number.
template <typename Read>
std::string readingRowsOfDecimalsApart(std::string_view text, Read read) {
    std::string out;
    std::size_t pending = 0;
    const auto add = [&](std::string spoken) {
        if (spoken.empty()) return;
        if (!out.empty() && out.back() != ' ') out += ' ';
        out += spoken;
    };
    for (std::size_t at = text.find('.'); at != std::string_view::npos;) {
        // Most points end a sentence or a name: only one between digits opens a decimal.
        if (at == 0 || at + 1 == text.size() || !isAsciiDigit(text[at - 1]) || !isAsciiDigit(text[at + 1])) {
            at = text.find('.', at + 1);
            continue;
        }
        std::size_t begin = at;
        while (begin > 0 && !isAddressBlank(text[begin - 1])) --begin;
        std::vector<std::string_view> row;
        std::size_t end = begin, rowEnd = begin;
        while (end < text.size()) {
            std::size_t wordEnd = end;
            while (wordEnd < text.size() && !isAddressBlank(text[wordEnd])) ++wordEnd;
            std::string_view decimal = text.substr(end, wordEnd - end);
            if (decimal.size() > 1 && decimal[0] == '-') decimal.remove_prefix(1);  // "0.2 -0.9"
            if (!tn::en::telephone::is_plain_decimal(decimal)) break;
            row.push_back(text.substr(end, wordEnd - end));
            end = wordEnd;
            rowEnd = wordEnd;
            std::size_t next = end;
            while (next < text.size() && isAddressBlank(text[next])) ++next;
            if (next == end || next == text.size() ||
                !(isAsciiDigit(text[next]) || (text[next] == '-' && next + 1 < text.size() && isAsciiDigit(text[next + 1]))))
                break;
            end = next;
        }
        if (row.size() < 2) {
            at = text.find('.', std::max(at, end) + 1);
            continue;
        }
        add(read(text.substr(pending, begin - pending)));
        for (const std::string_view decimal : row) add(read(decimal));
        pending = rowEnd;
        at = text.find('.', rowEnd);
    }
    if (pending == 0) return read(text);
    const std::string_view rest = text.substr(pending);
    if (rest.find_first_not_of(" \t\n\r") == std::string_view::npos) return out;
    std::string tail = read(rest);
    if (!tail.empty() && isAddressBlank(rest.front()) && !out.empty()) out += ' ';
    return out + tail;
}
// Where a power stands in the word around the caret at `caret`: the whole word but for
// brackets and quotes before and marks after ("x^2,", "[a^2", "(x^5", "“pica^2”"); a word
// of more ("b*a^2", "exp(-x^2") is none.
std::pair<std::size_t, std::size_t> powerAround(std::string_view text, std::size_t caret) {
    static constexpr std::string_view opening[] = {"(", "[", "{", "\"", "'", "\u201C", "\u2018"};
    static constexpr std::string_view closing[] = {".", ",", ";", ":", "!", "?", ")", "]", "}", "\"", "'", "\u201D", "\u2019"};
    static constexpr tn::WordMarks marks(opening, closing);
    const tn::MarkedWord word = tn::marked_word_at(text, caret, marks);
    return {word.coreBegin, word.coreEnd};
}

// A power ("x^2", "e^x"), a size ("1920×1080", "10 × 20 × 30 cm", "6.67×10⁻¹¹"), a rate
// ("meters/second"), a number in scientific notation ("1e-5") or two dates a dash joins
// ("Oct 1 - Dec 31") is read as the sentence route reads it, then the text by `read`:
// classes of the grammars for them would slow every word the grammars read, and only a
// caret, a times sign, a slash, a dash or a letter "e" after a digit opens one.
template <typename Read>
std::string readingAheadOfTheGrammars(std::string_view text, Read read) {
    constexpr std::string_view times = "\xC3\x97";
    // "1e-5", "6.02e23": a digit and the exponent's letter after it.
    const auto exponentAt = [&](std::size_t from) {
        for (std::size_t at = text.find_first_of("eE", from); at != std::string_view::npos; at = text.find_first_of("eE", at + 1)) {
            if (at > 0 && isAsciiDigit(text[at - 1])) return at;
        }
        return std::string_view::npos;
    };
    if (text.find_first_of("^/-") == std::string_view::npos && text.find(times) == std::string_view::npos &&
        exponentAt(0) == std::string_view::npos) {
        return read(text);
    }
    std::vector<tn::Rewrite> readings;
    // Each kind is found by its own sign: one found later may stand before one found earlier.
    const auto taken = [&](std::size_t begin, std::size_t end) {
        return std::any_of(readings.begin(), readings.end(), [&](const tn::Rewrite& r) { return begin < r.end && r.begin < end; });
    };
    // Where the word one space after a number ends, its unit, when no mark opens it; npos
    // when no space follows.
    const auto unitEndAfter = [&](std::size_t end) {
        if (end + 1 >= text.size() || text[end] != ' ') return std::string_view::npos;
        const auto [unitBegin, unitEnd] = powerAround(text, end + 1);
        return unitBegin == end + 1 ? unitEnd : std::string_view::npos;
    };
    for (std::size_t caret = text.find('^'); caret != std::string_view::npos; caret = text.find('^', caret + 1)) {
        const auto [begin, end] = powerAround(text, caret);
        if (taken(begin, end)) continue;
        if (std::optional<std::string> spoken = tn::en::math::parse(text.substr(begin, end - begin))) {
            readings.push_back({begin, end, std::move(*spoken)});
        }
    }
    // A number in scientific notation, said as the sentence route says it; the grammars
    // said its letter ("one e-five").
    for (std::size_t mark = exponentAt(0); mark != std::string_view::npos; mark = exponentAt(mark + 1)) {
        const auto [begin, end] = powerAround(text, mark);
        if (begin == end || !(isAsciiDigit(text[begin]) || text[begin] == '-') || taken(begin, end)) continue;
        // With its unit after it, as one ("5.97e24 kg": "... kilograms").
        if (const std::size_t unitEnd = unitEndAfter(end); unitEnd != std::string_view::npos && !taken(begin, unitEnd)) {
            if (std::optional<std::string> spoken = tn::en::scientific::parse(text.substr(begin, unitEnd - begin))) {
                readings.push_back({begin, unitEnd, std::move(*spoken)});
                continue;
            }
        }
        if (std::optional<std::string> spoken = tn::en::scientific::parse(text.substr(begin, end - begin))) {
            readings.push_back({begin, end, std::move(*spoken)});
        }
    }
    // "meters/second": a rate, said "per".
    for (std::size_t slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1)) {
        const auto [begin, end] = powerAround(text, slash);
        if (taken(begin, end)) continue;
        if (std::optional<std::string> spoken = tn::en::electronic::rate_words(text.substr(begin, end - begin))) {
            readings.push_back({begin, end, std::move(*spoken)});
        }
    }
    // "10-20", "(pages 1-3)": two small numbers a hyphen joins, said "ten - twenty" as the
    // range reader says them; the grammars kept the hyphen between the words, which then
    // did not come back.
    for (std::size_t dash = text.find('-'); dash != std::string_view::npos; dash = text.find('-', dash + 1)) {
        const auto [begin, end] = powerAround(text, dash);
        const std::string_view left = text.substr(begin, dash - begin), right = text.substr(dash + 1, end - dash - 1);
        const auto small = [](std::string_view side) {
            return !side.empty() && side.size() <= 3 && side[0] != '0' && std::all_of(side.begin(), side.end(), isAsciiDigit);
        };
        if (!small(left) || !small(right) || taken(begin, end)) continue;
        // A unit after it is the grammars' measure ("5-10 km": "five to ten kilometers").
        if (const std::size_t unitEnd = unitEndAfter(end);
            unitEnd != std::string_view::npos && tn::en::range::parse(text.substr(begin, unitEnd - begin))) {
            continue;
        }
        if (std::optional<std::string> spoken = tn::en::range::parse(text.substr(begin, end - begin))) {
            readings.push_back({begin, end, std::move(*spoken)});
        }
    }
    // "Oct 1 - Dec 31", "Mar 31-Apr 2": two dates a dash joins, said "to".
    for (std::size_t dash = text.find('-'); dash != std::string_view::npos; dash = text.find('-', dash + 1)) {
        const bool spaced = dash > 0 && text[dash - 1] == ' ';
        if (spaced != (dash + 1 < text.size() && text[dash + 1] == ' ')) continue;
        // A month's name and a day on each side.
        std::size_t begin = dash - (spaced ? 1 : 0), end = dash + (spaced ? 2 : 1);
        const auto digitsBack = [&](std::size_t& at) {
            const std::size_t from = at;
            while (at > 0 && isAsciiDigit(text[at - 1])) --at;
            return at < from;
        };
        const auto lettersBack = [&](std::size_t& at) {
            const std::size_t from = at;
            while (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1])) != 0) --at;
            return at < from && std::isupper(static_cast<unsigned char>(text[at])) != 0;
        };
        const auto lettersOn = [&](std::size_t& at) {
            const std::size_t from = at;
            while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])) != 0) ++at;
            return at > from && std::isupper(static_cast<unsigned char>(text[from])) != 0;
        };
        const auto digitsOn = [&](std::size_t& at) {
            const std::size_t from = at;
            while (at < text.size() && isAsciiDigit(text[at])) ++at;
            return at > from && (at == text.size() || std::isalnum(static_cast<unsigned char>(text[at])) == 0);
        };
        if (!digitsBack(begin) || begin == 0 || text[begin - 1] != ' ' || !lettersBack(--begin)) continue;
        if (begin > 0 && std::isalnum(static_cast<unsigned char>(text[begin - 1])) != 0) continue;
        if (!lettersOn(end) || end == text.size() || text[end] != ' ' || !digitsOn(++end)) continue;
        if (taken(begin, end)) continue;
        if (std::optional<std::string> spoken = tn::en::range::parse(text.substr(begin, end - begin))) {
            readings.push_back({begin, end, std::move(*spoken)});
        }
    }
    if (text.find(times) != std::string_view::npos) {
        const std::vector<tn::MarkedWord> words = tn::marked_words(text);
        // A size takes its sides, the signs between them and a unit after the last: a few words.
        constexpr std::size_t longestSize = 7;
        std::vector<tn::Rewrite> sizes;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::size_t begin = words[i].begin + (text[words[i].begin] == '(' ? 1 : 0);
            for (std::size_t last = std::min(i + longestSize, words.size()); last-- > i;) {
                std::size_t end = words[last].end;
                while (end > begin && closesAddressWord(text[end - 1])) --end;
                const std::string_view span = text.substr(begin, end - begin);
                if (span.empty() || span.find(times) == std::string_view::npos || !isAsciiDigit(span.front()) ||
                    span.ends_with(times)) {
                    continue;
                }
                if (std::optional<std::string> spoken = try_en_tn_taggers(span)) {
                    sizes.push_back({begin, end, std::move(*spoken)});
                    i = last;
                    break;
                }
            }
        }
        // A size rarely shares a text with the others; where they overlap the size wins.
        std::erase_if(readings, [&](const tn::Rewrite& power) {
            return std::any_of(sizes.begin(), sizes.end(), [&](const tn::Rewrite& size) { return power.begin < size.end && size.begin < power.end; });
        });
        readings.insert(readings.end(), std::make_move_iterator(sizes.begin()), std::make_move_iterator(sizes.end()));
    }
    if (readings.empty()) return read(text);
    // The words stand in the text for what they read, which the grammars keep as words:
    // read apart, the text around them would lose what it reads by its neighbours. No two
    // readings overlap.
    return read(tn::rewritten(text, readings));
}

// A row of decimals that commas join ("0.00,0.00,6.88", ",,,,1.13,,"), as a spreadsheet
// exports it: the sentence route keeps it as written, and the words the grammars read
// for it ("zero point zero zero,six point ...") did not come back. Two decimals, or one
// beside an empty field: "1,234.56" is one number.
bool listsDecimalsByCommas(std::string_view word) {
    if (word.find(',') == std::string_view::npos || word.find('.') == std::string_view::npos) return false;
    std::size_t decimals = 0;
    bool emptyField = false;
    for (std::size_t begin = 0; begin <= word.size();) {
        const std::size_t end = std::min(word.find(',', begin), word.size());
        const std::string_view field = word.substr(begin, end - begin);
        const std::size_t point = field.find('.');
        emptyField = emptyField || field.empty();
        if (point != std::string_view::npos && point > 0 && point + 1 < field.size() &&
            std::all_of(field.begin(), field.end(), [](char c) { return isAsciiDigit(c) || c == '.'; }) &&
            field.find('.', point + 1) == std::string_view::npos) {
            ++decimals;
        }
        begin = end + 1;
    }
    return decimals >= 2 || (decimals == 1 && emptyField);
}

std::string readFieldless(std::string_view text) {
    return read_around_addresses(text, &readAddress, [](std::string_view around) {
        return readingRowsOfDecimalsApart(around, [](std::string_view part) {
            return read_sentences_after_closing_abbreviations(part, "en", [](std::string_view sentence) {
                return tn::en::context::read_in_context(
                    sentence, [](std::string_view piece) {
                        // English keeps typographic quotes glued; the German way back does not read a
                        // number word glued to a closing quote ("zweitausendacht“-Projekt").
                        return readingAheadOfTheGrammars(piece, [](std::string_view part) {
                            return normalize_with(CLASSIFY, VERBALIZE, &POST, part, " ", true, &tn::en::spell_digits, nullptr, true);
                        });
                    });
            });
        });
    }, &listsDecimalsByCommas);
}
}  // namespace

std::string normalize(std::string_view text) {
    return read_around_format_fields(text, [](std::string_view fieldless) { return readFieldless(fieldless); });
}
}  // namespace en
namespace {
std::string normalizeSentences(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize, std::string_view text,
                               std::string_view code, DigitSpeller spellDigits) {
    // Spanish quotes with guillemets ("«1»"), which the grammars space from the words inside.
    const bool guillemets = code == "es";
    return read_sentences_after_closing_abbreviations(text, code, [&](std::string_view sentence) {
        return normalize_with(classify, verbalize, nullptr, sentence, " ", true, spellDigits, nullptr, guillemets);
    });
}

// An IPv4 address's four groups of one to three digits.
bool isIpv4Address(std::string_view part) {
    std::size_t groups = 0;
    for (std::size_t begin = 0; begin <= part.size(); ++groups) {
        const std::size_t end = std::min(part.find('.', begin), part.size());
        if (end == begin || end - begin > 3 ||
            !std::all_of(part.begin() + static_cast<std::ptrdiff_t>(begin), part.begin() + static_cast<std::ptrdiff_t>(end), &isAsciiDigit))
            return false;
        begin = end + 1;
    }
    return groups == 4;
}

// Addresses listed with commas and no space ("8.8.8.8,8.8.4.4", "hosts=8.8.8.8,8.8.4.4"):
// the grammars took the commas for decimal commas.
bool listsIpv4Addresses(std::string_view word) {
    if (word.find(',') == std::string_view::npos) return false;
    if (const std::size_t setting = word.rfind('='); setting != std::string_view::npos) word.remove_prefix(setting + 1);
    for (std::size_t begin = 0; begin <= word.size();) {
        const std::size_t end = std::min(word.find(',', begin), word.size());
        if (!isIpv4Address(word.substr(begin, end - begin))) return false;
        begin = end + 1;
    }
    return true;
}

// A package version with a "~" part, as a changelog or a relation writes it
// ("2.0~beta2-1", "1.2.3~rc1", "(>= 1.4~)").
bool isTildeVersion(std::string_view word) {
    const std::size_t tilde = word.find('~');
    if (tilde == std::string_view::npos || tilde == 0 || word.front() < '0' || word.front() > '9') return false;
    return word.substr(0, tilde).find('.') != std::string_view::npos &&
           word.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+~:-") == std::string_view::npos;
}

// Words of code that the sentence route keeps as written, as it reads only what white
// space sets apart; the grammars would read the numbers inside them: a spreadsheet's
// formula, a match of a device rule (ATTRS{busnum}=="2"), a port with its protocol
// ("25/tcp"), a numbered placeholder ("%1"), a version's series ("8.x"), an IPv6
// address, and a name or a path with a part of digits after a slash ("OS/2",
// "NT/2000", "/dev/md/0"; not "1/2" or "2005/2006", below).
bool keptAsWritten(std::string_view word) {
    if (isSpreadsheetFormula(word)) return true;
    // An address ("https://…/2020", "www.example.org/2") is the address reader's.
    const std::size_t firstSlash = word.find('/');
    if (firstSlash != std::string_view::npos && word.find_first_of(":@") == std::string_view::npos &&
        word.substr(0, firstSlash).find('.') == std::string_view::npos &&
        (word.front() == '/' || std::isalpha(static_cast<unsigned char>(word.front())) != 0)) {
        for (std::size_t slash = word.find('/'); slash != std::string_view::npos; slash = word.find('/', slash + 1)) {
            if (slash + 1 < word.size() && word[slash + 1] >= '0' && word[slash + 1] <= '9') return true;
        }
    }
    if (word.find("==") != std::string_view::npos || word.find("!=") != std::string_view::npos) return true;
    const auto digits = [](std::string_view w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // "%1", "<b>%1</b>", "%5<PRIi64>"; not "50%".
    for (std::size_t at = word.find('%'); at != std::string_view::npos; at = word.find('%', at + 1)) {
        if (at + 1 < word.size() && word[at + 1] >= '0' && word[at + 1] <= '9' &&
            (at == 0 || std::isalnum(static_cast<unsigned char>(word[at - 1])) == 0))
            return true;
    }
    // A version's series ("8.x", "7.x-Versionen").
    if (const std::size_t series = word.find(".x"); series != std::string_view::npos && series > 0 &&
        (series + 2 == word.size() || word[series + 2] == '-') &&
        std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(series),
                    [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
        word.front() != '.')
        return true;
    // An IPv6 address or block ("fc00::1", "2001:db8::/32", "[2001:db8::1]", in quotes too).
    if (tn::is_ipv6_address(word)) return true;
    // A list of IPv4 addresses and a package version with a "~" part.
    if (listsIpv4Addresses(word) || isTildeVersion(word) || tn::is_version_with_revision(word)) return true;
    // A score's note with its octave marks and duration ("c'4", "e,4\fermata").
    if (tn::is_music_note(word)) return true;
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos || !digits(word.substr(0, slash))) return false;
    const std::string_view protocol = word.substr(slash + 1);
    return protocol == "tcp" || protocol == "udp";
}

// Words of code the sentence route keeps whole, as no reader of its takes them: a
// comparison with a number ("13>22", ">0", ">=8"), a range of two points ("1..99",
// "[0..*]") and a cell's absolute reference ("$A$1", "A$1").
bool keptAsCode(std::string_view word) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A signed number after "#" ("#-4", "#+0.5"), as a score or a program writes its
    // values, and a number after a backslash (a string's "\6", a pattern's "\1"): the
    // grammars read the number glued to the mark ("#menos cuatro", "\seis").
    for (std::size_t at = word.find_first_of("#\\"); at != std::string_view::npos; at = word.find_first_of("#\\", at + 1)) {
        const std::size_t number = word[at] == '#' && at + 1 < word.size() && (word[at + 1] == '-' || word[at + 1] == '+') ? at + 2 : at + 1;
        if (number < word.size() && digit(word[number]) && (word[at] == '\\' || number == at + 2)) return true;
    }
    if (comparesWithNumber(word)) return true;
    if (const std::size_t range = word.find(".."); range != std::string_view::npos && range > 0 && digit(word[range - 1]) &&
        range + 2 < word.size() && (digit(word[range + 2]) || word[range + 2] == '*'))
        return true;
    const std::size_t dollar = word.find('$');
    if (dollar == std::string_view::npos) return false;
    std::string_view cell = word.substr(dollar > 0 && std::isupper(static_cast<unsigned char>(word[dollar - 1])) != 0 ? dollar - 1 : dollar);
    if (cell.front() == '$') cell.remove_prefix(1);
    std::size_t letters = 0;
    while (letters < cell.size() && cell[letters] >= 'A' && cell[letters] <= 'Z') ++letters;
    if (letters == 0 || letters > 3) return false;
    cell.remove_prefix(letters);
    if (!cell.empty() && cell.front() == '$') cell.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < cell.size() && digit(cell[digits])) ++digits;
    return digits > 0 && (digits == cell.size() || cell[digits] == ')' || cell[digits] == ',' || cell[digits] == ':');
}

// Numbers a slash apart ("2005/2006", "2005/06", "5/8", "95/98/ME") stay as written, as
// on the sentence route, unless they are a fraction its whitelist reads ("1/2", "3/4")
// or a date its date reader does ("1/2/3").
// German and French also keep a template's numbered placeholder ("$1", "„$2“"), as
// they write an amount with its sign after the number; Spanish and Hindi read "$5" as
// money on both routes.
// A markup attribute with a quoted value ('pin="7"/>', "test='position()=1'>") and a
// path from the home folder through a folder of digits ("~/.config/kicad/6.0/"): the
// sentence route keeps them whole, the grammars read the digits inside ("pin="siete"").
bool keptAsMarkupOrPath(std::string_view word) {
    if (word.starts_with("~/")) {
        for (std::size_t slash = word.find('/'); slash != std::string_view::npos; slash = word.find('/', slash + 1))
            if (slash + 1 < word.size() && word[slash + 1] >= '0' && word[slash + 1] <= '9') return true;
        return false;
    }
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 2 >= word.size() || std::isalpha(static_cast<unsigned char>(word[0])) == 0 ||
        !std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(equals),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == ':'; }))
        return false;
    const char quote = word[equals + 1];
    if (quote != '"' && quote != '\'') return false;
    const std::size_t close = word.find(quote, equals + 2);
    if (close == std::string_view::npos) return false;
    const std::string_view value = word.substr(equals + 2, close - equals - 2);
    const std::string_view after = word.substr(close + 1);
    return value.find_first_of("0123456789") != std::string_view::npos && (after.empty() || after == ">" || after == "/>" || after == "?>");
}

template <std::optional<std::string> (*Whitelist)(std::string_view), std::optional<std::string> (*Date)(std::string_view),
          bool Placeholders = false>
bool keptAsWrittenOrNumberPair(std::string_view word) {
    if (keptAsWritten(word) || keptAsCode(word) || keptAsMarkupOrPath(word)) return true;
    if (Placeholders && word.find('$') != std::string_view::npos && tn::is_numbered_placeholder(word)) return true;
    if (!word.empty() && (word.front() == '"' || word.front() == '\'')) word.remove_prefix(1);
    if (!word.empty() && (word.back() == '"' || word.back() == '\'')) word.remove_suffix(1);
    if (word.empty() || word.front() < '0' || word.front() > '9' || word.find('/') == std::string_view::npos) return false;
    for (std::size_t begin = 0; begin <= word.size();) {
        const std::size_t end = std::min(word.find('/', begin), word.size());
        const std::string_view part = word.substr(begin, end - begin);
        const bool digits = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool letters = !part.empty() && begin > 0 &&
                             std::all_of(part.begin(), part.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
        if (!digits && !letters) return false;
        begin = end + 1;
    }
    return !Whitelist(word) && !Date(word);
}

// The language's context readings, then its addresses by its tagger and the rest by
// its grammars.
using ContextReader = std::string (*)(std::string_view text);
// A format field ("%(count)d", "{0}") stays as written and the text around it is read;
// `fields` finds them, and the placeables of the language's messages too.
using FieldReader = std::string (*)(std::string_view text, const std::function<std::string(std::string_view)>& read);
std::string readAroundFormatFields(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    return read_around_format_fields(text, read);
}
std::string normalizeEuropean(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize, std::string_view text,
                              std::string_view code, DigitSpeller spellDigits, AddressReader address,
                              ContextReader context, bool (*keep)(std::string_view word) = nullptr,
                              FieldReader fields = &readAroundFormatFields) {
    return fields(text, [&](std::string_view fieldless) {
        return read_around_addresses(
            fieldless, address,
            [&](std::string_view around) { return normalizeSentences(classify, verbalize, context(around), code, spellDigits); },
            keep);
    });
}
}  // namespace
namespace de {
std::string normalize(std::string_view text) {
    return normalizeEuropean(CLASSIFY, VERBALIZE, text, "de", &tn::de::spell_digits, &tn::de::electronic::parse,
                             [](std::string_view t) { return tn::de::one_before_noun(tn::de::read_in_context(t)); },
                             &keptAsWrittenOrNumberPair<&tn::de::whitelist::parse, &tn::de::date::parse, true>);
}
}  // namespace de
namespace es {
std::string normalize(std::string_view text) {
    return normalizeEuropean(CLASSIFY, VERBALIZE, text, "es", &tn::es::spell_digits, &tn::es::electronic::parse,
                             [](std::string_view t) { return tn::es::agree_with_nouns(tn::es::read_in_context(t)); },
                             &keptAsWrittenOrNumberPair<&tn::es::whitelist::parse, &tn::es::date::parse>, &tn::read_around_placeables);
}
}  // namespace es
namespace fr {
std::string normalize(std::string_view text) {
    return normalizeEuropean(CLASSIFY, VERBALIZE, text, "fr", &tn::fr::spell_digits, &tn::fr::electronic::parse,
                             [](std::string_view t) { return tn::fr::abbreviations_by_numbers(tn::fr::read_in_context(t)); },
                             &keptAsWrittenOrNumberPair<&tn::fr::whitelist::parse, &tn::fr::date::parse, true>);
}
}  // namespace fr
namespace hi {
namespace {

bool hasDevanagariDigit(std::string_view text) {
    // U+0966 to U+096F: E0 A5 A6 to E0 A5 AF.
    for (std::size_t at = text.find("\xE0\xA5"); at != std::string_view::npos; at = text.find("\xE0\xA5", at + 1)) {
        const auto c = at + 2 < text.size() ? static_cast<unsigned char>(text[at + 2]) : 0;
        if (c >= 0xA6 && c <= 0xAF) return true;
    }
    return false;
}

// The character at `at` of a word: a digit (ASCII or Devanagari), a joining mark, or a
// letter (an ASCII letter or any other character beyond ASCII).
enum class Kind { digit, joiner, letter, other };
Kind kindAt(std::string_view word, std::size_t at, std::size_t& length) {
    const auto c = static_cast<unsigned char>(word[at]);
    length = 1;
    if (c >= '0' && c <= '9') return Kind::digit;
    if (c < 0x80) {
        if (std::string_view("-_/=()").find(static_cast<char>(c)) != std::string_view::npos) return Kind::joiner;
        return std::isalpha(c) != 0 ? Kind::letter : Kind::other;
    }
    length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (at + length > word.size()) length = word.size() - at;
    const std::string_view character = word.substr(at, length);
    const bool devanagariDigit = character.size() == 3 && character.substr(0, 2) == "\xE0\xA5" &&
                                 static_cast<unsigned char>(character[2]) >= 0xA6 && static_cast<unsigned char>(character[2]) <= 0xAF;
    return devanagariDigit ? Kind::digit : Kind::letter;
}

// Words the sentence route keeps as written, and whose digits the way back would not put
// back: digits a mark joins to letters ("मूल-५", "एम_०४", "धूसर/१६", "१६-बिट",
// "Windows-1250", "वर्ग=0"), a digit after "#" or after the "&" of a menu's key ("#1",
// "(&9)"), a numbered placeholder ("%1"), Devanagari digits led by a zero, a label
// ("पैटर्न ०५"), which would come back without their zeros, a standard's name whose
// number follows a point ("X.509", "H.264", "BT.601"), no decimal, and a version of three
// parts ("2.3.0"), no decimal either, and a dotted date ("1.1.2025").
bool keptInHindi(std::string_view word) {
    if (keptAsWritten(word) || tn::hi::is_dotted_version(word) || tn::hi::is_dotted_date(word)) return true;
    // Code with a number ("<2.2.8", ">=1.4") and ASCII numbers a slash apart ("5/6",
    // "95/98") that the sentence route keeps as written: kept here too, where the grammars
    // said "<do dashmlav do ..." and "पाँच बटा छह".
    if (const std::size_t slash = word.find('/');
        keptAsCode(word) || (slash != std::string_view::npos && slash > 0 && word[slash - 1] >= '0' && word[slash - 1] <= '9'))
        return tn_read_sentences(tn_language("hi"), word, defaultMaxSpanTokens) == word;
    // Digits glued to letters of either script or to a plus after them ("2004dj", "3gp",
    // "1.3सेमी", "समयः11:00", "2010+"), or a key's digit or a time zone's hours after a plus
    // ("Ctrl+2", "मास्को+02"), that the
    // sentence route keeps as written, a name and no number before its unit ("5km" it
    // says): kept here too. The grammars would say the number and leave the letters or the
    // sign glued to its last word.
    const auto asciiDigit = [&word](std::size_t at) { return word[at] >= '0' && word[at] <= '9'; };
    const auto letterOrPlus = [&word](std::size_t at) {
        const auto c = static_cast<unsigned char>(word[at]);
        return c >= 0x80 || std::isalpha(c) != 0 || c == '+';
    };
    for (std::size_t at = 1; at < word.size(); ++at) {
        const auto letter = static_cast<unsigned char>(word[at > 1 ? at - 2 : 0]);
        const bool keyDigit = at > 1 && asciiDigit(at) && word[at - 1] == '+' && (std::isalpha(letter) != 0 || letter >= 0x80);
        if ((asciiDigit(at - 1) && letterOrPlus(at)) || (asciiDigit(at) && static_cast<unsigned char>(word[at - 1]) >= 0x80) || keyDigit)
            return tn_read_sentences(tn_language("hi"), word, defaultMaxSpanTokens) == word;
    }
    for (std::size_t point = word.find('.'); point != std::string_view::npos; point = word.find('.', point + 1)) {
        if (point > 0 && point + 1 < word.size() && std::isalpha(static_cast<unsigned char>(word[point - 1])) != 0 &&
            word[point + 1] >= '0' && word[point + 1] <= '9')
            return true;
    }
    std::size_t length = 0;
    Kind before = Kind::other, beforeMarks = Kind::other;  // the last kind, and the last before a run of marks
    bool devanagariOnly = true;
    for (std::size_t at = 0; at < word.size(); at += length) {
        const Kind kind = kindAt(word, at, length);
        devanagariOnly = devanagariOnly && kind == Kind::digit && length == 3;
        if (kind == Kind::digit && at > 0 && (word[at - 1] == '#' || word[at - 1] == '&')) return true;
        if (kind == Kind::joiner) {
            if (before != Kind::joiner) beforeMarks = before;
        } else {
            if (before == Kind::joiner && kind != Kind::other && beforeMarks != Kind::other && beforeMarks != kind &&
                (kind == Kind::digit || beforeMarks == Kind::digit))
                return true;
            beforeMarks = Kind::other;
        }
        before = kind;
    }
    return devanagariOnly && word.size() > 3 && word.starts_with("\xE0\xA5\xA6");
}

// The written form of a number's token, as the sentence route would see it: the
// tagger wrote the amount before the sign ("100 ₹", "5 ₹ 50") and an ordinal of its
// own as its word ("2री" as "दूसरी").
std::optional<std::string> writtenForm(std::string_view kind, const std::string& value) {
    if (kind == "money") {
        const std::size_t blank = value.find(' ');
        if (blank == std::string::npos) return std::nullopt;
        const std::size_t second = value.find(' ', blank + 1);
        std::string written = value.substr(blank + 1, second == std::string::npos ? std::string::npos : second - blank - 1);
        written += value.substr(0, blank);
        if (second != std::string::npos) written += "." + value.substr(second + 1);
        return written;
    }
    if (kind == "own_ordinal") {
        static constexpr std::pair<std::string_view, std::string_view> ordinals[] = {
            {"पहला", "1ला"}, {"पहली", "1ली"}, {"पहले", "1ले"}, {"दूसरा", "2रा"}, {"दूसरी", "2री"}, {"दूसरे", "2रे"},
            {"तीसरा", "3रा"}, {"तीसरी", "3री"}, {"तीसरे", "3रे"}, {"चौथा", "4था"}, {"चौथी", "4थी"}, {"चौथे", "4थे"},
            {"छठा", "6ठा"}, {"छठी", "6ठी"}, {"छठे", "6ठे"}};
        for (const auto& [word, written] : ordinals) {
            if (word == value) return std::string(written);
        }
        return std::nullopt;
    }
    return value;
}

// Numbers written in ASCII digits are said in romanised Hindi, as the sentence route
// says them: the way back writes those in ASCII digits again, and Devanagari number
// words in Devanagari digits.
std::optional<std::string> speakAsciiNumber(const Field& token) {
    // tokens { kind { field: "value" } }
    const auto only = [](const Val& v) { return v.kind == Val::Kind::record && v.record.size() == 1 ? &v.record.front() : nullptr; };
    const Field* kind = only(token.second);
    const Field* value = kind ? only(kind->second) : nullptr;
    if (!value || value->second.kind != Val::Kind::text) return std::nullopt;
    const std::string& text = value->second.text;
    if (kind->first == "digits") return tn::hi::spell_digits(text);
    const std::optional<std::string> written = writtenForm(kind->first, text);
    if (!written) return std::nullopt;
    std::string spoken = tn_read_sentences(tn_language("hi"), *written, defaultMaxSpanTokens);
    // What the sentence route leaves in digits the grammar says.
    if (spoken.find_first_of("0123456789") != std::string::npos) return std::nullopt;
    return spoken;
}

using Reader = std::function<std::string(std::string_view)>;

// A word's core (brackets and closing marks aside) said otherwise than the grammars would
// say it: the spoken form and where in the text it ends (the core's end, or the end of
// the word after it, which it took in).
struct SaidCore {
    std::string spoken;
    std::size_t end;
};
using CoreSaying = std::optional<SaidCore> (*)(std::string_view text, std::size_t begin, std::size_t end, std::size_t wordEnd,
                                               const Reader& read);

// A spoken piece after what is said so far, a blank between them.
void addSpoken(std::string& out, std::string_view spoken) {
    if (spoken.empty()) return;
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += spoken;
}

// The text with each word whose core `say` says spoken so, the marks around it kept, and
// the rest read by `read`; only a text holding one of `marks` is looked at.
std::string sayingCores(std::string_view text, std::string_view marks, CoreSaying say, const Reader& read) {
    if (text.find_first_of(marks) == std::string_view::npos) return read(text);
    std::string out;
    std::size_t pending = 0;
    const auto add = [&out](std::string_view spoken) { addSpoken(out, spoken); };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t wordStart = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        std::size_t begin = wordStart, end = at;
        if (begin < end && (text[begin] == '(' || text[begin] == '[')) ++begin;
        while (end > begin && std::string_view(")],.;:").find(text[end - 1]) != std::string_view::npos) --end;
        if (begin == end || text.substr(begin, end - begin).find_first_of(marks) == std::string_view::npos) continue;
        const std::optional<SaidCore> said = say(text, begin, end, at, read);
        if (!said) continue;
        if (const std::string_view before = text.substr(pending, wordStart - pending); !trim(before).empty()) add(read(before));
        add(std::string(text.substr(wordStart, begin - wordStart)) + said->spoken +
            std::string(said->end == end ? text.substr(end, at - end) : std::string_view()));
        at = std::max(at, said->end);
        pending = at;
    }
    if (pending == 0) return read(text);
    if (const std::string_view rest = text.substr(pending); !trim(rest).empty()) add(read(rest));
    return out;
}

bool asciiDigits(std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers in ASCII digits that the grammars would cut at a hyphen, said as the sentence
// route says them: a range in brackets or before a mark ("(0-254)", "5-8),") or from a
// lone zero ("0-59", which the grammars take for two numbers): "shunya se do sau
// chauvan"; and a negative number ("-1", "(-2.5)", "-10%"), whose minus the grammars
// leave as a mark: "rhin ek". A negative number takes the word after it, which may be its
// unit ("-5 km"). So is a percentage ("50%", "(12.5%)"), whose sign the grammars leave
// unsaid: "pachaas pratishat".
std::optional<SaidCore> sayRangeOrNegative(std::string_view text, std::size_t begin, std::size_t end, std::size_t wordEnd,
                                           const Reader&) {
    const std::string_view core = text.substr(begin, end - begin);
    const std::size_t hyphen = core.find('-');
    std::string_view said;
    std::size_t saidEnd = end;
    if (hyphen == std::string_view::npos) {
        const std::string_view number = core.substr(0, core.size() - 1);
        const std::size_t point = number.find('.');
        if (!core.ends_with('%') || !asciiDigits(number.substr(0, point)) ||
            (point != std::string_view::npos && !asciiDigits(number.substr(point + 1))))
            return std::nullopt;
        said = "pratishat";
    } else if (hyphen == 0) {
        std::string_view magnitude = core.substr(1);
        if (magnitude.ends_with('%')) magnitude.remove_suffix(1);
        const std::size_t point = magnitude.find('.');
        if (!asciiDigits(magnitude.substr(0, point)) || (point != std::string_view::npos && !asciiDigits(magnitude.substr(point + 1))))
            return std::nullopt;
        said = "rhin ";
        if (end == wordEnd) {
            while (saidEnd < text.size() && isBlank(text[saidEnd])) ++saidEnd;
            while (saidEnd < text.size() && !isBlank(text[saidEnd])) ++saidEnd;
        }
    } else {
        if (!asciiDigits(core.substr(0, hyphen)) || !asciiDigits(core.substr(hyphen + 1))) return std::nullopt;
        const bool glued = (begin > 0 && !isBlank(text[begin - 1])) || end != wordEnd;
        if (!glued && !core.starts_with("0-")) return std::nullopt;
        said = " se ";
    }
    std::string spoken = tn_read_sentences(tn_language("hi"), text.substr(begin, saidEnd - begin), defaultMaxSpanTokens);
    if (spoken.find(said) == std::string::npos || spoken.find_first_of("0123456789") != std::string::npos) return std::nullopt;
    return SaidCore{std::move(spoken), saidEnd};
}

// A number in Devanagari digits with a minus before it or a percent sign after it
// ("-१.५", "(१००%)"), whose signs the grammars leave as marks: said "ऋण" and "प्रतिशत"
// around the number's words.
std::optional<SaidCore> saySignedDevanagari(std::string_view text, std::size_t begin, std::size_t end, std::size_t,
                                            const Reader& read) {
    std::string_view number = text.substr(begin, end - begin);
    const bool minus = number.starts_with('-'), percent = number.ends_with('%');
    if (minus) number.remove_prefix(1);
    if (percent) number.remove_suffix(1);
    if ((!minus && !percent) || number.empty()) return std::nullopt;
    for (std::size_t at = 0; at < number.size();) {
        if (number[at] == '.' && at > 0 && at + 1 < number.size()) {
            ++at;
            continue;
        }
        const auto last = at + 2 < number.size() ? static_cast<unsigned char>(number[at + 2]) : 0;
        if (number.substr(at, 2) != "\xE0\xA5" || last < 0xA6 || last > 0xAF) return std::nullopt;
        at += 3;
    }
    std::string spoken = minus ? "ऋण " : "";
    spoken += read(number);
    if (percent) spoken += " प्रतिशत";
    return SaidCore{std::move(spoken), end};
}

// ASCII digits glued to Latin letters after them that the sentence route says in words
// ("4GB", "2nd"; the words it keeps as written are kept before this), or followed by a
// unit's symbol after a space ("4 GB"): said as it says them. The grammars read the digits
// alone and left the letters: "chaar GB", "do nd".
std::optional<SaidCore> sayGluedToLetters(std::string_view text, std::size_t begin, std::size_t end, std::size_t wordEnd,
                                          const Reader&) {
    const std::string_view core = text.substr(begin, end - begin);
    const auto letters = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    };
    std::size_t digits = 0;
    while (digits < core.size() && core[digits] >= '0' && core[digits] <= '9') ++digits;
    if (digits == 0) return std::nullopt;
    std::size_t saidEnd = end;
    if (digits == core.size()) {
        // Only a symbol said otherwise than written: a word kept as written ("2 apps") is left to the grammars.
        if (end != wordEnd || wordEnd >= text.size()) return std::nullopt;
        std::size_t unitBegin = wordEnd;
        while (unitBegin < text.size() && isBlank(text[unitBegin])) ++unitBegin;
        saidEnd = unitBegin;
        while (saidEnd < text.size() && !isBlank(text[saidEnd])) ++saidEnd;
        std::size_t unitEnd = saidEnd;
        while (unitEnd > unitBegin && std::string_view(")],.;:").find(text[unitEnd - 1]) != std::string_view::npos) --unitEnd;
        const std::string_view unit = text.substr(unitBegin, unitEnd - unitBegin);
        if (unit.size() > 3 || !letters(unit)) return std::nullopt;
        std::string spoken = tn_read_sentences(tn_language("hi"), text.substr(begin, saidEnd - begin), defaultMaxSpanTokens);
        if (spoken.find_first_of("0123456789") != std::string::npos || spoken.find(unit) != std::string::npos) return std::nullopt;
        return SaidCore{std::move(spoken), saidEnd};
    }
    if (!letters(core.substr(digits))) return std::nullopt;
    std::string spoken = tn_read_sentences(tn_language("hi"), core, defaultMaxSpanTokens);
    if (spoken.find_first_of("0123456789") != std::string::npos) return std::nullopt;
    return SaidCore{std::move(spoken), saidEnd};
}

// A telephone number of digit groups a blank apart with the sentence's mark after its last
// digit ("(011) 2345-6789,", "022 4567 8901;"): the grammars read its groups as numbers then
// ("do hazaar teen sau paintaalees se …"), where without the mark they read its digits. Said as
// the sentence route says it, the mark after it.
std::string sayingPhonesBeforeMarks(std::string_view text, const Reader& read) {
    if (text.find_first_of(",;") == std::string_view::npos) return read(text);
    const auto phoneWord = [](std::string_view word) {
        return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return isAsciiDigit(c) || std::string_view("()+-.").find(c) != std::string_view::npos; });
    };
    std::string out;
    std::size_t pending = 0, runBegin = std::string_view::npos;
    std::size_t words = 0, digits = 0;
    const auto add = [&out](std::string_view spoken) { addSpoken(out, spoken); };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t begin = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        std::string_view word = text.substr(begin, at - begin);
        std::size_t core = word.size();
        while (core > 0 && (word[core - 1] == ',' || word[core - 1] == ';')) --core;
        const bool marked = core < word.size() && core > 0 && isAsciiDigit(word[core - 1]);
        if (!phoneWord(word.substr(0, core)) || (core < word.size() && !marked)) {
            runBegin = std::string_view::npos;
            continue;
        }
        if (runBegin == std::string_view::npos) {
            runBegin = begin;
            words = digits = 0;
        }
        ++words;
        digits += static_cast<std::size_t>(std::count_if(word.begin(), word.end(), isAsciiDigit));
        if (!marked) continue;
        const std::size_t from = runBegin;
        runBegin = std::string_view::npos;
        if (words < 2 || digits < 7) continue;
        const std::string_view number = text.substr(from, begin + core - from);
        if (!tn::hi::telephone::parse(number)) continue;
        std::string spoken = tn_read_sentences(tn_language("hi"), number, defaultMaxSpanTokens);
        if (spoken.find_first_of("0123456789") != std::string::npos) continue;
        if (const std::string_view before = text.substr(pending, from - pending); !trim(before).empty()) add(read(before));
        add(spoken + std::string(word.substr(core)));
        pending = at;
    }
    if (pending == 0) return read(text);
    if (const std::string_view rest = text.substr(pending); !trim(rest).empty()) add(read(rest));
    return out;
}

std::string normalizeText(std::string_view text) {
    const auto read = [](std::string_view part, bool ascii) {
        const auto grammars = [ascii](std::string_view around) {
            return normalize_with(CLASSIFY, VERBALIZE, &POST, around, " ", false, nullptr, ascii ? &speakAsciiNumber : nullptr);
        };
        return read_around_addresses(
            part, [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
            [&](std::string_view around) {
                if (!ascii) return sayingCores(around, "-%", &saySignedDevanagari, grammars);
                return sayingPhonesBeforeMarks(around, [&](std::string_view unphoned) {
                    return sayingCores(unphoned, "-%", &sayRangeOrNegative, [&](std::string_view rest) {
                        return sayingCores(rest, "0123456789", &sayGluedToLetters, grammars);
                    });
                });
            },
            &keptInHindi);
    };
    const bool ascii = text.find_first_of("0123456789") != std::string_view::npos;
    if (!ascii || !hasDevanagariDigit(text)) return read(text, ascii);
    // Both scripts: each run of words whose digits are of one script is read by itself,
    // cut where words without digits part them; numbers side by side in both scripts
    // ("2 ३/४") are read together, in Devanagari words.
    std::string out;
    std::size_t runStart = 0;
    std::optional<bool> runAscii;
    bool apart = false;  // a word without digits since the last number
    const auto flush = [&](std::size_t end) {
        while (end > runStart && isBlank(text[end - 1])) --end;
        const std::string said = read(text.substr(runStart, end - runStart), runAscii.value_or(false));
        if (said.empty()) return;
        if (!out.empty()) out += ' ';
        out += said;
    };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t begin = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        const std::string_view word = text.substr(begin, at - begin);
        const bool devanagari = hasDevanagariDigit(word);
        if (!devanagari && word.find_first_of("0123456789") == std::string_view::npos) {
            apart = true;
            continue;
        }
        if (runAscii && *runAscii == devanagari && apart) {
            flush(begin);
            runStart = begin;
            runAscii = !devanagari;
        } else if (!runAscii || devanagari) {
            runAscii = !devanagari;
        }
        apart = false;
    }
    flush(text.size());
    return out;
}

}  // namespace

std::string normalize(std::string_view text) {
    return tn::read_around_placeables(text, [](std::string_view piece) { return tn::hi::read_around_dandas(piece, &normalizeText); });
}

}  // namespace hi
// Chinese and Japanese: the option flags of a command line ("-1") stay as written, as
// the grammars would say them as negative numbers; degree and full-width yen signs
// beside digits are given to the grammars as the words and signs they say.
namespace {
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Numbers joined by two points or more (a version 2.6.25, an address 127.0.0.1, an object
// identifier) said group by group with 点 between, before the grammars see them: they read the
// first two groups as a decimal and the rest as another ("〇点二五") or leave the point.
template <typename Read>
std::string sayingDottedNumbers(std::string_view text, Read readGroup) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (!isAsciiDigit(text[at]) || (at > 0 && (isAsciiDigit(text[at - 1]) || text[at - 1] == '.'))) {
            ++at;
            continue;
        }
        std::vector<std::string_view> groups;
        std::size_t end = at;
        for (;;) {
            const std::size_t from = end;
            while (end < text.size() && isAsciiDigit(text[end])) ++end;
            groups.push_back(text.substr(from, end - from));
            if (end + 1 < text.size() && text[end] == '.' && isAsciiDigit(text[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        if (groups.size() < 3) {
            at = end;
            continue;
        }
        out.append(text, copied, at - copied);
        for (std::size_t k = 0; k < groups.size(); ++k) {
            if (k > 0) out += "\xe7\x82\xb9";  // 点
            out += readGroup(groups[k]);
        }
        // A package's revision after its version ("0.9.12-1") is a number of its own: the
        // grammars, seeing a "-" after the kanji, would make it negative.
        while (end + 1 < text.size() && text[end] == '-' && isAsciiDigit(text[end + 1])) {
            std::size_t revisionEnd = end + 1;
            while (revisionEnd < text.size() && isAsciiDigit(text[revisionEnd])) ++revisionEnd;
            if (revisionEnd + 1 < text.size() && text[revisionEnd] == '.' && isAsciiDigit(text[revisionEnd + 1])) break;
            out += '-';
            out += readGroup(text.substr(end + 1, revisionEnd - end - 1));
            end = revisionEnd;
        }
        copied = at = end;
    }
    out.append(text, copied, std::string_view::npos);
    return out;
}

// A path or a name of slash-joined parts with digits after a slash ("/text/shared/02/01170003.xhp",
// "OS/2", "~/.local/share/3/") stays as written, as the sentence route keeps it: the
// grammars would read the digits between two slashes as a fraction. A word that starts with
// a digit ("1/2", "2003/10/02") is read, and so are the digits of a part ("vmlinuz-5.10").
bool isPathWithDigits(std::string_view word) {
    if (word.size() < 3 || word.find('/') == std::string_view::npos) return false;
    const char first = word.front();
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '/' || first == '~' || first == '.'))
        return false;
    bool slashDigit = false, letter = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        slashDigit = slashDigit || (c == '/' && i + 1 < word.size() && isAsciiDigit(word[i + 1]));
        letter = letter || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    return slashDigit && letter;
}

// A spreadsheet's absolute or mixed cell reference ("$A$1", "$AB7", "D$2"), which the sentence
// route keeps: the grammars would read "$1" as an amount ("$A一ドル"). A capital glued
// to the "$" is a column of one letter only, as "US$5" is an amount.
bool holdsCellReference(std::string_view word) {
    const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto joinsName = [&](std::size_t at) {
        return at < word.size() && (isAsciiLetter(word[at]) || isAsciiDigit(word[at]) || word[at] == '_');
    };
    for (std::size_t dollar = word.find('$'); dollar != std::string_view::npos; dollar = word.find('$', dollar + 1)) {
        std::size_t at = dollar + 1;
        const bool columnBefore = dollar > 0 && isCapital(word[dollar - 1]) && !(dollar > 1 && joinsName(dollar - 2));
        if (!columnBefore) {
            if (dollar > 0 && joinsName(dollar - 1)) continue;
            const std::size_t column = at;
            while (at < word.size() && isCapital(word[at])) ++at;
            if (at == column || at - column > 3) continue;
            if (at < word.size() && word[at] == '$') ++at;
        }
        const std::size_t row = at;
        while (at < word.size() && isAsciiDigit(word[at])) ++at;
        if (at > row && !joinsName(at)) return true;
    }
    return false;
}

bool keptWholeInCjk(std::string_view word) {
    return isPathWithDigits(word) || holdsCellReference(word);
}

bool isHexDigit(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The end of a code that starts at `at` in a word, or `at` itself when none does: a code
// point ("U+2009"), a character reference ("&#x2212;", "&#8212;") or the port after a host
// ("webcache:3128", "<ip>:9100"). The sentence route keeps them; the grammars read their
// digits as a quantity, which comes back grouped ("U+2,009").
std::size_t codeEnd(std::string_view word, std::size_t at) {
    const auto alnum = [&](std::size_t i) { return i < word.size() && (isAsciiLetter(word[i]) || isAsciiDigit(word[i])); };
    const auto run = [&](std::size_t from, auto digit) {
        while (from < word.size() && digit(word[from])) ++from;
        return from;
    };
    if (word.compare(at, 2, "U+") == 0 && !(at > 0 && alnum(at - 1))) {
        const std::size_t end = run(at + 2, isHexDigit);
        return end - at - 2 >= 4 && end - at - 2 <= 6 && !alnum(end) ? end : at;
    }
    if (word.compare(at, 2, "&#") == 0) {
        const bool hex = at + 2 < word.size() && (word[at + 2] == 'x' || word[at + 2] == 'X');
        const std::size_t from = at + 2 + (hex ? 1 : 0);
        const std::size_t end = hex ? run(from, isHexDigit) : run(from, isAsciiDigit);
        return end > from && end < word.size() && word[end] == ';' ? end + 1 : at;
    }
    if (word[at] == ':' && at > 0 && (isAsciiLetter(word[at - 1]) || word[at - 1] == '>')) {
        // Another colon before, but for a scheme's "://", makes the groups of an IPv6 address.
        for (std::size_t colon = word.find(':'); colon < at; colon = word.find(':', colon + 1))
            if (word.compare(colon, 3, "://") != 0) return at;
        const std::size_t end = run(at + 1, isAsciiDigit);
        return end > at + 1 && end - at - 1 <= 5 && !alnum(end) && !(end < word.size() && (word[end] == '.' || word[end] == ':')) ? end : at;
    }
    return at;
}

bool mayHoldCode(std::string_view text) {
    for (std::size_t at = text.find_first_of("U&:"); at != std::string_view::npos; at = text.find_first_of("U&:", at + 1))
        if (at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '#' || (text[at] == ':' && isAsciiDigit(text[at + 1]))))
            return true;
    return false;
}

template <typename Read>
std::string keepingPathsWithDigits(std::string_view text, Read read) {
    bool slashDigit = text.find('$') != std::string_view::npos;
    for (std::size_t at = text.find('/'); at != std::string_view::npos && !slashDigit; at = text.find('/', at + 1))
        slashDigit = at + 1 < text.size() && isAsciiDigit(text[at + 1]);
    if (!slashDigit && !mayHoldCode(text)) return read(text);
    std::string out;
    std::size_t pending = 0;
    // The text up to `to` read, a blank after a path kept.
    const auto readRest = [&](std::size_t to) {
        if (to <= pending) return;
        const std::string said = read(text.substr(pending, to - pending));
        if (pending > 0 && isBlank(text[pending]) && !said.empty() && said.front() != ' ') out += ' ';
        out += said;
    };
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && isBlank(text[at])) ++at;
        const std::size_t begin = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        std::size_t end = at;
        // A mark closing the sentence or a bracket after the path is read with the text.
        while (end > begin && std::string_view(".,;:!?)]\"'").find(text[end - 1]) != std::string_view::npos) --end;
        if (!keptWholeInCjk(text.substr(begin, end - begin))) {
            const std::string_view word = text.substr(begin, at - begin);
            for (std::size_t i = 0; i < word.size(); ++i) {
                const std::size_t codeStop = codeEnd(word, i);
                if (codeStop == i) continue;
                readRest(begin + i);
                if (i == 0 && !out.empty() && out.back() != ' ') out += ' ';
                out.append(word.substr(i, codeStop - i));
                pending = begin + codeStop;
                i = codeStop - 1;
            }
            continue;
        }
        readRest(begin);
        if (!out.empty() && out.back() != ' ') out += ' ';
        out.append(text, begin, end - begin);
        pending = end;
    }
    if (pending == 0) return read(text);
    readRest(text.size());
    return out;
}
}  // namespace

namespace ja {
namespace {

// The grammars join their tokens without a space, as Japanese is written, which also glued
// the Latin words and numbers of a phrase ("Ed Wang", "Linux 2.2", "38.4 Kbps", "64bit MIPS",
// "Déjà Dup") into one that comes back written otherwise. Such a phrase is cut at each blank
// between two letters or digits of a spaced script and read piece by piece; two numbers are
// left to the reader of numbers apart, which knows a whole part before a fraction ("1 1/2").
// A version is already said in kanji here ("Linux 二点六点二六", "二点六 kernel"), so a kanji
// numeral beside a Latin letter or digit keeps its blank too. A scale word set apart from the
// digits around it ("1 億 2 千万") keeps its blanks: joined, it would read as one number; so
// does the blank before a Latin unit after it ("千万 km").
enum class Beside { Other, Digit, Letter, KanjiNumber, Scale };

constexpr std::string_view kanjiNumerals[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "百", "千"};
constexpr std::string_view scaleWords[] = {"万", "億", "兆"};

// A letter of Latin beyond ASCII, Greek or Cyrillic: two bytes in UTF-8.
bool isSpacedLetter(unsigned char lead, unsigned char next) {
    const char32_t code = (char32_t(lead & 0x1F) << 6) | (next & 0x3F);
    return (lead >> 5) == 6 && (next >> 6) == 2 &&
           ((code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) || (code >= 0x370 && code <= 0x52F));
}

// A kanji numeral, a scale word or neither, by what `stands` says of each word.
template <typename Stands>
Beside numberKindOf(Stands stands) {
    if (std::any_of(std::begin(kanjiNumerals), std::end(kanjiNumerals), stands)) return Beside::KanjiNumber;
    return std::any_of(std::begin(scaleWords), std::end(scaleWords), stands) ? Beside::Scale : Beside::Other;
}

Beside startOf(std::string_view text) {
    const auto c = static_cast<unsigned char>(text.front());
    if (isAsciiDigit(text.front())) return Beside::Digit;
    if (isAsciiLetter(text.front()) || (text.size() > 1 && isSpacedLetter(c, static_cast<unsigned char>(text[1])))) return Beside::Letter;
    const auto opens = [&](std::string_view n) { return text.starts_with(n); };
    return numberKindOf(opens);
}

Beside endOf(std::string_view text) {
    const char last = text.back();
    if (isAsciiDigit(last)) return Beside::Digit;
    if (isAsciiLetter(last) ||
        (text.size() > 1 && isSpacedLetter(static_cast<unsigned char>(text[text.size() - 2]), static_cast<unsigned char>(last))))
        return Beside::Letter;
    const auto closes = [&](std::string_view n) { return text.ends_with(n); };
    return numberKindOf(closes);
}

bool keepsBlankBetween(Beside before, Beside after) {
    if (before == Beside::Scale || after == Beside::Scale)
        return (before == Beside::Scale && (after == Beside::Digit || after == Beside::Letter)) ||
               (before == Beside::Digit && after == Beside::Scale);
    if (before == Beside::Other || after == Beside::Other) return false;
    if (before == Beside::KanjiNumber || after == Beside::KanjiNumber) return before != after;
    return before != Beside::Digit || after != Beside::Digit;
}

template <typename Read>
std::string keepingBlanksBetweenLatinWords(std::string_view text, Read read) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((text[at] != ' ' && text[at] != '\t') || at == from) continue;
        std::size_t after = at;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
        if (after == text.size()) break;
        const std::string_view before = text.substr(from, at - from);
        if (keepsBlankBetween(endOf(before), startOf(text.substr(after)))) {
            out += read(before);
            out += ' ';
            from = after;
        }
        at = after - 1;
    }
    out += read(text.substr(from));
    return out;
}
}  // namespace

constexpr tn::CjkNumberMarks japaneseMarks = {.japanese = true, .ratio = "対", .range = "から", .blockJoin = "の", .minus = ""};

std::string normalize(std::string_view text) {
    const auto read = [](std::string_view t) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, t, ""); };
    const auto readApart = [&](std::string_view t) { return tn::read_numbers_apart(t, read); };
    // A format field ("%(name)s は", "{0} を") stays as written; the option flags after
    // one ("%s -3") are still known by it.
    return keepingPathsWithDigits(text, [&](std::string_view part) {
        const std::string marked = tn::say_marks_between_numbers(sayingDottedNumbers(part, read), japaneseMarks);
        return tn::read_around_option_flags(tn::say_signs_beside_digits(marked, "\xe5\xba\xa6"),  // 度
                                            [&](std::string_view t) {
                                                return read_around_format_fields(t, [&](std::string_view fieldless) {
                                                    return keepingBlanksBetweenLatinWords(fieldless, readApart);
                                                }, {.unspacedScript = true});
                                            });
    });
}
}  // namespace ja
namespace zh {
namespace {
constexpr tn::CjkNumberMarks chineseMarks = {.japanese = false, .ratio = "比", .range = "到", .blockJoin = "", .minus = "负"};
}  // namespace

std::string normalize(std::string_view text) {
    const auto read = [](std::string_view t) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, t, ""); };
    const auto readFieldless = [&](std::string_view t) { return read_around_format_fields(t, read, {.unspacedScript = true}); };
    return keepingPathsWithDigits(text, [&](std::string_view part) {
        return tn::read_around_option_flags(
            tn::say_signs_beside_digits(tn::say_marks_between_numbers(sayingDottedNumbers(part, read), chineseMarks),
                                        "\xe6\x91\x84\xe6\xb0\x8f\xe5\xba\xa6"),  // 摄氏度
            readFieldless);
    });
}
}  // namespace zh

}  // namespace verbalith::fst
