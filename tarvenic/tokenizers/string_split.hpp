// Cutting text at the matches of a pattern. Positions are byte offsets into UTF-8 text
// that fall on character (extended grapheme cluster) boundaries where a search steps on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/regex.hpp"
#include "tarvenic/config/config.hpp"

namespace tarvenic::tokenizers {

using platform::unicode::Regex;
using platform::unicode::TextRange;

// A regular expression, or plain text whose characters compare by canonical equivalence.
class SearchPattern {
public:
    // Throws platform::unicode::RegexError when the expression does not compile.
    static SearchPattern regularExpression(std::string_view pattern);
    static SearchPattern regularExpression(std::shared_ptr<const Regex> compiled);
    static SearchPattern plainText(std::string_view text);

    const Regex* regex() const { return regex_.get(); }
    const std::string& text() const { return text_; }

private:
    std::shared_ptr<const Regex> regex_;
    std::string text_;
};

enum class SplitDelimiterBehavior { removed, isolated, mergedWithPrevious, mergedWithNext };

// Every match, left to right; after an empty match the scan steps one character on.
std::vector<TextRange> ranges(std::string_view text, const SearchPattern& pattern);
// The same scan, handing each match to `visit` as it is found.
void forEachRange(std::string_view text, const SearchPattern& pattern, const std::function<void(TextRange)>& visit);

// The pieces between matches (and the matches too when includeSeparators); empty
// matches delimit nothing and empty pieces are omitted.
std::vector<std::string> split(std::string_view text, const SearchPattern& pattern, bool includeSeparators);

std::vector<std::string> split(std::string_view text, const SearchPattern& pattern, SplitDelimiterBehavior behavior);

// The text cut at every match, each match represented by its last participating capture
// group (group 0 when none); a match that cuts through a character is skipped.
std::vector<std::string> splitKeepingCaptureGroups(std::string_view text, const Regex& regex);

struct StringSplitPattern {
    enum class Kind { regexp, string };
    Kind kind;
    std::string pattern;

    // "pattern": {"String": text} first, then {"Regex": text}; nothing otherwise.
    static std::optional<StringSplitPattern> from(const hub::Config& config);
};

}  // namespace tarvenic::tokenizers
