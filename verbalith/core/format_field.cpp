#include "verbalith/core/format_field.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith {

namespace {

bool isDigit(char c) {
    return isAsciiDigit(c);
}

bool isLetter(char c) {
    return isAsciiLower(c) || isAsciiUpper(c);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Digits or "*" from `at`, stepped over.
void skipCount(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == '*') {
        ++at;
        // "*1$": the width from a numbered argument.
        std::size_t digits = at;
        while (digits < text.size() && isDigit(text[digits])) ++digits;
        if (digits > at && digits < text.size() && text[digits] == '$') at = digits + 1;
        return;
    }
    while (at < text.size() && isDigit(text[at])) ++at;
}

std::size_t percentFieldEnd(std::string_view text, std::size_t open) {
    if (open > 0 && isDigit(text[open - 1])) return 0;
    std::size_t at = open + 1;
    if (at >= text.size()) return 0;
    if (text[at] == '%') return at + 1;
    // "%1", "%12", "%L1": a numbered argument, unless a conversion follows its digits
    // ("%5d", "%5.1f", "%1$s"), which are then a width or the argument's number.
    std::size_t numbered = 0;
    if (isDigit(text[at]) || (text[at] == 'L' && at + 1 < text.size() && isDigit(text[at + 1]))) {
        numbered = at + (text[at] == 'L' ? 1 : 0);
        while (numbered < text.size() && isDigit(text[numbered])) ++numbered;
        if (text[at] == 'L') return numbered;
        if (numbered < text.size() && text[numbered] == '$') at = numbered + 1;
    }
    bool named = false;
    if (at < text.size() && text[at] == '(') {
        const std::size_t close = text.find(')', at + 1);
        constexpr std::size_t longestName = 40;
        if (close == std::string_view::npos || close == at + 1 || close - at > longestName) return 0;
        const std::string_view name = text.substr(at + 1, close - at - 1);
        if (std::any_of(name.begin(), name.end(), [](char c) { return isBlank(c) || c == '(' || c == '%'; })) return 0;
        at = close + 1;
        named = true;
    }
    const std::size_t plain = at;
    // The flags; "'" groups the thousands ("%'d").
    while (at < text.size() && std::string_view("-+#0'").find(text[at]) != std::string_view::npos) ++at;
    skipCount(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        skipCount(text, at);
    }
    constexpr std::string_view conversions = "diouxXeEfFgGaAcCspSnr";
    for (const std::string_view length : {"hh", "ll", "h", "l", "L", "z", "j", "t", "q"}) {
        if (text.substr(at, length.size()) == length && at + length.size() < text.size() &&
            conversions.find(text[at + length.size()]) != std::string_view::npos) {
            at += length.size();
            break;
        }
    }
    // "%5<PRIi64>": the conversion is a macro of the program's headers.
    if (text.substr(at, 4) == "<PRI") {
        const std::size_t close = text.find('>', at);
        constexpr std::size_t longestMacro = 12;
        if (close != std::string_view::npos && close - at <= longestMacro) return close + 1;
    }
    if (at >= text.size() || !isLetter(text[at])) return numbered;
    // With flags, a width or a name, only a conversion's letter ends the field; a letter
    // straight after the "%" may also be a date's field ("%Y", "%b").
    if ((named || at > plain) && conversions.find(text[at]) == std::string_view::npos) return numbered;
    // A letter glued to a digit or an underscore after it is a name of a session or of
    // a constant ("%i1", "%e_0", "%h_bar"), and so is one after a sign of a formula
    // ("n*%pi", "1+%i"): no field.
    const bool bare = !named && at == plain && numbered == 0;
    if (bare && at + 1 < text.size() && (isDigit(text[at + 1]) || text[at + 1] == '_')) return 0;
    if (bare && open > 0 && std::string_view("*+^").find(text[open - 1]) != std::string_view::npos) return 0;
    return at + 1;
}

std::size_t braceFieldEnd(std::string_view text, std::size_t open) {
    constexpr std::size_t longestField = 48;
    const std::size_t close = text.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || text[close] != '}' || close - open > longestField) return 0;
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    if (std::any_of(inside.begin(), inside.end(), [](char c) { return isBlank(c) || static_cast<unsigned char>(c) >= 0x80; })) return 0;
    // The field's name: a number, or a name with attributes and indices ("{0}", "{a.b[1]}").
    const std::size_t spec = std::min(inside.find_first_of(":!"), inside.size());
    const std::string_view name = inside.substr(0, spec);
    if (!name.empty() && !std::all_of(name.begin(), name.end(), [](char c) { return isDigit(c); })) {
        if (!isLetter(name.front()) && name.front() != '_') return 0;
        if (!std::all_of(name.begin(), name.end(), [](char c) {
                return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '[' || c == ']';
            }))
            return 0;
    }
    // A conversion ("!r") and a format ("{:09b}", "{:>10}", "{0:.1%}").
    if (spec < inside.size() && inside[spec] == '!') {
        if (spec + 1 >= inside.size() || std::string_view("rsa").find(inside[spec + 1]) == std::string_view::npos) return 0;
        if (spec + 2 < inside.size() && inside[spec + 2] != ':') return 0;
    }
    return close + 1;
}

