#include "kestrune/tts/shared/english_addresses_and_equations.hpp"

#include <algorithm>
#include <vector>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "kestrune/tts/shared/music_accidentals.hpp"
#include "kestrune/tts/shared/scalar_beside.hpp"
#include "kestrune/tts/shared/word_bytes.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"
#include "verbalith/tn/en/address.hpp"
#include "verbalith/tn/en/electronic.hpp"
#include "verbalith/tn/en/math.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

bool containsDigit(std::string_view text) {
    for (std::size_t position = 0; position < text.size();)
        if (platform::unicode::hasNumericType(platform::unicode::decodeNext(text, position))) return true;
    return false;
}

// Whether no two letters stand together and "=" stands between spaces: an algebra written with
// letters alone (a + b = c), not a setting (a=b).
bool lettersStandAlone(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.find(" = ") == std::string_view::npos) return false;
    for (std::size_t k = 1; k < text.size(); ++k)
        if (letter(text[k - 1]) && letter(text[k])) return false;
    return true;
}

// Whether ", " and two capitals stand before a space and a digit anywhere (", TX 7"): the search
// for a ZIP code is skipped in the text that has none.
bool hasStateBeforeDigits(std::string_view text) {
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    for (std::size_t at = text.find(", "); at != std::string_view::npos && at + 6 < text.size(); at = text.find(", ", at + 1))
        if (capital(text[at + 2]) && capital(text[at + 3]) && text[at + 4] == ' ' && text[at + 5] >= '0' && text[at + 5] <= '9')
            return true;
    return false;
}

// The addresses written "name AT host.org" or "name AT host DOT org" in `text`, each said as
// the address: read from each " AT " outwards, byte by byte, where a pattern tried at every
// start of a long credits line cost more than the rest of its reading.
std::string hiddenAddresses(std::string_view text) {
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    const auto localByte = [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; };
    const auto labelEnd = [&](std::size_t at) {
        while (at < text.size() && (alnum(text[at]) || text[at] == '-')) ++at;
        return at;
    };
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find(" AT "); at != std::string_view::npos; at = text.find(" AT ", at + 1)) {
        std::size_t start = at;
        while (start > copied && localByte(text[start - 1])) --start;
        if (start == at || (start > 0 && (word_bytes::isWordByte(text[start - 1]) || text[start - 1] == '@' || text[start - 1] == '/')))
            continue;
        // The host: labels joined by "." or " DOT ", the last of two letters or more.
        std::string host;
        std::size_t end = at + 4, labels = 0, lastLabel = end;
        while (true) {
            const std::size_t next = labelEnd(end);
            if (next == end) break;
            host.append(text.substr(end, next - end));
            lastLabel = end;
            end = next;
            ++labels;
            const std::size_t mark = text.substr(end, 1) == "." ? 1 : text.substr(end, 5) == " DOT " ? 5 : 0;
            if (mark == 0 || labelEnd(end + mark) == end + mark) break;
            host += '.';
            end += mark;
        }
        const std::string_view last = text.substr(lastLabel, end - lastLabel);
        if (labels < 2 || last.size() < 2 ||
            !std::all_of(last.begin(), last.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }) ||
            (end < text.size() && word_bytes::isWordByte(text[end])) ||
            (end + 1 < text.size() && text[end] == '.' && alnum(text[end + 1])))
            continue;
        const auto spoken = verbalith::tn::en::electronic::parse(std::string(text.substr(start, at - start)) + "@" + host);
        if (!spoken) continue;
        out.append(text.substr(copied, start - copied)).append(*spoken);
        copied = end;
        at = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

