// The replace rule shared by the Replace decoder and the Replace normalizer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode/regex.hpp"
#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers {

struct StringReplacePattern {
    enum class Kind { regexp, string };
    Kind kind;
    std::shared_ptr<const platform::unicode::Regex> regexp;  // for regexp
    std::string pattern;                                     // for string
    std::string replacement;                                 // a "$n" template for regexp, literal for string

    // "content" is the replacement; "pattern" holds "String" or "Regex". Nothing when
    // either is unusable. Throws TokenizerConfigurationError ("Cannot build regexp from
    // ...") when the expression does not compile.
    static std::optional<StringReplacePattern> from(const hub::Config& config);

    std::string apply(std::string_view text) const;
};

}  // namespace tarvenic::tokenizers
