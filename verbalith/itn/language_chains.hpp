// The spoken-to-written chains of every language: English, German, Spanish and French
// taggers tried on a span or a sentence's window, and the passes over the whole text of
// Hindi, Japanese and Chinese. The entry points reach the languages only through here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/chains.hpp"
#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/shared/spelled_digits.hpp"

namespace verbalith {

// English ITN of a whole span (trimmed first); the trimmed span when nothing answers.
// With `keep_second_as_word`, a span that is exactly "second" skips the ordinal tagger.
std::string normalize_inner(std::string_view span, bool keep_second_as_word);

// The aviation pre-chain of English ITN with options, on the trimmed text.
std::optional<std::string> try_en_aviation_taggers(std::string_view span);

// English ITN window chain of the sentence scanner, for windows that are not exactly
// one number run.
std::optional<RankedResult> try_en_window_taggers(std::string_view window, bool keep_second_as_word);

// The runs an English sentence keeps whole: its spoken numbers (with a number written
// in digits before a scale word), and the name of a mark used as a noun with the word
// before it ("a period").
std::vector<WholeRun> find_en_whole_runs(const std::vector<Pretoken>& pretokens);

// A number run of an English sentence read as the whole-span chain reads it (with the
// aviation pre-chain when asked), except that the standard cardinal reading takes only
// a well-formed number: "ten thirty" stays as spoken rather than becoming 40.
std::optional<RankedResult> read_en_number_run(std::string_view run, bool aviation_numbers, bool keep_second_as_word);

// The last step over an English sentence's written form: "++" for the doubled "plus"
// of a name glued to a slash ("libstdc++/12"); the spoken text tells a slash said as a
// word from one written as a mark.
std::string en_after_sentence(std::string written, std::string_view spoken);

std::optional<std::string> try_de_taggers(std::string_view span);
std::optional<std::string> try_es_taggers(std::string_view span);
std::optional<std::string> try_fr_taggers(std::string_view span);

using LanguageItnChain = std::optional<std::string> (*)(std::string_view span);

// The spoken numbers of a "de", "es" or "fr" sentence as runs its scanner keeps whole,
// a number written in digits before a scale word with it; nullptr for any other code.
using NumberRunFinder = std::vector<WholeRun> (*)(const std::vector<Pretoken>& pretokens);
NumberRunFinder itn_number_runs_for(std::string_view code);

// How "en", "de", "es" or "fr" says a number written in digits before a scale word;
// nullptr for any other code.
const itn::DigitSpeller* itn_digit_speller_for(std::string_view code);

// What the entry points need of a language other than English: the chain of a whole
// span, the chain of a sentence's window, the runs its sentences keep whole, how it says
// a number written in digits before a scale word, and what becomes of a text that no
// tagger takes; or, for a language read by passes over the whole text, those passes.
struct ItnLanguage {
    LanguageItnChain chain;  // nullptr: read by `passes`
    // The chain for a window of a sentence: the whitelist only for a whole phrase, an
    // address only when the window holds nothing else.
    std::optional<std::string> (*window)(std::string_view window);
    NumberRunFinder numberRuns;
    const itn::DigitSpeller& (*speller)();
    std::optional<std::string> (*untagged)(std::string_view trimmed);  // nullptr: it stays as it is
    std::string (*passes)(std::string_view text);                     // nullptr: read by `chain`
    std::string (*afterSentence)(std::string written) = nullptr;      // a last step over a sentence's written form
    // The chain for a window that is exactly one of the sentence's number runs; nullptr: `window`.
    std::optional<std::string> (*runWindow)(std::string_view run) = nullptr;
    // Reads the sentence and keeps some of its words as written; nullptr: read as it is.
    std::string (*aroundPieces)(std::string_view sentence, const std::function<std::string(std::string_view)>& read) = nullptr;
    // The reading of a whole text when it needs less than this one, picked once per text; nullptr: this one.
    const ItnLanguage* (*forText)(std::string_view text) = nullptr;
};

// The language of "de", "es", "fr", "hi", "ja" or "zh"; nullptr for English and any
// other code, which are read in English.
const ItnLanguage* itn_language(std::string_view code);

// Whole-text ITN passes, each on the previous one's output.
std::string normalize_lang_hi_passes(std::string_view text);
std::string normalize_lang_ja(std::string_view text);
std::string normalize_lang_zh(std::string_view text);

}  // namespace verbalith
