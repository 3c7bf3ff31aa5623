// English spoken-to-written punctuation: a whole span that names a mark ("question
// mark", "dot") becomes the mark.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::en::punctuation {

// In the order the names are tried; built once on first use.
const SpokenTable& PUNCTUATION();

std::optional<std::string> parse(std::string_view span);

// True when `word` names a mark but, after `previous` ("a period", "the dash"), is
// the everyday noun. Both lower-cased.
bool is_noun_after(std::string_view previous, std::string_view word);

// True when `word` names a mark but, after `determiner` and an adjective ("the
// requested period", "the optional comma"), is the noun. The determiner and `word`
// lower-cased, the attribute as written.
// The names is_noun_after_attribute may keep a noun.
std::span<const std::string_view> attributed_names();
bool is_noun_after_attribute(std::string_view determiner, std::span<const std::string_view> attribute, std::string_view word);

// True when `word` names a mark but, before `next` ("Period as Double", "comma
// separated"), is the noun or a name. Both lower-cased.
bool is_noun_before(std::string_view word, std::string_view next);

// "pipe" before a determiner or a noun it names ("pipe the output", "pipe buffer") or
// against an opening bracket ("pipe(2)") is the verb, the noun or the function: it is
// kept whole with the next pretoken, never the mark.
void keep_pipe_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A mark's name alone between a pair of marks glued to it ('"tilde"', "(underscore)")
// is the name mentioned: it is kept whole with its pair, never the mark.
void keep_mentioned_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A mark's name that labels something is the name, never the mark: one before a colon
// glued to it ("Sampling period:"), one written with a capital inside a sentence
// ("Decimal Separator: Period", "Replace Underscore With Space") and one opening a
// title with a word after it ("Percent Complete"). Each is kept whole with its colon or
// a neighbour. A dictated mark is said in lower case and has no written colon after it.
void keep_names_in_labels(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "No comma I am not sure": "no" answering before a dictated mark, where a clause opens
// with its subject after the name, is no determiner of the noun. Takes back the run
// that kept "no" and the name together.
void free_answers_before_marks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A prose mark's name with a written mark glued after it ("overall period?") is the
// noun: a dictated mark has none. Each is kept whole with that mark.
void keep_names_before_marks(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A mark's name where no dictated mark can stand is the noun: a name of two words after a
// determiner ("a forward slash"); a prose mark's name after a preposition ("due within
// period"), as a command line option's value ("--delay period") or before a verb it is
// the subject of ("the separator colon is"); and, in a text written with capitals,
// "period" before a word in small letters, as a dictated full stop ends its sentence.
// Each is kept whole with a neighbour.
void keep_names_in_prose(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The mark names that are everyday words first ("plus it is cheap"): a mark only
// before a number ("two plus two"). Lower-case.
std::span<const std::string_view> everyday_words();

}  // namespace verbalith::itn::en::punctuation
