#include "verbalith/itn/fr/fraction.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::fr::fraction {

namespace {

#define IEME "i\xC3\xA8me"
constexpr std::pair<std::string_view, int> denominators[] = {
    {"quatr" IEME, 4},  {"cinqu" IEME, 5},  {"six" IEME, 6},     {"sept" IEME, 7},   {"huit" IEME, 8},
    {"neuv" IEME, 9},   {"dix" IEME, 10},   {"onz" IEME, 11},    {"douz" IEME, 12},  {"treiz" IEME, 13},
    {"quatorz" IEME, 14}, {"quinz" IEME, 15}, {"seiz" IEME, 16}, {"dix-sept" IEME, 17}, {"dix-huit" IEME, 18},
    {"dix-neuv" IEME, 19}, {"vingt" IEME, 20}, {"trent" IEME, 30}, {"quarant" IEME, 40}, {"cinquant" IEME, 50},
    {"soixant" IEME, 60}, {"soixante-dix" IEME, 70}, {"quatre-vingt" IEME, 80}, {"quatre-vingt-dix" IEME, 90},
    {"cent" IEME, 100},
};
#undef IEME

std::optional<Int128> wholeOf(std::string_view text) {
    if (text == "un" || text == "une") return 1;
    return cardinal::words_to_number(text);
}

}  // namespace

std::optional<std::string> parse_simple_fraction(std::string_view text) {
    text = trim(text);
    if (text == "demi") return std::string("1/2");
    std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2) return std::nullopt;
    std::string_view last = words.back();
    int denominator = 0;
    if (last == "demi" || last == "demis") {
        denominator = 2;
    } else if (last == "tiers") {
        denominator = 3;
    } else if (last == "quart" || last == "quarts") {
        denominator = 4;
    } else {
        if (last.back() == 's') last.remove_suffix(1);
        for (const auto& [word, value] : denominators) {
            if (last == word) denominator = value;
        }
        if (denominator == 0) return std::nullopt;
    }
    std::string top;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) top += (top.empty() ? "" : " ") + std::string(words[i]);
    const std::optional<Int128> numerator = wholeOf(trim(top));
    if (!numerator) return std::nullopt;
    return decimalString(*numerator) + "/" + std::to_string(denominator);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (const std::size_t et = text.find(" et "); et != std::string_view::npos) {
        const std::optional<Int128> whole = wholeOf(trim(text.substr(0, et)));
        const std::optional<std::string> part = parse_simple_fraction(text.substr(et + 4));
        if (whole && part) return decimalString(*whole) + " " + *part;
    }
    return parse_simple_fraction(text);
}

void keep_halves_of_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const std::size_t n = pretokens.size();
    if (n < 2) return;
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    const auto counts = [&](std::size_t k) {
        const std::string word = lowercase(pretokens[k].text);
        return word == "et" || (!word.empty() && word.front() >= '0' && word.front() <= '9') || cardinal::number_rules().isNumberWord(word);
    };
    for (std::size_t k = 0; k < n; ++k) {
        if (!equalsIgnoringAsciiCase(pretokens[k].text, "demi") || inRun(k)) continue;
        if (k > 0 && !pretokens[k].prefix.empty() && counts(k - 1)) continue;
        if (k + 1 < n && !pretokens[k + 1].prefix.empty() && !inRun(k + 1) && !counts(k + 1)) {
            claim_run(runs, k, k + 2);
        } else if (k > 0 && !pretokens[k].prefix.empty() && !inRun(k - 1)) {
            claim_run(runs, k - 1, k + 1);
        }
    }
}

}  // namespace verbalith::itn::fr::fraction
