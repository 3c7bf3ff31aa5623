// English spoken-to-written letters before a number ("b two" is "b2") and a number
// before one punctuation mark ("twenty three!" is "23 !").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::word {

std::optional<std::string> parse(std::string_view span);

// "C plus plus" is "C++", "g plus plus" "g++": a name of letters and the doubled "plus"
// the written-to-spoken side says for "++".
std::optional<std::string> parse_doubled_plus(std::string_view span);

// The same name before a slash, which the written-to-spoken side keeps glued to the
// second "plus" ("libstdc plus plus/one two" for "libstdc++/12"): each such name in a
// written-back sentence gets its "++" ("libstdc++/12").
std::string join_doubled_plus_before_slash(std::string sentence);

// "underscore" between the words of a name, which the written-back sentence sets apart
// as a lone "_" ("reader _ list"): the name as one word ("reader_list", "LC_ALL").
std::string join_underscores(std::string sentence);

// "slash" between the parts of a path or a pair, which the written-back sentence sets
// apart as a lone "/" ("/ usr / bin", "on / off"): each part glued to its slash
// ("/usr/bin", "on/off"); after a word that opens a path the slash stays apart from it
// ("in /etc"). Where the spoken text holds a lone "/" of its own, a lone "/" before a
// word never on a path is that mark, not the word "slash".
std::string join_slashes(std::string sentence, std::string_view spoken);

// "plus" between a modifier key and a key, which a chord on the keyboard says for
// "+" ("Ctrl plus Alt plus F 1"): the chord as one word ("Ctrl+Alt+F1"). Before a
// word no key names ("Shift plus the arrow key") the "plus" stays. A chord written
// without its signs gets its function key's number glued ("CtrlAltF 3" is CtrlAltF3).
std::string join_key_chords(std::string sentence);

// "c'four", "fis''eight": a note of LilyPond with its length, which is said as a number
// after the note's marks of octave ("c'4", "fis''8").
std::string join_note_durations(std::string sentence);

// "v 2.6.10" is "v2.6.10": a version of three parts or more said after its letter, as a
// tag names it.
std::string join_version_after_v(std::string sentence);

// "UTF-16 LE" is "UTF-16LE": an encoding's byte order is written glued to its width; and
// a zone's rule of standard time, its hours and summer time ("EST 5 EDT") is one name.
std::string join_byte_orders(std::string sentence);

// "B .4 .7" is "B.4.7": an appendix's section, its capital said alone and then its
// numbers each after "point", as "B point four point seven" is written.
std::string join_appendix_sections(std::string sentence);

// A variable of a shell or a template said with its sign's name ("dollar HOME",
// "dollar cmplib_id", "dollar ORIG[body]"): the sign glued to it again. A word in small
// letters after "dollar" stays ("a dollar bill").
std::string join_variable_signs(std::string sentence);

// A complex number written back as two numbers, their sign and a lone "i" ("2 minus 5
// i", "3 + 4 i"): the number as a calculator writes it ("2-5i", "3+4i").
std::string join_complex_numbers(std::string sentence);

// "plus" after a name written with a "+" of its own (a toolkit, a licence "or any later
// version"): "GTK plus" is "GTK+", "GPL-2 plus" "GPL-2+". Before a number the "plus"
// stays.
std::string join_trailing_plus(std::string sentence);

// "const QString and name": a constant reference's type, whose "&" the other side says
// "and", is written with its sign again ("const QString& name"), as a parameter's type.
// Only after "const", between two names, where a parameter list ends; "and" in prose stays.
std::string join_constant_references(std::string sentence);

// A name of letters and digits with one small letter after them, which the other side
// says apart ("K three b"): the letter is glued again ("K3 b" is K3b). Not the article
// "a", nor a letter the spoken text already wrote apart after the digits ("A1 b").
std::string join_letter_after_digits(std::string sentence, std::string_view spoken);

// A code of capitals and digits with a part in capitals after a hyphen ("KOI8-R",
// "AES256-GCM"), which the other side says with the capitals apart ("KOI eight-R"): the
// capitals are glued to the digits again ("KOI 8-R" is KOI8-R). Digits of more than one
// only where `spoken` said them one by one, as the other side says glued digits ("AES
// two five six-GCM"); a number said whole stood apart ("ISO 646-IRV").
std::string join_code_prefixes(std::string sentence, std::string_view spoken);

// A spreadsheet formula's sign said before its function ("equals SUM(A1:A10)") is
// glued to it again, as a formula is typed: "=SUM(A1:A10)". Between two terms ("x = MAX(a)")
// the sign keeps its spaces.
std::string join_formula_signs(std::string sentence);

// A size said "by" between its numbers is written with the times sign: "1024 by 768"
// is "1024×768", "9 by 13 cm" "9×13 cm", "10 by 20 by 30" "10×20×30". Two numbers of
// one digit with no unit after them ("divide 10 by 2", "2 by 2") keep the word. A
// product in an equation takes the sign too: "3 times 2 = 6" is "3×2 = 6".
std::string join_sizes(std::string sentence);

// A power said "to the power of" is written with its caret: "2 to the power of 31" is
// "2^31", "e to the power of x" "e^x", "10 to the power of -14" "10^-14".
std::string join_powers(std::string sentence);

// A tolerance said before its number ("plus or minus five percent", which the number's
// own reader leaves as "plus or -5 %") is written with its sign again: "±5 %".
std::string join_plus_or_minus(std::string sentence);

// A session's input or output label in brackets, said "percent i one": "(% i 1)" is
// "(%i1)", as is "(%i 1)" of a label whose sign was kept.
std::string join_session_labels(std::string sentence);

// "C hash" is "C#", "F hash" "F#": a note's or a language's letter and the "hash" the
// written-to-spoken side says for the sharp glued to it, which the written-back
// sentence sets apart ("C #"). Not before a number or a word in capitals, which the
// hash opens ("F # 7", "A #NULL!"), nor where `spoken` kept the sign as written.
std::string join_sharp_names(std::string sentence, std::string_view spoken);

// The number a path's folder or file name ends with, which the written-to-spoken side
// says apart ("/dev/md zero", "/etc/apache two/envvars", "/etc/fail two ban/"): glued
// back where the path goes on after it, or where the path names a device (whose name
// always carries its number), and where a zone's name said with its slash ends the text
// ("Asia/Riyadh eighty seven").
std::string join_numbers_in_paths(std::string sentence, std::string_view spoken);

// Each as one run, which "plus" would otherwise open or join as a sign.
void join_doubled_plus(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::en::word
