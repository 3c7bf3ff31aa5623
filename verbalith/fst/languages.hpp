// The grammar route's language entries: each loads its language's grammars once, on
// first use (`CLASSIFY`, then `VERBALIZE`, then `POST` for en and hi), and runs the
// driver with them. A grammar that cannot be loaded has been reported through the
// library's error path; the entry then gives its text back unchanged.
//
// Any thread may call any entry at any time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/fst/driver.hpp"
#include "verbalith/fst/embedded_grammar.hpp"

namespace verbalith::fst {

namespace en { std::string normalize(std::string_view text); }
namespace de { std::string normalize(std::string_view text); }
namespace es { std::string normalize(std::string_view text); }
namespace fr { std::string normalize(std::string_view text); }
namespace hi { std::string normalize(std::string_view text); }
namespace ja { std::string normalize(std::string_view text); }
namespace zh { std::string normalize(std::string_view text); }

// The grammars' work takes tens of kilobytes for each byte of the text at once, so a
// longer text is read in pieces of at most this many bytes, their readings joined by
// the language's separator.
inline constexpr std::size_t longestGrammarPiece = 1024;

// The pieces of a text, its blanks between them left out: each ends at a blank (at the
// last sentence end in its second half, if any), a word longer than a piece is cut
// before a character, and a text of one piece is its only piece.
std::vector<std::string_view> grammar_pieces(std::string_view text);

// What every entry does with its own grammars: all are loaded first; with one of them
// missing the text comes back unchanged. The text is read piece by piece.
// A piece of more than 18 digits and nothing else (no number reading takes it) is said
// digit by digit with `spellDigits` when one is given, without the grammars.
// `speak` is handed to the driver (see driver::normalize).
using DigitSpeller = std::string (*)(std::string_view digits);
std::string normalize_with(const EmbeddedGrammar& classify, const EmbeddedGrammar& verbalize,
                           const EmbeddedGrammar* post, std::string_view text, std::string_view separator,
                           bool fullStopEndsSentence = false, DigitSpeller spellDigits = nullptr,
                           driver::TokenSpeaker speak = nullptr, bool typographicQuotes = false);

// E-mail and web addresses on the grammar route. The grammars read a text one byte
// class at a time and have no reading of a whole address, so a word that the language's
// electronic tagger reads (an e-mail address, a web address with its scheme or "www.")
// is read by that tagger, as the sentence route reads it, and the text around it by the
// grammars. Marks that close the word (".", ",", ";", ":", "!", "?", ")") stay after the
// spoken address, an opening "(" before it.
//
// Pure; a text without such a word is read by `read` whole.
using AddressReader = std::optional<std::string> (*)(std::string_view span);

// Whether a word joins a name to what follows by "::" ("x11::application", "gl3::init";
// not "::1"). Such words go to the address reader too.
bool joinsNamesByScope(std::string_view word);

// Whether a word lists names with commas and no spaces, one of them with digits
// ("[amd64,i386]", "sse2,avx2"; not "1,000"). Such words go to the address reader too.
bool listsNamesWithDigits(std::string_view word);

// Whether a word is a name joined by underscores, with digits ("ext4_get_group_info",
// also before the "(" of a call). Such words go to the address reader too.
bool isIdentifierWithDigits(std::string_view word);

// Whether a word is a package version with a revision and an epoch, a "+" or a "~"
// ("1:2.3.4-1", "3.2.1+dfsg-2", "0.8.4~rc2-1"; not "4.0.2-1"). Such words go to the
// address reader too.
bool isMarkedPackageVersion(std::string_view word);

// Whether a word numbers a name with "#" and digits ("Bug#25228"; not "#5" or "C#").
// Such words go to the address reader too.
bool numbersByHash(std::string_view word);

// Whether a word is a spreadsheet formula or a call of one of its functions with
// arguments: "=B6*0,15", "=10*A1:C3", "SUMME(A1:A10;5)", also in quotes ("\"=C2+10\"").
// The sentence route keeps such a word as written; the grammars would read its numbers.
bool isSpreadsheetFormula(std::string_view word);

// `keep`: words that stay as written, also where the address reader takes none.
std::string read_around_addresses(std::string_view text, AddressReader address,
                                  const std::function<std::string(std::string_view)>& read,
                                  bool (*keep)(std::string_view word) = nullptr);

}  // namespace verbalith::fst
