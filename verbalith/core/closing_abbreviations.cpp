#include "verbalith/core/closing_abbreviations.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "verbalith/core/sentence_full_stop.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith {

namespace {

// Abbreviations that end lists or company and family names, and so may end a sentence.
// Titles ("Dr.", "Nr.") and those a noun follows ("z.B.", "bzw.") never do.
std::span<const std::string_view> closingAbbreviations(std::string_view code) {
    static constexpr std::string_view english[] = {"etc.", "Inc.", "Ltd.", "Corp.", "Jr."};
    static constexpr std::string_view german[] = {"usw.", "etc."};
    static constexpr std::string_view spanishFrench[] = {"etc."};
    if (code.empty() || code == "en") return english;
    if (code == "de") return german;
    if (code == "es" || code == "fr") return spanishFrench;
    return {};
}

// The word without opening brackets and quotation marks before it.
std::string_view withoutOpeningMarks(std::string_view word) {
    std::size_t begin = 0;
    forEachCharacter(word, [&](std::size_t from, std::size_t to, char32_t c) {
        if (from == begin && is_opening_mark(c)) begin = to;
    });
    return word.substr(begin);
}

bool startsWithCapital(std::string_view word) {
    bool capital = false;
    bool first = true;
    forEachCharacter(withoutOpeningMarks(word), [&](std::size_t, std::size_t, char32_t c) {
        if (first) capital = platform::unicode::isUppercaseLetter(c);
        first = false;
    });
    return capital;
}

}  // namespace

std::string read_sentences_after_closing_abbreviations(std::string_view text, std::string_view code,
                                                       const std::function<std::string(std::string_view)>& read) {
    const std::span<const std::string_view> closing = closingAbbreviations(code);
    // Most sentences hold none of the abbreviations: no words to split for them.
    const bool any = std::any_of(closing.begin(), closing.end(),
                                 [&](std::string_view abbreviation) { return text.find(abbreviation) != std::string_view::npos; });
    if (!any) return read(text);
    std::vector<std::string_view> words = splitWords(text);
    std::vector<std::size_t> cuts;
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        const std::string_view word = withoutOpeningMarks(words[k]);
        if (std::find(closing.begin(), closing.end(), word) != closing.end() && startsWithCapital(words[k + 1])) {
            cuts.push_back(static_cast<std::size_t>(words[k + 1].data() - text.data()));
        }
    }
    if (cuts.empty()) return read(text);
    std::string out;
    std::size_t begin = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t end = k < cuts.size() ? cuts[k] : text.size();
        const std::string piece = read(trim(text.substr(begin, end - begin)));
        if (!piece.empty()) {
            if (!out.empty()) out += ' ';
            out += piece;
        }
        begin = end;
    }
    return out;
}

}  // namespace verbalith
