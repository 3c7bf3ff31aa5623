#include "verbalith/fst/languages.hpp"

#include "verbalith/core/closing_abbreviations.hpp"
#include "verbalith/fst/driver.hpp"
#include "verbalith/tn/de/one_before_noun.hpp"
#include "verbalith/tn/en/sentence_context.hpp"
#include "verbalith/tn/es/agreement.hpp"
#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"

namespace verbalith::fst {

std::string normalize_with(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize,
                           const EmbeddedGrammar* post, std::string_view text, std::string_view separator,
                           bool fullStopEndsSentence) {
    const Grammar* tagging = classify.get();
    const Grammar* speaking = verbalize.get();
    const Grammar* finishing = post ? post->get() : nullptr;
    if (!tagging || !speaking || (post && !finishing)) return std::string(text);
    return driver::normalize(*tagging, *speaking, finishing, text, separator, fullStopEndsSentence);
}

// English, German, Spanish and French end their sentences with a full stop, also where
// an abbreviation closes one before the next.
namespace en {
std::string normalize(std::string_view text) {
    return read_sentences_after_closing_abbreviations(text, "en", [](std::string_view sentence) {
        return tn::en::context::read_in_context(
            sentence, [](std::string_view piece) { return normalize_with(CLASSIFY, VERBALIZE, &POST, piece, " ", true); });
    });
}
}  // namespace en
namespace {
std::string normalizeSentences(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize, std::string_view text,
                               std::string_view code) {
    return read_sentences_after_closing_abbreviations(text, code, [&](std::string_view sentence) {
        return normalize_with(classify, verbalize, nullptr, sentence, " ", true);
    });
}
}  // namespace
namespace de { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::de::one_before_noun(text), "de"); } }
namespace es { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::es::agree_with_nouns(text), "es"); } }
namespace fr { std::string normalize(std::string_view text) { return normalizeSentences(CLASSIFY, VERBALIZE, tn::fr::abbreviations_by_numbers(text), "fr"); } }
namespace hi { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, &POST, text, " "); } }
namespace ja { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, text, ""); } }
namespace zh { std::string normalize(std::string_view text) { return normalize_with(CLASSIFY, VERBALIZE, nullptr, text, ""); } }

}  // namespace verbalith::fst
