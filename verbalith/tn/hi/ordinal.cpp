#include "verbalith/tn/hi/ordinal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::ordinal {

namespace {

constexpr std::string_view ORDINAL_WORDS_1_TO_10[] = {"pehla",      "doosra",   "teesra",   "chautha",
                                                      "paanchvaan", "chhathvaan", "saatvaan", "aathvaan",
                                                      "nauvaan",    "dasvaan"};

std::size_t endingLength(std::string_view span) {
    if (span.ends_with("vaan") || span.ends_with("veen")) return 4;
    for (const std::string_view ending : {"st", "nd", "rd", "th"}) {
        if (span.ends_with(ending)) return 2;
    }
    return 0;
}

// Digits and a Devanagari ending: "1ला", "2री", "4थे", "6ठा" are words of their own,
// "5वां", "5वीं", "5वें" the number's words and the ending.
std::optional<std::string> devanagariOrdinal(std::string_view text) {
    struct Own {
        std::int64_t value;
        std::string_view ending, word;
    };
    static constexpr Own own[] = {
        {1, "ला", "pehla"},   {1, "ली", "pehli"},   {1, "ले", "pehle"},   {2, "रा", "doosra"},   {2, "री", "doosri"},
        {2, "रे", "doosre"},  {3, "रा", "teesra"},  {3, "री", "teesri"},  {3, "रे", "teesre"},   {4, "था", "chautha"},
        {4, "थी", "chauthi"}, {4, "थे", "chauthe"}, {6, "ठा", "chhatha"}, {6, "ठी", "chhathi"}, {6, "ठे", "chhathe"},
    };
    struct Generic {
        std::string_view ending, spoken;
    };
    static constexpr Generic generic[] = {{"वां", "vaan"}, {"वाँ", "vaan"}, {"वीं", "veen"}, {"वें", "ven"}};
    for (const Own& o : own) {
        if (!text.ends_with(o.ending)) continue;
        const std::optional<std::int64_t> value = parse_int64_digits(text.substr(0, text.size() - o.ending.size()));
        if (value && *value == o.value) return std::string(o.word);
    }
    for (const Generic& g : generic) {
        if (!text.ends_with(g.ending)) continue;
        const std::optional<std::int64_t> value = parse_int64_digits(text.substr(0, text.size() - g.ending.size()));
        if (!value || *value == 0) return std::nullopt;
        return number_to_words(*value) + std::string(g.spoken);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    // Every reading below opens with ASCII digits; most spans of a sentence hold none,
    // and each would be asked for some twenty endings.
    if (trimmed.empty() || trimmed.front() < '0' || trimmed.front() > '9') return std::nullopt;
    if (std::optional<std::string> out = devanagariOrdinal(trimmed)) return out;
    const std::size_t ending = endingLength(trimmed);
    if (ending == 0) return std::nullopt;
    const std::optional<std::int64_t> value = parse_int64_digits(trimmed.substr(0, trimmed.size() - ending));
    if (!value || *value == 0) return std::nullopt;
    if (*value <= 10) return std::string(ORDINAL_WORDS_1_TO_10[*value - 1]);
    return number_to_words(*value) + "vaan";
}

}  // namespace verbalith::tn::hi::ordinal
