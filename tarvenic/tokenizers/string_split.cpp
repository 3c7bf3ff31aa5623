#include "tarvenic/tokenizers/string_split.hpp"

#include <algorithm>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/text_search.hpp"

namespace tarvenic::tokenizers {

namespace unicode = platform::unicode;

SearchPattern SearchPattern::regularExpression(std::string_view pattern) {
    return regularExpression(std::make_shared<const Regex>(pattern));
}

SearchPattern SearchPattern::regularExpression(std::shared_ptr<const Regex> compiled) {
    SearchPattern result;
    result.text_ = compiled->pattern();
    result.regex_ = std::move(compiled);
    return result;
}

SearchPattern SearchPattern::plainText(std::string_view text) {
    SearchPattern result;
    result.text_ = std::string(text);
    return result;
}

namespace {

// One text, one pattern, many searches from moving positions.
class Scanner {
public:
    Scanner(std::string_view text, const SearchPattern& pattern) : text_(text) {
        if (pattern.regex() != nullptr) {
            regex_ = std::make_unique<unicode::RegexSearch>(*pattern.regex(), text);
        } else {
            plain_ = std::make_unique<unicode::CanonicalSearch>(text, pattern.text());
        }
    }

    std::optional<TextRange> find(std::size_t from) {
        if (regex_) {
            auto match = regex_->find(from, text_.size());
            if (!match) return std::nullopt;
            return match->range();
        }
        return plain_->find(from, text_.size());
    }

    // The position one character after `position`, or the end.
    std::size_t nextCharacter(std::size_t position) {
        if (boundaries_.empty()) boundaries_ = unicode::graphemeBoundaries(text_);
        const auto next = std::upper_bound(boundaries_.begin(), boundaries_.end(), position);
        return next == boundaries_.end() ? text_.size() : *next;
    }

private:
    std::string_view text_;
    std::unique_ptr<unicode::RegexSearch> regex_;
    std::unique_ptr<unicode::CanonicalSearch> plain_;
    std::vector<std::size_t> boundaries_;
};

}  // namespace

std::vector<TextRange> ranges(std::string_view text, const SearchPattern& pattern) {
    std::vector<TextRange> found;
    forEachRange(text, pattern, [&found](TextRange range) { found.push_back(range); });
    return found;
}

void forEachRange(std::string_view text, const SearchPattern& pattern, const std::function<void(TextRange)>& visit) {
    Scanner scanner(text, pattern);
    std::size_t start = 0;
    while (true) {
        const auto match = scanner.find(start);
        if (!match) break;
        visit(*match);
        if (!match->empty()) {
            start = match->upper;
        } else {
            if (match->lower >= text.size()) break;  // an empty match at the end ends the scan
            start = scanner.nextCharacter(match->lower);
        }
    }
}

std::vector<std::string> split(std::string_view text, const SearchPattern& pattern, bool includeSeparators) {
    std::vector<std::string> pieces;
    Scanner scanner(text, pattern);
    std::size_t pieceStart = 0;
    std::size_t searchStart = 0;
    while (searchStart <= text.size()) {
        const auto match = scanner.find(searchStart);
        if (!match) break;
        if (match->empty()) {
            if (match->lower >= text.size()) break;
            searchStart = scanner.nextCharacter(match->lower);
            continue;
        }
        if (pieceStart < match->lower) pieces.emplace_back(text.substr(pieceStart, match->lower - pieceStart));
        if (includeSeparators) pieces.emplace_back(text.substr(match->lower, match->upper - match->lower));
        pieceStart = searchStart = match->upper;
    }
    if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::vector<std::string> split(std::string_view text, const SearchPattern& pattern, SplitDelimiterBehavior behavior) {
    switch (behavior) {
    case SplitDelimiterBehavior::removed:
        return split(text, pattern, false);
    case SplitDelimiterBehavior::isolated:
        return split(text, pattern, true);
    case SplitDelimiterBehavior::mergedWithPrevious: {
        std::vector<std::string> pieces;
        std::size_t current = 0;
        for (const auto& range : ranges(text, pattern)) {
            pieces.emplace_back(text.substr(current, range.upper - current));
            current = range.upper;
        }
        if (current < text.size()) pieces.emplace_back(text.substr(current));
        return pieces;
    }
    case SplitDelimiterBehavior::mergedWithNext: {
        std::vector<std::string> pieces;
        std::size_t current = 0;
        for (const auto& range : ranges(text, pattern)) {
            if (range.lower == 0) continue;
            pieces.emplace_back(text.substr(current, range.lower - current));
            current = range.lower;
        }
        if (current < text.size()) pieces.emplace_back(text.substr(current));
        return pieces;
    }
    }
    return {};
}

std::vector<std::string> splitKeepingCaptureGroups(std::string_view text, const Regex& regex) {
    const auto matches = regex.matches(text);
    if (matches.empty()) return {std::string(text)};
    const std::vector<std::size_t> boundaries = unicode::graphemeBoundaries(text);
    const auto onBoundary = [&boundaries](std::size_t position) {
        return std::binary_search(boundaries.begin(), boundaries.end(), position);
    };
    const auto expressible = [&](const TextRange& range) { return onBoundary(range.lower) && onBoundary(range.upper); };

    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (const auto& match : matches) {
        if (!expressible(match.range())) continue;
        if (start < match.range().lower) pieces.emplace_back(text.substr(start, match.range().lower - start));
        start = match.range().upper;
        for (std::size_t group = match.groups.size(); group-- > 0;) {
            const auto& range = match.groups[group];
            if (range && expressible(*range)) {
                pieces.emplace_back(text.substr(range->lower, range->upper - range->lower));
                break;
            }
        }
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

std::optional<StringSplitPattern> StringSplitPattern::from(const hub::Config& config) {
    const hub::Config pattern = config["pattern"];
    if (auto text = pattern["String"].string()) return StringSplitPattern{Kind::string, std::move(*text)};
    if (auto text = pattern["Regex"].string()) return StringSplitPattern{Kind::regexp, std::move(*text)};
    return std::nullopt;
}

}  // namespace tarvenic::tokenizers
