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

// For each offset of `offsets` (ascending), the words of `text` that end before it; a word
// still open there is not counted. One pass over the text: the clusters of a prefix are
// the text's own up to the last boundary within it, and then what is left of the cluster
// the offset cuts.
std::vector<std::int64_t> wordsBefore(std::string_view text, const std::vector<std::size_t>& offsets) {
    const std::vector<std::size_t> boundaries = platform::unicode::graphemeBoundaries(text);
    std::vector<std::int64_t> counts;
    counts.reserve(offsets.size());
    std::int64_t count = 0;
    bool insideWord = false;
    std::size_t next = 1;  // the boundary that ends the next cluster to read
    for (const std::size_t offset : offsets) {
        for (; next < boundaries.size() && boundaries[next] <= offset; ++next) {
            const std::string_view cluster = text.substr(boundaries[next - 1], boundaries[next] - boundaries[next - 1]);
            if (isWordCharacter(cluster)) {
                insideWord = true;
            } else if (insideWord) {
                ++count;
                insideWord = false;
            }
        }
        const std::size_t cut = boundaries[next - 1];
        const bool cutClusterEndsWord = cut < offset && insideWord && !isWordCharacter(text.substr(cut, offset - cut));
        counts.push_back(count + (cutClusterEndsWord ? 1 : 0));
    }
    return counts;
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

    // Counted in one pass, front to back: a count per tag over its whole prefix grows with
    // the square of a text of many tags.
    std::vector<std::size_t> starts;
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) starts.push_back(it->outputStart);
    const std::vector<std::int64_t> wordCounts = wordsBefore(output, starts);

    std::vector<TtsPhoneticOverride> overrides;
    for (std::size_t index = 0; index < replacements.size(); ++index) {
        const Replacement& replacement = replacements[index];
        const auto* phoneme = std::get_if<SSMLParsedTag::Phoneme>(&replacement.tag->type);
        if (!phoneme) continue;
        overrides.emplace_back(wordCounts[replacements.size() - 1 - index],
                               tokenizePhonemes(phoneme->ph), scalarsOf(phoneme->ph), phoneme->ph,
                               std::string(platform::unicode::trimmingSpacesAndTabs(phoneme->content)));
    }
    std::stable_sort(overrides.begin(), overrides.end(),
                     [](const TtsPhoneticOverride& a, const TtsPhoneticOverride& b) { return a.wordIndex < b.wordIndex; });
    return {std::move(output), std::move(overrides)};
}

}  // namespace kestrune::tts
