#include "platform/unicode/text_search.hpp"

#include <algorithm>
#include <vector>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"

namespace platform::unicode {

// The text's clusters with their canonical keys, made on demand. Not file-local:
// CanonicalSearch::State holds one.
class CanonicalText {
public:
    explicit CanonicalText(std::string_view text)
        : text_(text), boundaries_(graphemeBoundaries(text)), keys_(boundaries_.size()) {}

    const std::vector<std::size_t>& boundaries() const { return boundaries_; }

    // Index of the first cluster at or after `from` that starts an occurrence ending by
    // `to`, or none.
    std::optional<std::size_t> find(const std::vector<std::string>& wanted, std::size_t from, std::size_t to) {
        const auto first = std::lower_bound(boundaries_.begin(), boundaries_.end(), from);
        for (auto start = static_cast<std::size_t>(first - boundaries_.begin()); start + 1 < boundaries_.size();
             ++start) {
            if (start + wanted.size() >= boundaries_.size()) break;
            if (boundaries_[start + wanted.size()] > to) break;
            bool equal = true;
            for (std::size_t k = 0; k < wanted.size() && equal; ++k) equal = keyAt(start + k) == wanted[k];
            if (equal) return start;
        }
        return std::nullopt;
    }

private:
    const std::string& keyAt(std::size_t i) {
        if (!keys_[i]) keys_[i] = canonicalKey(text_.substr(boundaries_[i], boundaries_[i + 1] - boundaries_[i]));
        return *keys_[i];
    }

    std::string_view text_;
    std::vector<std::size_t> boundaries_;
    std::vector<std::optional<std::string>> keys_;
};

std::optional<TextRange> findCanonical(std::string_view text, std::string_view pattern, std::size_t from,
                                       std::size_t to) {
    if (pattern.empty() || from >= to || to > text.size()) return std::nullopt;
    const std::vector<std::string> wanted = canonicalCharacters(pattern);
    CanonicalText canonical(text);
    const auto start = canonical.find(wanted, from, to);
    if (!start) return std::nullopt;
    return TextRange{canonical.boundaries()[*start], canonical.boundaries()[*start + wanted.size()]};
}

struct CanonicalSearch::State {
    State(std::string_view text, std::string_view pattern)
        : canonical(text), wanted(canonicalCharacters(pattern)), size(text.size()) {}
    CanonicalText canonical;
    std::vector<std::string> wanted;
    std::size_t size;
};

CanonicalSearch::CanonicalSearch(std::string_view text, std::string_view pattern)
    : state_(std::make_unique<State>(text, pattern)) {}

CanonicalSearch::~CanonicalSearch() = default;

std::optional<TextRange> CanonicalSearch::find(std::size_t from, std::size_t to) {
    if (state_->wanted.empty() || from >= to || to > state_->size) return std::nullopt;
    const auto start = state_->canonical.find(state_->wanted, from, to);
    if (!start) return std::nullopt;
    const auto& boundaries = state_->canonical.boundaries();
    return TextRange{boundaries[*start], boundaries[*start + state_->wanted.size()]};
}

namespace {

// Text whose code points all lie below U+0300 (UTF-8 lead bytes below 0xCC) has a
// character at every code point except CR LF, and is its own canonical form.
bool simpleText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0xCC) return false;
    }
    return true;
}

}  // namespace

std::string replacingBytes(std::string_view text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty()) return std::string(text);
    std::string out;
    std::size_t position = 0;
    for (std::size_t found; (found = text.find(pattern, position)) != std::string_view::npos;
         position = found + pattern.size()) {
        out.append(text.substr(position, found - position));
        out.append(replacement);
    }
    out.append(text.substr(position));
    return out;
}

std::string replacingOccurrences(std::string_view text, std::string_view pattern, std::string_view replacement) {
    if (pattern.empty()) return std::string(text);
    if (simpleText(text) && simpleText(pattern) && pattern.find_first_of("\r\n") == std::string_view::npos) {
        // Byte search: a match starts on a code point and cannot split a CR LF pair.
        return replacingBytes(text, pattern, replacement);
    }
    const std::vector<std::string> wanted = canonicalCharacters(pattern);
    CanonicalText canonical(text);
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto start = canonical.find(wanted, position, text.size());
        if (!start) break;
        const std::size_t lower = canonical.boundaries()[*start];
        out.append(text.substr(position, lower - position));
        out.append(replacement);
        position = canonical.boundaries()[*start + wanted.size()];
    }
    out.append(text.substr(position));
    return out;
}

}  // namespace platform::unicode
