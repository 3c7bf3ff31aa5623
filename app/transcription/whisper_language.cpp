#include "app/transcription/whisper_language.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>

#include "osmilune/core/constants.hpp"
#include "platform/unicode/icu_text.hpp"

namespace quorvane::transcription {

namespace {

// "haitian creole" -> "Haitian Creole", for codes ICU has no English name for.
std::string capitalized(std::string_view name) {
    std::string result(name);
    bool wordStart = true;
    for (auto& c : result) {
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        wordStart = c == ' ';
    }
    return result;
}

std::optional<std::string> englishName(const std::string& code) {
    const icu::Locale locale(code.c_str());
    icu::UnicodeString name;
    locale.getDisplayLanguage(icu::Locale("en"), name);
    const std::string text = platform::unicode::fromIcuText(name);
    // ICU answers with the code itself when it knows no name.
    if (text.empty() || text == code) return std::nullopt;
    return text;
}

}  // namespace

const std::vector<WhisperLanguage::Entry>& WhisperLanguage::all() {
    static const std::vector<Entry> entries = [] {
        std::map<std::string, std::string> names;
        for (const auto& [name, code] : osmilune::Constants::languages()) {
            names[code] = englishName(code).value_or(capitalized(name));
        }
        std::vector<Entry> list;
        for (const auto& [code, name] : names) list.push_back({code, name});
        std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
        return list;
    }();
    return entries;
}

std::vector<std::string> WhisperLanguage::enabled(std::string_view value) {
    std::vector<std::string> codes;
    while (true) {
        const auto comma = value.find(',');
        const auto piece = value.substr(0, comma);
        const bool known = std::any_of(all().begin(), all().end(), [&](const Entry& entry) { return entry.code == piece; });
        if (!piece.empty() && known) codes.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    if (codes.empty()) codes.emplace_back("en");
    return codes;
}

std::optional<std::string> WhisperLanguage::current(const platform::Preferences& preferences) {
    return current(preferences.string(languageKey).value_or("en"), preferences.string(enabledKey).value_or("en"));
}

std::optional<std::string> WhisperLanguage::current(std::string_view chosen, std::string_view enabledValue) {
    const auto codes = enabled(enabledValue);
    if (chosen == "auto" && codes.size() >= 2) return std::nullopt;
    if (std::find(codes.begin(), codes.end(), chosen) != codes.end()) return std::string(chosen);
    return codes.front();
}

}  // namespace quorvane::transcription
