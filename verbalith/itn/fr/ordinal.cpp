#include "verbalith/itn/fr/ordinal.hpp"

#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::itn::fr::ordinal {

namespace {

constexpr std::pair<std::string_view, std::string_view> stems[] = {
    {"quatr", "quatre"}, {"cinqu", "cinq"},         {"neuv", "neuf"},         {"dix", "dix"},
    {"onz", "onze"},     {"douz", "douze"},         {"treiz", "treize"},      {"quatorz", "quatorze"},
    {"quinz", "quinze"}, {"seiz", "seize"},         {"vingt", "vingt"},       {"trent", "trente"},
    {"quarant", "quarante"}, {"cinquant", "cinquante"}, {"soixant", "soixante"}, {"sept", "sept"},
    {"huit", "huit"},    {"cent", "cent"},          {"mill", "mille"},        {"million", "million"},
    {"milliard", "milliard"},
};

const std::string_view ieme = "i\xC3\xA8me";
const std::string_view iemes = "i\xC3\xA8mes";
const std::string_view siecle = " si\xC3\xA8" "cle";

std::string_view cardinalOf(std::string_view part) {
    for (const auto& [stem, word] : stems) {
        if (part == stem) return word;
    }
    return part;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The part before an ending, without trailing "-" and white space.
std::string_view before(std::string_view text, std::size_t endingSize) {
    std::string_view part = text.substr(0, text.size() - endingSize);
    while (!part.empty() && part.back() == '-') part.remove_suffix(1);
    return trim(part);
}

std::optional<Int128> readStem(std::string_view part) {
    const std::optional<std::string> words = reconstruct_cardinal(part);
    if (!words) return std::nullopt;
    return cardinal::words_to_number(*words);
}

}  // namespace

std::optional<std::string> reconstruct_cardinal(std::string_view text) {
    const bool dashed = text.find('-') != std::string_view::npos;
    if (dashed || text.find(' ') != std::string_view::npos) {
        std::string out;
        const auto add = [&out](std::string_view part) {
            if (part.empty()) return;
            if (!out.empty()) out += ' ';
            out += cardinalOf(part);
        };
        if (dashed) {
            std::size_t begin = 0;
            for (std::size_t at = text.find('-'); ; at = text.find('-', begin)) {
                add(text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
                if (at == std::string_view::npos) break;
                begin = at + 1;
            }
        } else {
            forEachWord(text, add);
        }
        if (!out.empty()) return out;
    }
    if (text.empty()) return std::nullopt;
    return std::string(cardinalOf(text));
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));
    if (endsWith(text, siecle)) {
        const std::string_view head = text.substr(0, text.size() - siecle.size());
        if (!endsWith(head, ieme)) return std::nullopt;
        const std::string_view part = before(head, ieme.size());
        if (part.empty()) return std::nullopt;
        const std::optional<Int128> value = readStem(part);
        if (!value) return std::nullopt;
        const std::optional<std::string> numeral = tn::usual_roman_numeral(*value);
        if (!numeral) return std::nullopt;
        return *numeral + "\u1D49" + std::string(siecle);
    }
    struct Ending {
        std::string_view word;
        int alone;  // 0: read from the stem
        const char* suffix;
    };
    const Ending endings[] = {
        {"premiers", 1, "\u1D49\u02B3\u02E2"}, {"premier", 1, "\u1D49\u02B3"},
        {"premi\xC3\xA8res", 1, "\u02B3\u1D49\u02E2"}, {"premi\xC3\xA8re", 1, "\u02B3\u1D49"},
        {"seconds", 2, "\u1D48\u02E2"}, {"second", 2, "\u1D48"}, {"secondes", 2, "\u1D48\u1D49\u02E2"},
        {"seconde", 2, "\u1D48\u1D49"}, {iemes, 0, "\u1D49\u02E2"}, {ieme, 0, "\u1D49"},
    };
    for (const Ending& ending : endings) {
        if (text == ending.word && ending.alone) return std::to_string(ending.alone) + ending.suffix;
    }
    for (const Ending& ending : endings) {
        if (!endsWith(text, ending.word)) continue;
        const std::string_view part = before(text, ending.word.size());
        std::optional<Int128> value;
        if (ending.alone == 0) {
            value = readStem(part);
        } else if (part.empty()) {
            value = ending.alone;
        } else if (part == "premier" || part == "premi\xC3\xA8re") {
            value = 1;
        } else if (part == "second" || part == "seconde") {
            value = 2;
        } else {
            value = cardinal::words_to_number(part);
        }
        if (!value) return std::nullopt;
        return decimalString(*value) + ending.suffix;
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::fr::ordinal
