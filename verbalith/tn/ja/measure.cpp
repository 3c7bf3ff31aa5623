#include "verbalith/tn/ja/measure.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/cjk_digits.hpp"
#include "verbalith/tn/shared/unit_candidates.hpp"

namespace verbalith::tn::ja::measure {

namespace {

std::optional<std::string> withUnit(std::string_view span, std::string_view symbol, const UnitInfo& unit) {
    // ", 50 Hz" after a word keeps its comma.
    const std::string_view written = trim(span.substr(0, span.size() - symbol.size()));
    if (written.empty() || !(isAsciiDigit(written.front()) || written.front() == '-' || written.front() == '.')) return std::nullopt;
    const std::optional<UnitNumber> number = read_unit_number(written);
    if (!number || static_cast<std::uint64_t>(number->integer) >= READABLE_LIMIT) return std::nullopt;
    std::string out = number->negative ? "mainasu " : "";
    out += number_to_words(number->integer);
    if (number->fraction) {
        // A separator inside the fraction is skipped; "5. km" has nothing to say after "ten".
        const std::string digits = spell_digits(*number->fraction);
        if (digits.empty()) return std::nullopt;
        out += " ten " + digits;
    }
    return out + " " + std::string(unit.spoken);
}

}  // namespace

const std::unordered_map<std::string_view, UnitInfo>& UNITS() {
    static const std::unordered_map<std::string_view, UnitInfo> units = {
        {"mm", {"mirimeetoru"}},
        {"cm", {"senchimeetoru"}},
        {"m", {"meetoru"}},
        {"km", {"kiromeetoru"}},
        {"in", {"inchi"}},
        {"ft", {"fiito"}},
        {"mi", {"mairu"}},
        {"mg", {"miriguramu"}},
        {"g", {"guramu"}},
        {"kg", {"kiroguramu"}},
        {"lb", {"pondo"}},
        {"oz", {"onsu"}},
        {"t", {"ton"}},
        {"ml", {"miririttoru"}},
        {"l", {"rittoru"}},
        {"L", {"rittoru"}},
        {"km/h", {"kiromeetoru mai ji"}},
        {"mph", {"mairu mai ji"}},
        {"m/s", {"meetoru mai byou"}},
        {"s", {"byou"}},
        {"sec", {"byou"}},
        {"min", {"fun"}},
        {"h", {"jikan"}},
        {"hr", {"jikan"}},
        {"\xC2\xB0" "C", {"do"}},
        {"\xC2\xB0" "F", {"do"}},
        {"KB", {"kirobaito"}},
        {"MB", {"megabaito"}},
        {"GB", {"gigabaito"}},
        {"TB", {"terabaito"}},
        {"%", {"paasento"}},
        {"Hz", {"herutsu"}},
        {"kHz", {"kiroherutsu"}},
        {"MHz", {"megaherutsu"}},
        {"GHz", {"gigaherutsu"}},
    };
    return units;
}

namespace {

std::optional<std::string> reading(std::string_view span) {
    return first_unit_reading(UNITS(), span, &withUnit);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // Every reading needs the number's digits: most windows of a sentence have none.
    if (std::none_of(span.begin(), span.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (std::optional<std::string> said = reading(span)) return said;
    return read_unit_before_cjk(span, &reading);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    // The unit's symbol holds no comma: one in the span is the number's.
    if (span.find(',') == std::string_view::npos) return parse(span);
    const std::string_view trimmed = trim(span);
    std::size_t numberEnd = 0;
    while (numberEnd < trimmed.size() && std::string_view("0123456789,. -").find(trimmed[numberEnd]) != std::string_view::npos) ++numberEnd;
    if (!groups_by_thousands(trimmed.substr(0, numberEnd))) return std::nullopt;
    std::string grouped(trimmed);
    grouped.erase(std::remove(grouped.begin(), grouped.begin() + static_cast<std::ptrdiff_t>(numberEnd), ','),
                  grouped.begin() + static_cast<std::ptrdiff_t>(numberEnd));
    return parse(grouped);
}

}  // namespace verbalith::tn::ja::measure