// "#V1S#", "#ATT2#": a report template's placeholder, a capital, letters and digits
// between two hashes, not glued to a word or a number before it.
std::size_t hashFieldEnd(std::string_view text, std::size_t open) {
    if (open > 0 && (isLetter(text[open - 1]) || isDigit(text[open - 1]))) return 0;
    constexpr std::size_t longestName = 12;
    std::size_t at = open + 1;
    if (at >= text.size() || !isAsciiUpper(text[at])) return 0;
    while (at < text.size() && at - open <= longestName && (isLetter(text[at]) || isDigit(text[at]))) ++at;
    return at < text.size() && text[at] == '#' ? at + 1 : 0;
}

// Whether the word around `at` is a web address, whose "%20" and braces are its own.
bool inWebAddress(std::string_view text, std::size_t at) {
    std::size_t begin = at, end = at;
    while (begin > 0 && !isBlank(text[begin - 1])) --begin;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string_view word = text.substr(begin, end - begin);
    return word.find("://") != std::string_view::npos || word.find("www.") != std::string_view::npos;
}

// The field at `open` unless it stands in a web address; without `bareConversions` a "%"
// and one letter is none.
std::size_t textFieldEnd(std::string_view text, std::size_t open, bool bareConversions) {
    const std::size_t end = format_field_end(text, open);
    if (end == 0 || inWebAddress(text, open)) return 0;
    return !bareConversions && text[open] == '%' && end == open + 2 && isLetter(text[open + 1]) ? 0 : end;
}

// White space a piece keeps at its ends as written: ASCII blanks and the no-break spaces
// catalogues put between a field and its unit ("%.1f\u00a0MB"), which a reader would drop.
std::size_t blankAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    if (std::string_view(" \t\n\r").find(text[at]) != std::string_view::npos) return 1;
    if (text.substr(at).starts_with("\u00a0")) return 2;
    if (text.substr(at).starts_with("\u202f")) return 3;
    return 0;
}

std::size_t blankEndingAt(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    if (std::string_view(" \t\n\r").find(text[end - 1]) != std::string_view::npos) return 1;
    if (text.substr(0, end).ends_with("\u00a0")) return 2;
    if (text.substr(0, end).ends_with("\u202f")) return 3;
    return 0;
}

// The first byte at or after `from` that opens no blank, or npos.
std::size_t firstNonBlank(std::string_view text, std::size_t from) {
    while (from < text.size()) {
        const std::size_t n = blankAt(text, from);
        if (n == 0) return from;
        from += n;
    }
    return std::string_view::npos;
}

// One past the last byte before `end` that closes no blank, or 0.
std::size_t endOfNonBlank(std::string_view text, std::size_t end) {
    while (end > 0) {
        const std::size_t n = blankEndingAt(text, end);
        if (n == 0) return end;
        end -= n;
    }
    return 0;
}

