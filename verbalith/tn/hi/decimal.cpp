#include "verbalith/tn/hi/decimal.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/hi/separated_numbers.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::decimal {

const std::vector<std::string_view>& scale_words() {
    static const std::vector<std::string_view> words = {"crore", "lakh", "hazaar"};
    return words;
}

std::optional<std::string> parse(std::string_view span) {
    // The scale words hold no ".", so a span without one has no decimal point; with
    // one, the shared reading splits at the first ".", never at a ",".
    span = trim(span);
    const std::size_t point = span.find('.');
    if (point == std::string_view::npos) return std::nullopt;
    static const DecimalStyle style{&scale_words(), &number_to_words, digit_words(), " dashmlav ", "rhin "};
    // "123,456.78", "1,23,456.78": the commas group the whole part. Left to the cardinal
    // reader, which drops every mark, the value came out a hundred times too large.
    // Most windows with a point are a sentence's words before its full stop: the whole part
    // is looked at only when a comma stands among the digits just before the point.
    std::size_t begin = point;
    while (begin > 0 && ((span[begin - 1] >= '0' && span[begin - 1] <= '9') || span[begin - 1] == ',')) --begin;
    const std::string_view whole = span.substr(0, point);
    if (point - begin > 4 && (begin == 0 || (begin == 1 && span[0] == '-')) && is_grouped_number(whole.substr(begin))) {
        std::string ungrouped;
        for (const char c : whole)
            if (c != ',') ungrouped.push_back(c);
        ungrouped.append(span.substr(point));
        return parse_decimal(ungrouped, style);
    }
    return parse_decimal(span, style);
}

}  // namespace verbalith::tn::hi::decimal
