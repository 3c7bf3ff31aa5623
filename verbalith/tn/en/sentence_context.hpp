// English written-to-spoken readings that depend on the words around a token, which the
// taggers (one span each) and the grammar (one token each) cannot see: "St." is a street
// after a name and a saint before one, "in" after a number is a unit only where no number
// or article follows ("1 in 3", "2 in the car"), a day's short form ("Sat.", "Mon–Fri"),
// a roman numeral after a name or a word that numbers things ("Henry VIII", "World War
// II"), ranges with an en dash ("9–5", "1914–18"), heights (5'11") and a few marks between
// words ("&", "+"), emergency numbers after a verb of calling or beside "emergency" or
// "operator", month/day dates and readings over one another ("on 12/03", "130/85", "24/7"). Both English written-to-spoken sentence routes run it first.
//
// Pure; a text with nothing of these comes back as it was, in one piece.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalith::tn::en::context {

struct Prepared {
    std::string text;
    // Byte offsets into `text` where a new piece starts: the route reads each piece by
    // itself, so that no tagger joins the words on both sides ("1" and "in 3").
    std::vector<std::size_t> cuts;
    // The cuts that open a piece kept as written, unread.
    std::vector<std::size_t> kept;
};

Prepared prepare(std::string_view text);

// Only the readings of numbers by the words beside them (an emergency number digit by digit, a
// day and month, a reading over another), for a front end that reads the rest itself.
std::string read_numbers_beside_words(std::string_view text);

// Whether a day and month joined by a slash after "of" or "for" is a date, by the word after it
// (empty for none): before the end, a mark or a word such as "at", "and", "please" ("for 3/4 at
// noon"); a fraction before "of" or a noun ("for 3/4 of the price", "for 1/2 price").
bool isDateAfterOfOrFor(std::string_view nextWord);

// Whether a day and month joined by a slash after "is" or "was" is a date: where a time or a
// span follows it ("is 12/11 at noon"), not where nothing does or "of" ("is 12/11 of the total").
bool isDateAfterBe(std::string_view previousWord, std::string_view nextWord);

// Emergency numbers (911, 999, 112, 000, 111), said digit by digit after a verb of calling
// ("call", "dial", "ring", "phone" and their forms, any letter case).
bool isEmergencyNumber(std::string_view number);
bool isEmergencyCall(std::string_view verb, std::string_view number);

// A version of three parts or more ("2.6.10"): its first part as a number, the others
// digit by digit, with "point" between ("two point six point one zero"); nothing for
// anything else.
std::optional<std::string> version_words(std::string_view dotted);

// `read` on each piece of the prepared text, the results joined by one space.
std::string read_in_context(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn::en::context
