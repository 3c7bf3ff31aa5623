#include "verbalith/tn/shared/word_rewrites.hpp"

#include <algorithm>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace verbalith::tn {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr std::string_view openingMarks[] = {"\"", "'", "(", "[", "\xC2\xAB", "\xE2\x80\x9C", "\xE2\x80\x9E", "\xE2\x80\x98",
                                             "\xC2\xBF", "\xC2\xA1"};
constexpr std::string_view closingMarks[] = {".", ",", ";", ":", "!", "?", "\"", "'", ")", "]",
                                             "\xC2\xBB", "\xE2\x80\x9D", "\xE2\x80\x99"};

// The word of bytes [begin, end) with the marks peeled from its two ends, one at a time.
// Inline: marked_words peels every word of every sentence the routes read.
[[gnu::always_inline]] inline MarkedWord peeled(std::string_view text, std::size_t begin, std::size_t end,
                                                const WordMarks& marks) {
    std::size_t coreBegin = begin, coreEnd = end;
    for (bool more = true; more && coreBegin < coreEnd && marks.opens[static_cast<unsigned char>(text[coreBegin])];) {
        more = false;
        for (const std::string_view mark : marks.opening) {
            if (text[coreBegin] != mark.front()) continue;
            if (text.substr(coreBegin, coreEnd - coreBegin).starts_with(mark)) {
                coreBegin += mark.size();
                more = true;
                break;
            }
        }
    }
    for (bool more = true; more && coreEnd > coreBegin && marks.closes[static_cast<unsigned char>(text[coreEnd - 1])];) {
        more = false;
        for (const std::string_view mark : marks.closing) {
            if (text[coreEnd - 1] != mark.back()) continue;
            if (text.substr(coreBegin, coreEnd - coreBegin).ends_with(mark)) {
                coreEnd -= mark.size();
                more = true;
                break;
            }
        }
    }
    return {begin, end, coreBegin, coreEnd, text.substr(coreBegin, coreEnd - coreBegin), text.substr(begin, coreBegin - begin),
            text.substr(coreEnd, end - coreEnd)};
}

}  // namespace

std::vector<MarkedWord> marked_words(std::string_view text, const WordMarks& marks) {
    std::vector<MarkedWord> words;
    words.reserve(text.size() / 4 + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) break;
        const std::size_t begin = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        words.push_back(peeled(text, begin, i, marks));
    }
    return words;
}

std::vector<MarkedWord> marked_words(std::string_view text) {
    static constexpr WordMarks marks(openingMarks, closingMarks);
    return marked_words(text, marks);
}

MarkedWord marked_word_at(std::string_view text, std::size_t at, const WordMarks& marks) {
    std::size_t begin = at, end = at;
    while (begin > 0 && !isSpace(text[begin - 1])) --begin;
    while (end < text.size() && !isSpace(text[end])) ++end;
    return peeled(text, begin, end, marks);
}

std::string rewritten(std::string_view text, std::span<const Rewrite> rewrites) {
    std::vector<const Rewrite*> order;
    order.reserve(rewrites.size());
    for (const Rewrite& r : rewrites) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(), [](const Rewrite* a, const Rewrite* b) { return a->begin < b->begin; });
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t at = 0;
    for (const Rewrite* r : order) {
        if (r->begin < at) continue;
        out.append(text.substr(at, r->begin - at));
        out += r->text;
        at = r->end;
    }
    out.append(text.substr(at));
    return out;
}

void WordRewrites::replace(std::size_t begin, std::size_t end, std::string spoken) {
    rewrites_.push_back({begin, end, std::move(spoken)});
}

bool WordRewrites::fullStopEnds(std::size_t i) const {
    const MarkedWord* next = at(i + 1);
    if (!next) return true;
    std::size_t at = next->coreBegin < next->end ? next->coreBegin : next->begin;
    return platform::unicode::isUppercaseLetter(platform::unicode::decodeNext(text_, at));
}

std::string WordRewrites::result() const {
    if (rewrites_.empty()) return std::string(text_);
    return rewritten(text_, rewrites_);
}

}  // namespace verbalith::tn