// A square root written as a function (sqrt(2), SQRT(A2), sqrt (x + 1)) in the words the readers
// say the root's sign with: its letters were spelled. Not a method of a name (math.sqrt). A
// bracket round more than one term, or before an operator, stays.
std::string squareRoots(std::string_view text) {
    const auto plain = [](char c) { return word_bytes::isWordByte(c) || c == '.'; };
    std::string out;
    std::size_t copied = 0;
    std::vector<std::size_t> closeOf;
    for (std::size_t at = text.find_first_of("qQ"); at != std::string_view::npos; at = text.find_first_of("qQ", at + 1)) {
        if (at == 0 || at <= copied) continue;
        const std::size_t start = at - 1;
        const std::string_view name = text.substr(start, 4);
        if (name != "sqrt" && name != "Sqrt" && name != "SQRT") continue;
        std::size_t open = start + 4;
        if (open < text.size() && text[open] == ' ') ++open;
        if (open >= text.size() || text[open] != '(') continue;
        if (start > 0 && (text[start - 1] == '_' || text[start - 1] == '.' || ScalarBeside::letterOrDigit(text, start, false))) continue;
        if (closeOf.empty()) {
            // Every bracket's partner in one pass, so that unclosed calls cost no scan each.
            closeOf.assign(text.size(), text.size());
            std::vector<std::size_t> opened;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == '(') opened.push_back(i);
                else if (text[i] == ')' && !opened.empty()) closeOf[opened.back()] = i, opened.pop_back();
        }
        const std::size_t close = closeOf[open];
        if (close >= text.size() || close == open + 1) continue;
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        // After a slash (1/sqrt(n)) it is said "over": the slash glued to the words read as one.
        if (start > copied && text[start - 1] == '/') out.append(text.substr(copied, start - 1 - copied)).append(" over ");
        else out.append(text.substr(copied, start - copied));
        out.append("the square root of ");
        // Its bracket stays before an operator too (sqrt(3)/2 is no root of a fraction).
        std::size_t after = close + 1;
        while (after < text.size() && text[after] == ' ') ++after;
        const std::string_view rest = text.substr(after);
        const bool endsTerm = rest.empty() ||
                              (std::string_view("+-*/^=<>").find(rest[0]) == std::string_view::npos && !rest.starts_with("\u00D7") &&
                               !rest.starts_with("\u00F7") && !rest.starts_with("\u2212") &&
                               (after > close + 1 || !word_bytes::isWordByte(rest[0])) &&
                               !(rest[0] == '.' && rest.size() > 1 && word_bytes::isWordByte(rest[1])));
        const bool plainInside = std::all_of(inside.begin(), inside.end(), plain);
        if (endsTerm && plainInside) {
            out.append(inside);
            copied = close + 1;
        } else if (plainInside && !rest.empty() && rest[0] == '/') {
            // A root over a term (sqrt(3)/2) is said "over", as the slash before one is: the
            // bracket and slash were left unread.
            out.append(inside).append(" over ");
            copied = after + 1;
        } else {
            copied = open;  // the bracket stays, and a root inside it is read too
        }
    }
    if (copied == 0) return std::string(text);
    out.append(text.substr(copied));
    return out;
}

}  // namespace

