// A number said digit by digit after "number", "code" or "pin" ("order number four five
// six seven eight nine" is "order number 456789"): a reference, written as one string
// of digits, not grouped like a telephone number. After "phone number" it stays a
// telephone number. A vulnerability's identifier after "CVE" keeps its dashes
// ("CVE two zero two four, one two three four" is "CVE-2024-1234").
//
// Pure functions over constant word lists; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::reference_number {

// "number four five six" is "number 456": the first word one of the words that name a
// reference, every other a digit said alone; "CVE" and the two digit groups of its
// identifier; or nothing.
std::optional<std::string> parse(std::string_view span);

// A code's number read aloud after a slash keeps its first word glued to the slash
// ("target/nine one two eight nine", as "target/91289" is read): the word before the
// slash and the slash itself, and the number's words from the glued one on; or
// nothing. A colon glues the word as a slash does ("I:four hundred", as "I:400" is read),
// and so does a plus after a name or alone ("gtk+three point zero", "+zero three").
std::optional<std::pair<std::string, std::string>> split_after_slash(std::string_view run);

// Each number run right after such a word (the glued number word) takes it in.
void join_after_slash(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A lone number word after a table's label and colon ("V:zero", as "V:0" is read) or
// after a plus ("k+one", "+zero"): what comes before it with the number written; or nothing.
std::optional<std::string> parse_lone_after_mark(std::string_view span);

// Such a word becomes a run of its own; after a colon only before a mark or at the end ("V:zero,").
void join_lone_after_mark(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The same before a slash ("x eighty six/speculation", as "x86/speculation" is read):
// the number's words up to the glued one, and the slash with what follows it; or
// nothing; a hyphen glues the word as a slash does ("thirty two-bit", as "32-bit" is
// read), unless a number follows it. Each number run right before such a word takes it in.
std::optional<std::pair<std::string, std::string>> split_before_slash(std::string_view run);
void join_before_slash(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// Each number run right after such a word takes the word in, so the scanner offers
// both to `parse`.
void join_reference_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A changelog's list of the bugs an upload closes, "#" read "number" ("Closes: number
// one zero zero one five zero nine, number forty two" is "Closes: #1001509, #42"; "LP:"
// for the Launchpad tracker): the written list, or nothing. Each such list, from its
// tag to its last number, is one run.
std::optional<std::string> parse_bug_closer(std::string_view span);
void join_bug_closers(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::reference_number
