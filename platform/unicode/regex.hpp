// Regular expressions in ICU syntax over UTF-8 text, reporting byte ranges.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

struct TextRange {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool empty() const { return lower == upper; }
    bool operator==(const TextRange&) const = default;
};

// groups[0] is the whole match; a group that did not take part is absent.
struct RegexMatch {
    std::vector<std::optional<TextRange>> groups;
    TextRange range() const { return *groups[0]; }
};

class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compiled once, then shared by any number of threads; each search has a matcher of its
// own, kept for a later search when it ends. Patterns can come from downloaded files, so
// every search runs under a step limit and simply ends (no further matches) when the limit
// is hit.
class Regex {
public:
    // Throws RegexError when the pattern does not compile.
    explicit Regex(std::string_view pattern);

    const std::string& pattern() const { return pattern_; }

    // Every match left to right, as the engine's own successive search finds them.
    std::vector<RegexMatch> matches(std::string_view text) const;
    // The same matches handed to `each` one at a time as they are found, so that a caller can
    // end a long search (a stop request) or keep none of them; `each` returning false ends it.
    void forEachMatch(std::string_view text, const std::function<bool(RegexMatch)>& each) const;

    // The first match that lies inside [from, to), searching only that region.
    std::optional<RegexMatch> firstMatch(std::string_view text, std::size_t from, std::size_t to) const;

    // Every match replaced by `replacementTemplate` ("$n" for a group, "\" escapes).
    std::string replacingMatches(std::string_view text, std::string_view replacementTemplate) const;

    // A pattern that matches `literal` exactly.
    static std::string escapedPattern(std::string_view literal);

private:
    friend class RegexSearch;
    struct Compiled;
    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

// One text searched many times with one matcher, for scans that restart the search
// at a moving position. The text and the expression must outlive it.
class RegexSearch {
public:
    RegexSearch(const Regex& regex, std::string_view text);
    ~RegexSearch();
    RegexSearch(const RegexSearch&) = delete;
    RegexSearch& operator=(const RegexSearch&) = delete;

    // The first match inside [from, to), searching only that region.
    std::optional<RegexMatch> find(std::size_t from, std::size_t to);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::size_t size_;
};

}  // namespace platform::unicode