std::string EnglishAddressesAndEquations::spell(std::string_view text) {
    // E-mail and web addresses, to their last letter or digit (the full stop after is the sentence's).
    static const Regex address{
        R"((?<![\p{L}0-9@./])((?:https?://|ftp://|www\.)[^\s]*[A-Za-z0-9/]|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}))"};
    // Equations: terms (numbers, with their thousands separators and decimals, letters, a
    // coefficient before letters, a power after) joined by operators, one of them "=". A number
    // is taken whole: a match that ended at its comma or point would leave "fifty.0".
    static const Regex equation{
        R"((?<![\p{L}0-9^.,])((?:[0-9]+(?:[.,][0-9]+)+|[0-9A-Za-z]+)(?:\^[0-9]+|[²³])?(?:[ ]*[-+−×÷*/=][ ]*(?:[0-9]+(?:[.,][0-9]+)+|[0-9A-Za-z]+)(?:\^[0-9]+|[²³])?)+)(?![\p{L}0-9]|[.,][0-9]))"};
    // A ZIP code after a city, a comma and its state's two capitals (Austin, TX 78701-1234): its
    // digits one by one, as Verbalith's address reader says them, the four after a hyphen
    // after a dash; no number, nor a range.
    static const Regex zipCode{R"((?<=, )([A-Z]{2})[ ]+([0-9]{5})(?:-([0-9]{4}))?(?![0-9]|[-.,][0-9]))"};
    // A note's flat, sharp or natural written as music writes it (B♭, F♯, E♭♭), and a letter from
    // A to G with a number sign, a note or a language named after one (C#, F#): the readers
    // after drop the signs or say a hash.
    std::string out = MusicAccidentals::say(text, MusicAccidentals::english);
    if (out.find("qrt") != std::string::npos || out.find("QRT") != std::string::npos) out = squareRoots(out);
    if (hasStateBeforeDigits(out))
        out = rewritingMatches(zipCode, out, [](const MatchGroups& g) -> std::optional<std::string> {
            if (!verbalith::tn::en::address::STATE().contains(g[1])) return std::nullopt;
            std::string spoken = std::string(g[1]) + " " + verbalith::tn::en::spell_digits(g[2]);
            if (!g[3].empty()) spoken += " dash " + verbalith::tn::en::spell_digits(g[3]);
            return spoken;
        });
    // An address written with AT (and DOT) for its signs, as credits write it against spam
    // (dev AT staerk.de, andreas.nicolai AT gmx DOT net): said as the address it stands for.
    // Looked for by its capitals, rarer than the blanks a search for " AT " stops at.
    for (std::size_t at = out.find("AT "); at != std::string::npos; at = out.find("AT ", at + 1))
        if (at > 0 && out[at - 1] == ' ') {
            out = hiddenAddresses(out);
            break;
        }
    if (out.find('@') != std::string::npos || out.find("://") != std::string::npos || out.find("www.") != std::string::npos)
        out = rewritingMatches(address, out, [](const MatchGroups& g) { return verbalith::tn::en::electronic::parse(g[1]); });
    if (out.find('=') != std::string::npos)
        out = rewritingMatches(equation, out, [](const MatchGroups& g) -> std::optional<std::string> {
            if (!containsDigit(g[1]) && !lettersStandAlone(g[1])) return std::nullopt;
            // The equation reader takes plain digits: thousands separators go, a decimal point
            // leaves the equation as written (whole, never half read).
            static const Regex thousands{R"((?<=[0-9]),(?=[0-9]{3}(?![0-9])))"};
            return verbalith::tn::en::math::parse(thousands.replacingMatches(std::string(g[1]), ""));
        });
    // A power after a letter that no equation holds (the term x², a², r³): the readers after
    // drop the raised digit.
    // Both raised digits begin with the byte C2, which few texts hold.
    bool raised = false;
    for (std::size_t at = out.find('\xC2'); at != std::string::npos && !raised; at = out.find('\xC2', at + 1))
        raised = at + 1 < out.size() && (out[at + 1] == '\xB2' || out[at + 1] == '\xB3');
    if (!raised) return out;
    // Only in a formula: after a single-letter variable, or a name beside a number or an
    // operator (5 cm², x + y²); after a word of prose (earlier²) it marks a footnote.
    static const Regex power{R"((\p{L}+)([²³])(?![\p{L}0-9]))"};
    const std::string_view all = out;
    static constexpr std::string_view wide[] = {"\u00D7", "\u00F7", "\u2212"};
    const auto operatorBefore = [&](std::size_t at) {
        return at > 0 && (std::string_view("0123456789+-*/^=<>(").find(all[at - 1]) != std::string_view::npos ||
                          std::any_of(std::begin(wide), std::end(wide), [&](std::string_view sign) { return all.substr(0, at).ends_with(sign); }));
    };
    const auto operatorAfter = [&](std::size_t at) {
        return at < all.size() && (std::string_view("0123456789+-*/^=<>)").find(all[at]) != std::string_view::npos ||
                                   std::any_of(std::begin(wide), std::end(wide), [&](std::string_view sign) { return all.substr(at).starts_with(sign); }));
    };
    return rewritingMatches(power, out, [&](const MatchGroups& g) -> std::optional<std::string> {
        std::size_t left = static_cast<std::size_t>(g[0].data() - all.data());
        while (left > 0 && all[left - 1] == ' ') --left;
        std::size_t right = static_cast<std::size_t>(g[0].data() - all.data()) + g[0].size();
        while (right < all.size() && all[right] == ' ') ++right;
        const bool oneLetter = std::all_of(g[1].begin() + 1, g[1].end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; });
        if (!oneLetter && !operatorBefore(left) && !operatorAfter(right)) return std::nullopt;
        return std::string(g[1]) + (g[2] == "\u00B2" ? " squared" : " cubed");
    });
}

}  // namespace kestrune::tts
