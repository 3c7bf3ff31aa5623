#include "kestrune/tts/ssml/ssml_tag_parser.hpp"

#include <algorithm>

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;
using platform::unicode::RegexMatch;

std::string_view group(std::string_view text, const RegexMatch& match, std::size_t index) {
    if (index >= match.groups.size() || !match.groups[index]) return {};
    const auto range = *match.groups[index];
    return text.substr(range.lower, range.upper - range.lower);
}

std::optional<std::string> attribute(std::string_view attributes, std::string_view name) {
    const Regex regex("(?i)\\b" + std::string(name) + R"(\s*=\s*["']([^"']*)["'])");
    const auto match = regex.firstMatch(attributes, 0, attributes.size());
    if (!match) return std::nullopt;
    return std::string(group(attributes, *match, 1));
}

template <class Make>
void collect(std::string_view text, const Regex& regex, std::vector<SSMLParsedTag>& tags, Make make) {
    for (const RegexMatch& match : regex.matches(text)) {
        std::optional<SSMLParsedTag::TagType> type = make(group(text, match, 1), std::string(group(text, match, 2)));
        if (type) tags.push_back({std::move(*type), match.range()});
    }
}

}  // namespace

std::vector<SSMLParsedTag> SSMLTagParser::parse(std::string_view text) {
    static const Regex phonemePattern(R"((?i)<phoneme\s+([^>]+)>([^<]*)</phoneme>)");
    static const Regex subPattern(R"((?i)<sub\s+([^>]+)>([^<]*)</sub>)");
    static const Regex sayAsPattern(R"((?i)<say-as\s+([^>]+)>([^<]*)</say-as>)");

    std::vector<SSMLParsedTag> tags;
    collect(text, phonemePattern, tags,
            [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                auto ph = attribute(attributes, "ph");
                if (!ph) return std::nullopt;
                return SSMLParsedTag::Phoneme{attribute(attributes, "alphabet").value_or("ipa"), std::move(*ph),
                                              std::move(content)};
            });
    collect(text, subPattern, tags,
            [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                auto alias = attribute(attributes, "alias");
                if (!alias) return std::nullopt;
                return SSMLParsedTag::Sub{std::move(*alias), std::move(content)};
            });
    collect(text, sayAsPattern, tags,
            [](std::string_view attributes, std::string content) -> std::optional<SSMLParsedTag::TagType> {
                auto interpretAs = attribute(attributes, "interpret-as");
                if (!interpretAs) return std::nullopt;
                return SSMLParsedTag::SayAs{std::move(*interpretAs), attribute(attributes, "format"),
                                            std::move(content)};
            });
    std::stable_sort(tags.begin(), tags.end(), [](const SSMLParsedTag& a, const SSMLParsedTag& b) {
        return a.range.lower > b.range.lower;
    });
    return tags;
}

}  // namespace kestrune::tts
