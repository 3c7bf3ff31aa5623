#include "kestrune/tts/ssml/ssml_processor.hpp"

#include <algorithm>

#include "kestrune/tts/shared/unicode_scalars.hpp"
#include "kestrune/tts/ssml/say_as_interpreter.hpp"
#include "kestrune/tts/ssml/ssml_tag_parser.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/words.hpp"

namespace kestrune::tts {
namespace {

// Apostrophes and primes that belong to a word (don't, phonetic primes).
bool isPhoneticApostrophe(std::string_view cluster) {
    return cluster == "'" || cluster == "\u02BC" || cluster == "\u201B" || cluster == "\u2035" || cluster == "\u2032";
}

bool isWordCharacter(std::string_view cluster) {
    std::size_t position = 0;
    const char32_t first = platform::unicode::decodeNext(cluster, position);
    if (platform::unicode::isAlphabetic(first) || platform::unicode::hasNumericType(first)) return true;
    if (isPhoneticApostrophe(cluster)) return true;
    for (position = 0; position < cluster.size();) {
        if (platform::unicode::isEmoji(platform::unicode::decodeNext(cluster, position))) return true;
    }
    return false;
}

// Words that end before the end of `prefix`; a word still open there is not counted.
std::int64_t countWordsBefore(std::string_view prefix) {
    std::int64_t count = 0;
    bool insideWord = false;
    for (std::string_view cluster : platform::unicode::graphemes(prefix)) {
        if (isWordCharacter(cluster)) {
            insideWord = true;
        } else if (insideWord) {
            ++count;
            insideWord = false;
        }
    }
    return count;
}

std::vector<std::string> tokenizePhonemes(std::string_view phonemes) {
    const std::string_view trimmed = platform::unicode::trimmingSpacesAndTabs(phonemes);
    if (trimmed.find(' ') == std::string_view::npos) return {std::string(trimmed)};
    std::vector<std::string> tokens;
    for (std::string_view piece : platform::unicode::splitDroppingEmpty(trimmed, ' ')) tokens.emplace_back(piece);
    return tokens;
}

std::vector<std::string> scalarsOf(std::string_view text) {
    const std::vector<std::string_view> views = unicodeScalars(text);
    return {views.begin(), views.end()};
}

}  // namespace

SSMLProcessingResult SSMLProcessor::process(std::string_view text) {
    if (text.find('<') == std::string_view::npos) return {std::string(text), {}};
    const std::vector<SSMLParsedTag> tags = SSMLTagParser::parse(text);
    if (tags.empty()) return {std::string(text), {}};

    // Tags never overlap, so the text is rebuilt front to back; each replacement's start
    // in the result is where its word count ends.
    struct Replacement {
        const SSMLParsedTag* tag;
        std::string words;
        std::size_t outputStart = 0;
    };
    std::vector<Replacement> replacements;  // latest tag first, as parsed
    for (const SSMLParsedTag& tag : tags) {
        std::string words = std::visit(
            [](const auto& value) -> std::string {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, SSMLParsedTag::Phoneme>) {
                    return value.content;
                } else if constexpr (std::is_same_v<T, SSMLParsedTag::Sub>) {
                    return value.alias;
                } else {
                    return SayAsInterpreter::interpret(value.content, value.interpretAs,
                                                       value.format ? std::optional<std::string_view>(*value.format)
                                                                    : std::nullopt);
                }
            },
            tag.type);
        replacements.push_back({&tag, std::move(words)});
    }
    std::string output;
    std::size_t copied = 0;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        output.append(text.substr(copied, it->tag->range.lower - copied));
        it->outputStart = output.size();
        output += it->words;
        copied = it->tag->range.upper;
    }
    output.append(text.substr(copied));

    std::vector<TtsPhoneticOverride> overrides;
    for (const Replacement& replacement : replacements) {
        const auto* phoneme = std::get_if<SSMLParsedTag::Phoneme>(&replacement.tag->type);
        if (!phoneme) continue;
        overrides.emplace_back(countWordsBefore(std::string_view(output).substr(0, replacement.outputStart)),
                               tokenizePhonemes(phoneme->ph), scalarsOf(phoneme->ph), phoneme->ph,
                               std::string(platform::unicode::trimmingSpacesAndTabs(phoneme->content)));
    }
    std::stable_sort(overrides.begin(), overrides.end(),
                     [](const TtsPhoneticOverride& a, const TtsPhoneticOverride& b) { return a.wordIndex < b.wordIndex; });
    return {std::move(output), std::move(overrides)};
}

}  // namespace kestrune::tts
