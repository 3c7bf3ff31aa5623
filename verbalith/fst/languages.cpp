#include "verbalith/fst/languages.hpp"

#include "verbalith/core/closing_abbreviations.hpp"
#include "verbalith/fst/driver.hpp"
#include "verbalith/tn/de/number_words.hpp"
#include "verbalith/tn/de/one_before_noun.hpp"
#include "verbalith/tn/de/sentence_context.hpp"
#include "verbalith/tn/es/sentence_context.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/es/agreement.hpp"
#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/fr/number_words.hpp"
#include "verbalith/tn/fr/sentence_context.hpp"

namespace verbalith::fst {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a full stop after `text` ends a sentence for cutting: after a word of small
// letters, not after a title, an initial or an abbreviation with stops of its own
// ("Mrs.", "J.", "a.m."), which would otherwise end its piece as a sentence.
bool endsSentence(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && !isBlank(text[start - 1])) --start;
    const std::string_view word = text.substr(start);
    if (word.size() < 2) return false;
    for (const char c : word) {
        if (c == '.' || (c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// The end of the piece that starts at `begin`.
std::size_t pieceEnd(std::string_view text, std::size_t begin) {
    const std::size_t limit = begin + longestGrammarPiece;
    if (limit >= text.size()) return text.size();
    std::size_t blank = std::string_view::npos;
    for (std::size_t at = limit; at > begin + longestGrammarPiece / 2; --at) {
        if (!isBlank(text[at])) continue;
        if (blank == std::string_view::npos) blank = at;
        const char before = text[at - 1];
        if (before == '!' || before == '?' || (before == '.' && endsSentence(text.substr(begin, at - 1 - begin)))) return at;
    }
    if (blank != std::string_view::npos) return blank;
    // One long word (or few blanks): cut before a UTF-8 lead byte.
    std::size_t at = limit;
    while (at > begin + 1 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::vector<std::string_view> grammar_pieces(std::string_view text) {
    if (text.size() <= longestGrammarPiece) return {text};
    std::vector<std::string_view> pieces;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = pieceEnd(text, begin);
        pieces.push_back(text.substr(begin, end - begin));
        begin = end;
        while (begin < text.size() && isBlank(text[begin])) ++begin;
    }
    return pieces;
}

std::string normalize_with(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize,
                           const EmbeddedGrammar* post, std::string_view text, std::string_view separator,
                           bool fullStopEndsSentence, DigitSpeller spellDigits) {
    const Grammar* tagging = classify.get();
    const Grammar* speaking = verbalize.get();
    const Grammar* finishing = post ? post->get() : nullptr;
    if (!tagging || !speaking || (post && !finishing)) return std::string(text);
    std::string out;
    for (const std::string_view piece : grammar_pieces(text)) {
        constexpr std::size_t longestNumber = 18;
        const bool digitRun = spellDigits && piece.size() > longestNumber &&
                              piece.find_first_not_of("0123456789") == std::string_view::npos;
        const std::string spoken = digitRun ? spellDigits(piece)
                                            : driver::normalize(*tagging, *speaking, finishing, piece, separator, fullStopEndsSentence);
        if (spoken.empty()) continue;
        if (!out.empty()) out += separator;
        out += spoken;
    }
    return out;
}

// English, German, Spanish and French end their sentences with a full stop, also where
// an abbreviation closes one before the next.
namespace en {
std::string normalize(std::string_view text) {
    return read_sentences_after_closing_abbreviations(text, "en", [](std::string_view sentence) {
        return tn::en::context::read_in_context(
            sentence, [](std::string_view piece) {
                return normalize_with(CLASSIFY, VERBALIZE, &POST, piece, " ", true, &tn::en::spell_digits);
            });
    });
}
}  // namespace en
namespace {
std::string normalizeSentences(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize, std::string_view text,
                               std::string_view code, DigitSpeller spellDigits) {
    return read_sentences_after_closing_abbreviations(text, code, [&](std::string_view sentence) {
        return normalize_with(classify, verbalize, nullptr, sentence, " ", true, spellDigits);
    });
}
}  // namespace
namespace de { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::de::one_before_noun(tn::de::read_in_context(text)), "de", &tn::de::spell_digits); } }
namespace es { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::es::agree_with_nouns(tn::es::read_in_context(text)), "es", &tn::es::spell_digits); } }
namespace fr { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::fr::abbreviations_by_numbers(tn::fr::read_in_context(text)), "fr", &tn::fr::spell_digits); } }
namespace hi { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, &POST, text, " "); } }
namespace ja { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, text, ""); } }
namespace zh { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, text, ""); } }

}  // namespace verbalith::fst
