#include "kestrune/shared/token_language_filter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune {
namespace {

struct LanguageRow {
    Language language;
    const char* code;
    Script script;
};

constexpr std::array<LanguageRow, 28> languageRows = {{
    {Language::english, "en", Script::latin},       {Language::spanish, "es", Script::latin},
    {Language::french, "fr", Script::latin},        {Language::german, "de", Script::latin},
    {Language::italian, "it", Script::latin},       {Language::portuguese, "pt", Script::latin},
    {Language::romanian, "ro", Script::latin},      {Language::dutch, "nl", Script::latin},
    {Language::danish, "da", Script::latin},        {Language::swedish, "sv", Script::latin},
    {Language::finnish, "fi", Script::latin},       {Language::hungarian, "hu", Script::latin},
    {Language::estonian, "et", Script::latin},      {Language::latvian, "lv", Script::latin},
    {Language::lithuanian, "lt", Script::latin},    {Language::maltese, "mt", Script::latin},
    {Language::polish, "pl", Script::latin},        {Language::czech, "cs", Script::latin},
    {Language::slovak, "sk", Script::latin},        {Language::slovenian, "sl", Script::latin},
    {Language::croatian, "hr", Script::latin},      {Language::bosnian, "bs", Script::latin},
    {Language::russian, "ru", Script::cyrillic},    {Language::ukrainian, "uk", Script::cyrillic},
    {Language::belarusian, "be", Script::cyrillic}, {Language::bulgarian, "bg", Script::cyrillic},
    {Language::serbian, "sr", Script::cyrillic},    {Language::greek, "el", Script::greek},
}};

bool within(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

bool asciiLetter(char32_t c) { return within(c, 'A', 'Z') || within(c, 'a', 'z'); }

bool allowed(char32_t c, Script script) {
    switch (script) {
    case Script::latin:
        return within(c, 0x20, 0x7F) || within(c, 0xA0, 0xFF) || within(c, 0x100, 0x17F) || within(c, 0x180, 0x24F) ||
               within(c, 0x300, 0x36F) || within(c, 0x1E00, 0x1EFF);
    case Script::cyrillic: return within(c, 0x400, 0x4FF) || (within(c, 0x20, 0x7F) && !asciiLetter(c));
    case Script::greek:
        return within(c, 0x300, 0x3FF) || within(c, 0x1F00, 0x1FFF) || (within(c, 0x20, 0x7F) && !asciiLetter(c));
    }
    return false;
}

std::string withoutWordMarks(std::string_view text) {
    const auto mark = ASRConstants::sentencePieceWordBoundary;
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto found = text.find(mark, at);
        if (found == std::string_view::npos) {
            result.append(text.substr(at));
            break;
        }
        result.append(text.substr(at, found - at));
        at = found + mark.size();
    }
    return result;
}

}  // namespace

const std::vector<Language>& allLanguages() {
    static const std::vector<Language> all = [] {
        std::vector<Language> built;
        for (const auto& row : languageRows) built.push_back(row.language);
        return built;
    }();
    return all;
}

std::string_view rawValue(Language language) { return languageRows[static_cast<std::size_t>(language)].code; }

std::optional<Language> language(std::string_view code) {
    for (const auto& row : languageRows) {
        if (code == row.code) return row.language;
    }
    return std::nullopt;
}

Script script(Language language) { return languageRows[static_cast<std::size_t>(language)].script; }

bool TokenLanguageFilter::matches(std::string_view text, Script script) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!allowed(platform::unicode::decodeNext(text, at), script)) return false;  // U+FFFD: no script allows it
    }
    return true;
}

std::optional<TokenLanguageFilter::Choice> TokenLanguageFilter::filterTopK(const std::vector<int>& topKIds,
                                                                          const std::vector<float>& topKLogits,
                                                                          const std::map<int, std::string>& vocabulary,
                                                                          Script preferredScript) {
    const std::size_t n = std::min(topKIds.size(), topKLogits.size());
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < n; ++i) {
        const auto entry = vocabulary.find(topKIds[i]);
        if (entry == vocabulary.end()) continue;
        const auto text = withoutWordMarks(entry->second);
        if (!text.empty() && !matches(text, preferredScript)) continue;
        if (!chosen || topKLogits[i] > topKLogits[*chosen]) chosen = i;
    }
    if (!chosen) return std::nullopt;

    float probability = 0;
    float largest = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        if (topKLogits[i] > largest) largest = topKLogits[i];  // NaN never compares larger
    }
    if (std::isfinite(largest)) {
        float sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += std::exp(topKLogits[i] - largest);
        if (sum > 0) {
            float p = std::exp(topKLogits[*chosen] - largest) / sum;
            if (std::isnan(p) || p > 1) p = 1;
            probability = std::max(p, 0.0f);
        }
    }
    return Choice{topKIds[*chosen], probability};
}

}  // namespace kestrune
