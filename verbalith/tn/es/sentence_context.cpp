#include "verbalith/tn/es/sentence_context.hpp"

#include "verbalith/tn/es/number_words.hpp"

#include "verbalith/tn/shared/european_context.hpp"
#include "verbalith/tn/shared/word_rewrites.hpp"

namespace verbalith::tn::es {

namespace {

const ScaledAmounts& scaledAmounts() {
    static const ScaledAmounts amounts{
        {{"MM", "mil millones", "mil millones"}, {"M", "millones", "millon"}, {"mill", "millones", "millon"},
         {"mil M", "mil millones", "mil millones"}},
        {{"\xE2\x82\xAC", "euros"}, {"EUR", "euros"}, {"$", "dolares"}, {"USD", "dolares"}, {"\xC2\xA3", "libras"},
         {"\xC2\xA5", "yenes"}},
        "de ", false, ""};
    return amounts;
}

const MonthShortForms& monthShortForms() {
    static const MonthShortForms months{
        {{"ene", "enero"}, {"feb", "febrero"}, {"mar", "marzo"}, {"abr", "abril"}, {"may", "mayo"}, {"jun", "junio"},
         {"jul", "julio"}, {"ago", "agosto"}, {"sep", "septiembre"}, {"sept", "septiembre"}, {"set", "septiembre"},
         {"oct", "octubre"}, {"nov", "noviembre"}, {"dic", "diciembre"}},
        "de ", false};
    return months;
}

}  // namespace

std::string read_in_context(std::string_view written) {
    const std::optional<std::string> offsets = say_clock_offsets(written, {"mas", "menos", digit_words()});
    const std::string_view text = offsets ? std::string_view(*offsets) : written;
    // Most sentences hold no scale's short form and no month's: nothing to split for them.
    if (text.find(" M") == std::string_view::npos && text.find("mill") == std::string_view::npos &&
        text.find('.') == std::string_view::npos)
        return std::string(text);
    WordRewrites rewrites(text);
    read_scaled_amounts(rewrites, scaledAmounts());
    read_month_short_forms(rewrites, monthShortForms());
    return rewrites.result();
}

}  // namespace verbalith::tn::es
