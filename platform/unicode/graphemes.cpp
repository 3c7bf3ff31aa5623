#include "platform/unicode/graphemes.hpp"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "platform/unicode/utf8.hpp"

namespace platform::unicode {

namespace {

// Below U+0300 there are no marks, joiners or prepended characters, so every code
// point is a cluster of its own except CR followed by LF. Tokenizer pieces (byte-level
// alphabets, ASCII prose) nearly always take this road and skip ICU.
bool simpleBoundaries(std::string_view text, std::vector<std::size_t>& out) {
    std::size_t position = 0;
    char32_t previous = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        const char32_t c = decodeNext(text, position);
        if (c >= 0x300) return false;
        if (!(previous == U'\r' && c == U'\n')) out.push_back(start);
        previous = c;
    }
    out.push_back(text.size());
    return true;
}

icu::BreakIterator* characterIterator() {
    // Creating an iterator loads rules; one per thread keeps the calls lock-free.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

}  // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries;
    boundaries.reserve(text.size() + 1);
    if (simpleBoundaries(text, boundaries)) return boundaries;
    boundaries.clear();

    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        // Without ICU data fall back to code points, which still never split a scalar.
        utext_close(utext);
        std::size_t position = 0;
        while (position < text.size()) {
            boundaries.push_back(position);
            decodeNext(text, position);
        }
        boundaries.push_back(text.size());
        return boundaries;
    }
    iterator->setText(utext, status);
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next()) {
        boundaries.push_back(static_cast<std::size_t>(b));
    }
    // Leave the iterator without a reference to the text we are about to close.
    iterator->setText(icu::UnicodeString());
    utext_close(utext);
    if (boundaries.empty() || boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

std::vector<std::string_view> graphemes(std::string_view text) {
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::vector<std::string_view> clusters;
    clusters.reserve(boundaries.size());
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        clusters.push_back(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    }
    return clusters;
}

std::size_t graphemeCount(std::string_view text) { return graphemeBoundaries(text).size() - 1; }

// A boundary inside a prefix is one in the whole text, whose every character the full read
// would take.
std::string_view firstGrapheme(std::string_view text) {
    for (std::size_t prefix = 64;; prefix *= 2) {
        while (prefix < text.size() && (static_cast<unsigned char>(text[prefix]) & 0xC0) == 0x80) ++prefix;
        if (prefix >= text.size()) return graphemes(text).front();
        const std::string_view first = graphemes(text.substr(0, prefix)).front();
        if (first.size() < prefix) return first;
    }
}

}  // namespace platform::unicode