// The text read piece by piece around the fields `fieldEnd` finds, each opening at one
// of the bytes of `opens`: the white space at each piece's ends stays, a piece of white
// space only is kept as it is, and so is the word glued to a field, up to a byte of
// another script with `unspacedScript`.
template <class FieldEnd>
std::string readAroundFields(std::string_view text, std::string_view opens, const FieldEnd& fieldEnd,
                             const std::function<std::string(std::string_view)>& read, bool unspacedScript) {
    // Where the word glued to a field ends: at white space, or in an unspaced script at
    // any byte of it.
    const auto endsGlued = [unspacedScript](char c) { return isBlank(c) || (unspacedScript && static_cast<unsigned char>(c) >= 0x80); };
    const auto firstEnd = [&](std::string_view piece) {
        const auto at = std::find_if(piece.begin(), piece.end(), endsGlued);
        return at == piece.end() ? std::string_view::npos : static_cast<std::size_t>(at - piece.begin());
    };
    const auto lastEnd = [&](std::string_view piece) {
        const auto at = std::find_if(piece.rbegin(), piece.rend(), endsGlued);
        return at == piece.rend() ? std::string_view::npos : static_cast<std::size_t>(piece.rend() - at - 1);
    };
    std::string out;
    std::size_t pending = 0;
    bool found = false;
    // A piece keeps the white space at its ends, which the reader would trim, and the
    // word glued to the field before or after it.
    const auto readPiece = [&](std::string_view piece, bool fieldBefore, bool fieldAfter) {
        std::size_t first = firstNonBlank(piece, 0);
        if (fieldBefore && first == 0) first = firstEnd(piece);
        if (first == std::string_view::npos) {
            out += piece;
            return;
        }
        std::size_t last = endOfNonBlank(piece, piece.size());
        if (fieldAfter && last == piece.size()) {
            last = lastEnd(piece);
            if (last != std::string_view::npos) ++last;
        }
        const std::size_t begin = firstNonBlank(piece, first);
        if (begin == std::string_view::npos || last == std::string_view::npos || last == 0 || begin >= last) {
            out += piece;
            return;
        }
        const std::size_t end = endOfNonBlank(piece, last);
        if (end <= begin) {
            out += piece;
            return;
        }
        out += piece.substr(0, begin);
        out += read(piece.substr(begin, end - begin));
        out += piece.substr(end);
    };
    for (std::size_t open = text.find_first_of(opens); open != std::string_view::npos; open = text.find_first_of(opens, open + 1)) {
        const std::size_t end = fieldEnd(text, open);
        if (end == 0) continue;
        if (open > pending) readPiece(text.substr(pending, open - pending), found, true);
        out += text.substr(open, end - open);
        pending = end;
        found = true;
        open = end - 1;
    }
    if (!found) return read(text);
    if (pending < text.size()) readPiece(text.substr(pending), true, false);
    return out;
}

}  // namespace

std::size_t format_field_end(std::string_view text, std::size_t open) {
    if (open >= text.size()) return 0;
    if (text[open] == '%') return percentFieldEnd(text, open);
    // "0x%08X": a hexadecimal field with its prefix.
    if (text[open] == '0') {
        const bool prefix = open + 2 < text.size() && (text[open + 1] == 'x' || text[open + 1] == 'X') && text[open + 2] == '%' &&
                            (open == 0 || !(isLetter(text[open - 1]) || isDigit(text[open - 1])));
        return prefix ? percentFieldEnd(text, open + 2) : 0;
    }
    if (text[open] == '{') return braceFieldEnd(text, open);
    if (text[open] == '#') return hashFieldEnd(text, open);
    return 0;
}

std::string read_around_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read,
                                      FieldReading how) {
    if (text.find_first_of("%{#") == std::string_view::npos) return read(text);
    const auto fieldEnd = [how](std::string_view whole, std::size_t open) {
        if (how.moreFields != nullptr && whole[open] == '{') {
            if (const std::size_t end = how.moreFields(whole, open)) return end;
        }
        return textFieldEnd(whole, open, how.bareConversions);
    };
    // What is glued to a field ("ptr=%s", "/dev/fd/%d", "%d.00", "Index[%02x]") is the
    // template's own code, read alone it would be said mark by mark.
    return readAroundFields(text, "%{0#", fieldEnd, read, how.unspacedScript);
}

bool holds_format_fields(std::string_view word) {
    bool field = false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (isDigit(word[at])) return false;
        if (word[at] == '%') {
            // Named, it is a conversion even without a digit: the scanner would part its
            // letter from the name's bracket ("%(name) s").
            const std::size_t end = at + 1 < word.size() && word[at + 1] == '(' ? format_field_end(word, at) : 0;
            if (end != 0) {
                field = true;
                at = end - 1;
            }
            continue;
        }
        if (word[at] != '{') continue;
        const std::size_t end = format_field_end(word, at);
        if (end == 0) continue;
        field = true;
        at = end - 1;
    }
    return field;
}

std::string read_keeping_format_fields(std::string_view text, const std::function<std::string(std::string_view)>& read) {
    std::string written = read(text);
    if (text.find('{') == std::string_view::npos && text.find("%(") == std::string_view::npos) return written;
    // The scanner writes a space after ")", "]", "}", "!" or "?" before a letter or a
    // digit: each field word comes back so parted, which is undone in the order they stand.
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ' ') ++at;
        const std::string_view word = text.substr(begin, at - begin);
        if (word.empty() || !holds_format_fields(word)) continue;
        std::string parted;
        for (std::size_t k = 0; k < word.size(); ++k) {
            parted += word[k];
            const bool spacing = std::string_view(")]}!?").find(word[k]) != std::string_view::npos;
            if (spacing && k + 1 < word.size() && (isDigit(word[k + 1]) || isLetter(word[k + 1]))) parted += ' ';
        }
        const std::size_t found = written.find(parted, from);
        if (found == std::string::npos) continue;
        written.replace(found, parted.size(), word);
        from = found + word.size();
    }
    return written;
}

}  // namespace verbalith
