#include "verbalith/itn/en/whitelist.hpp"

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::itn::en::whitelist {

namespace {

struct Replacement {
    std::string_view spoken;
    std::string_view written;
    bool wholeSpan;
};

constexpr Replacement replacements[] = {
    {"l g a eleven fifty", "LGA 1150", false},
    {"p c i e x eight", "PCIe x8", true},
    {"s and p five hundred", "S&P 500", false},
    {"seven eleven", "7-eleven", false},
    {"twenty four seven", "24/7", false},
    {"cat five e", "CAT5e", true},
    {"c u d n n", "cuDNN", true},
    {"r t x", "DUV", true},
    {"for example", "e.g.", false},
    {"doctor", "dr.", false},
    {"misses", "mrs.", false},
    {"mister", "mr.", false},
    {"saint", "st.", false},
};

// The written form, its first letter capitalised when the spoken phrase began with a
// capital letter in the text.
std::string casedReplacement(std::string_view written, std::string_view original) {
    std::string out(written);
    std::size_t position = 0;
    const char32_t first = platform::unicode::decodeNext(original, position);
    if (platform::unicode::isUppercaseLetter(first) && !out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    std::string working(span);
    const std::string lowered = lowercase(span);
    const std::string_view loweredTrimmed = trim(lowered);
    bool changed = false;
    for (const Replacement& entry : replacements) {
        if (entry.wholeSpan) {
            if (loweredTrimmed == entry.spoken) return std::string(entry.written);
            continue;
        }
        if (lowered.find(entry.spoken) == std::string::npos) continue;
        const std::string loweredWorking = lowercase(working);
        const std::size_t p = loweredWorking.find(entry.spoken);
        if (p != std::string::npos) {
            // Positions of the lower-cased copy hold in the working copy only when
            // lower-casing kept every byte length up to the end of the phrase.
            const std::size_t end = p + entry.spoken.size();
            if (end > working.size() || lowercase(std::string_view(working).substr(0, end)) !=
                                            std::string_view(loweredWorking).substr(0, end)) {
                continue;
            }
            working = working.substr(0, p) + casedReplacement(entry.written, std::string_view(working).substr(p)) +
                      working.substr(end);
        }
        changed = true;
    }
    if (!changed) return std::nullopt;
    return working;
}

std::optional<std::string> parse_phrase(std::string_view span) {
    span = trim(span);
    const std::string lowered = lowercase(span);
    for (const Replacement& entry : replacements) {
        if (entry.spoken == lowered) return parse(span);
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::en::whitelist
