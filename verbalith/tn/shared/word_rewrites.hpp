// The words of a text with the marks around each, and the text rebuilt with some of
// them rewritten: the steps that read a word with its neighbours before the taggers
// (German, Spanish and French) share it.
//
// Pure; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn {

// One white-space separated word: the opening marks, its core and the closing marks.
struct MarkedWord {
    std::size_t begin, end;          // the whole word in the text
    std::size_t coreBegin, coreEnd;  // without the marks around it
    std::string_view core;
    std::string_view lead, trail;
};

// The marks to peel, with the bytes that open some mark and those that end some mark: a word
// edge that is neither, as most are, is tried against no mark. A caller that looks words up
// often makes it once (static constexpr).
struct WordMarks {
    std::span<const std::string_view> opening, closing;
    std::array<bool, 256> opens{}, closes{};
    constexpr WordMarks(std::span<const std::string_view> openingMarks, std::span<const std::string_view> closingMarks)
        : opening(openingMarks), closing(closingMarks) {
        for (const std::string_view mark : opening) opens[static_cast<unsigned char>(mark.front())] = true;
        for (const std::string_view mark : closing) closes[static_cast<unsigned char>(mark.back())] = true;
    }
};

// The words with the marks given peeled from their two ends, one at a time.
std::vector<MarkedWord> marked_words(std::string_view text, const WordMarks& marks);

// Opening marks are quotes and brackets (with « „ ¿ ¡); closing marks those and . , ; : ! ?
std::vector<MarkedWord> marked_words(std::string_view text);

// The word around byte `at` of the text, which is no blank, its marks peeled as marked_words
// peels them.
MarkedWord marked_word_at(std::string_view text, std::size_t at, const WordMarks& marks);

// Bytes [begin, end) of a text that become `text`.
struct Rewrite {
    std::size_t begin, end;
    std::string text;
};

// The text with the rewrites made in the order of their beginnings; a rewrite that overlaps
// one made before it is dropped.
std::string rewritten(std::string_view text, std::span<const Rewrite> rewrites);

class WordRewrites {
public:
    explicit WordRewrites(std::string_view text) : text_(text), words_(marked_words(text)) {}

    const std::vector<MarkedWord>& words() const { return words_; }
    const MarkedWord* at(std::size_t i) const { return i < words_.size() ? &words_[i] : nullptr; }
    std::string_view text() const { return text_; }

    // Bytes [begin, end) of the text become `spoken`; a rewrite that overlaps an
    // earlier one is dropped.
    void replace(std::size_t begin, std::size_t end, std::string spoken);

    // The full stop after word i ends the sentence: nothing follows, or a capital does.
    bool fullStopEnds(std::size_t i) const;

    // The text with the rewrites made.
    std::string result() const;

private:
    std::string_view text_;
    std::vector<MarkedWord> words_;
    std::vector<Rewrite> rewrites_;
};

}  // namespace verbalith::tn
