// Digits written into Chinese or Japanese text with no space around them ("共有3个文件",
// "3つ"): no window of the sentence scanner holds them alone, so they are read after the
// scan, each by the language's chain, and set off by spaces from the characters around.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn {

// Han characters, kana, and the punctuation and full-width forms of CJK text.
bool is_cjk_character(char32_t c);

// A text of English or code in a Chinese or Japanese catalogue: no CJK character, and
// three Latin words of three letters or more. The other direction leaves such a text as
// it stands, so its digits stay too.
bool reads_as_english(std::string_view text);

// The sentence with each English clause quoted into it kept as written ("(2 bytes
// constitute one character)"), as a whole English sentence keeps its digits, and every
// other part given to `read`: a stretch without CJK characters that holds a digit and
// three English words set apart (not the labels of an address). A sentence without one is given to `read` whole.
std::string read_around_english_stretches(std::string_view sentence,
                                          const std::function<std::string(std::string_view)>& read);

// Every number left in digits that touches a CJK character, said by `speak` (the
// language's chain on the number alone). A number joined to Latin letters ("x86"), to a
// hyphen, slash, colon or point ("UTF-8", "1.8.6", "10:30"), with a leading zero, or that
// `speak` declines stays as written.
std::string speak_digits_beside_cjk(std::string_view sentence,
                                    std::optional<std::string> (*speak)(std::string_view number));

// Whether the span (blanks around it aside) is two ASCII digits or more led by a zero
// ("007", "0042"): a code, said digit by digit so that its zeros come back. Asked of every
// span of a sentence, so the first byte rules out nearly all of them before a call.
bool is_zero_led_digits_past_blanks(std::string_view span);
inline bool is_zero_led_digits(std::string_view span) {
    return !span.empty() && (span[0] == '0' || span[0] == ' ') && is_zero_led_digits_past_blanks(span);
}

// Whether every mark between the digits of a number ("," or a blank) groups them by
// thousands: one to three digits first, three after each mark ("25,000", "1 234 567"); a
// point is followed by a fraction's digits only ("1,234.5").
// Chinese and Japanese write a list ("4,1,2,3"), or numbers a blank apart ("2 0 0"), with
// the same marks, which no reading may join into one number.
bool groups_by_thousands(std::string_view number);

// A measure whose unit the text goes on from without a blank ("5 GHz，内存", "75 km。"):
// `read` on the number and unit, the characters after them as written. The tail starts at
// the first CJK character after a Latin letter and holds no digit, and a blank sets the
// unit apart from the number; nothing for any other span or one that `read` declines.
std::optional<std::string> read_unit_before_cjk(std::string_view span,
                                                std::optional<std::string> (*read)(std::string_view span));

// The degree signs after digits ("25°C", "20℃") as the word `degrees`, and a full-width
// yen sign before digits as "¥": what reads the text after says no sign as written.
std::string say_signs_beside_digits(std::string_view text, std::string_view degrees);

// The words a Chinese or Japanese reading says for the marks between numbers that its
// grammars would otherwise keep: "4:3" (a ratio or a score; a clock has two digits after
// its colon), "3-5" (a range), "6-10-1" (a block address, Japanese) and "-5" after a
// character (a minus, Chinese), and the Latin unit symbol after a number ("6.5m", "250MB").
struct CjkNumberMarks {
    bool japanese;
    std::string_view ratio, range;
    std::string_view blockJoin;  // empty: numbers joined by two hyphens or more stay as written
    std::string_view minus;      // empty: the grammars read a minus after a character themselves
};

// `text` with those marks and units said as words, for the grammars to read the numbers
// around them.
std::string say_marks_between_numbers(std::string_view text, const CjkNumberMarks& marks);

// The text read by `read` around the option flags of a command line ("-1", "-12"),
// which stay as written: a hyphen glued to digits, set apart by spaces, in a text that
// names another option ("-d", "--all"), after a Latin word or "%s" (the command), or at
// the head of a help line whose description follows after two spaces or more.
// Elsewhere ("默认值为 -1") the hyphen is a minus.
std::string read_around_option_flags(std::string_view text, const std::function<std::string(std::string_view)>& read);

// The text read by `read` in parts cut at the blanks between two numbers ("315 205"),
// joined by one space: a reading that joins its words with nothing would otherwise
// glue the numbers into one. A whole part before a fraction ("2 1/3") is no cut.
std::string read_numbers_apart(std::string_view text, const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn
