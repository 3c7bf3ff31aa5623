#include "tarvenic/tokenizers/string_replace_pattern.hpp"

#include "platform/unicode/text_search.hpp"
#include "tarvenic/tokenizers/tokenizer_error.hpp"

namespace tarvenic::tokenizers {

std::optional<StringReplacePattern> StringReplacePattern::from(const hub::Config& config) {
    const auto replacement = config["content"].string();
    if (!replacement) return std::nullopt;
    const hub::Config pattern = config["pattern"];
    if (auto text = pattern["String"].string()) {
        return StringReplacePattern{Kind::string, nullptr, std::move(*text), *replacement};
    }
    if (auto text = pattern["Regex"].string()) {
        try {
            return StringReplacePattern{Kind::regexp, std::make_shared<const platform::unicode::Regex>(*text), *text,
                                        *replacement};
        } catch (const platform::unicode::RegexError&) {
            throw TokenizerConfigurationError("Cannot build regexp from " + *text);
        }
    }
    return std::nullopt;
}

std::string StringReplacePattern::apply(std::string_view text) const {
    if (kind == Kind::regexp) return regexp->replacingMatches(text, replacement);
    return platform::unicode::replacingOccurrences(text, pattern, replacement);
}

}  // namespace tarvenic::tokenizers
