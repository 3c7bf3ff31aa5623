#include "verbalith/itn/de/ordinal.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::ordinal {

namespace {

constexpr std::string_view smallOrdinals[] = {
    "nullte",  "nullter",  "nulltem",  "nulltes",  "erste",   "erster",   "erstem",   "erstes",
    "zweite",  "zweiter",  "zweitem",  "zweites",  "dritte",  "dritter",  "drittem",  "drittes",
    "vierte",  "vierter",  "viertem",  "viertes",  "f\xC3\xBCnfte", "f\xC3\xBCnfter", "f\xC3\xBCnftem", "f\xC3\xBCnftes",
    "sechste", "sechster", "sechstem", "sechstes", "siebte",  "siebter",  "siebtem",  "siebtes",
    "achte",   "achter",   "achtem",   "achtes",   "neunte",  "neunter",  "neuntem",  "neuntes",
};

constexpr std::string_view leadingWords[] = {"dem ", "der ", "des ", "die ", "das ", "den ",
                                             "am ",  "im ",  "vom ", "zum ", "beim "};

// No "sten" or "ten": the dative forms are no ordinals here.
constexpr std::string_view endings[] = {"stem", "stes", "ster", "ste", "tem", "tes", "ter", "te"};

// The reader declines a lone "hundert" or "tausend", but "hundertste" is the 100th.
std::optional<Int128> stemValue(std::string_view stem) {
    if (std::optional<Int128> value = cardinal::words_to_number(stem)) return value;
    if (const auto scale = cardinal::SCALES().find(stem); scale != cardinal::SCALES().end()) return scale->second;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (std::find(std::begin(smallOrdinals), std::end(smallOrdinals), text) != std::end(smallOrdinals)) {
        return std::string(text);
    }
    std::string_view article;
    std::string_view word = text;
    for (const std::string_view leading : leadingWords) {
        if (!text.starts_with(leading)) continue;
        article = leading.substr(0, leading.size() - 1);
        word = text.substr(leading.size());
        break;
    }
    for (const std::string_view ending : endings) {
        if (!word.ends_with(ending) || word.size() == ending.size()) continue;
        const std::optional<Int128> value = stemValue(word.substr(0, word.size() - ending.size()));
        if (!value || *value < 10) continue;
        const std::string number = decimalString(*value) + ".";
        return article.empty() ? number : std::string(article) + " " + number;
    }
    return std::nullopt;
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    return parse_in_sentence_lowered(span, lowercase(span));
}

std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered) {
    std::optional<std::string> written = parse_lowered(span, lowered);
    if (!written) return std::nullopt;
    // The article as the sentence has it: "Der einundzwanzigste" is "Der 21.".
    const std::string_view text = trim(span);
    const std::size_t space = text.find(' ');
    if (space != std::string_view::npos && written->starts_with(lowercase(text.substr(0, space)) + " ")) {
        written->replace(0, space, text.substr(0, space));
    }
    return written;
}

}  // namespace verbalith::itn::de::ordinal
