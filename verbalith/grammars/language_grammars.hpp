// The grammars of each language and the pieces every language shares: the token
// record ("tokens { ... }"), pass-through names, the sentence frame and the byte sets.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "verbalith/grammars/combinators.hpp"

namespace verbalith::grammars {

struct LanguageGrammars {
    Transducer classify;
    Transducer verbalize;
    std::optional<Transducer> post;
    // Every reading of one word as one token, each at the weight the tagger gives it:
    // two readings of one span must not weigh the same. (Ties between ways of cutting
    // a text into words or pieces are left to the weights per piece.)
    Transducer readings;
    // The verbalizer's parts, one per record name. Records differ from their first
    // bytes on, so the verbalizer can only tie within one part.
    std::vector<Transducer> spokenParts;
};

// Bytes of a word's letter runs: not an ASCII digit, white space or punctuation mark.
std::vector<int> letterBytes();
// The 32 printable ASCII characters that are neither letters nor digits.
std::vector<int> punctuationBytes();

// "tokens { " record " } " and the record `name: "..."` around a copied value.
Transducer token(const Transducer& record);
Transducer name(const Transducer& value);

// One or more pieces, cut only where a run of letters or of digits ends: a unit or a
// month never takes the first letters of a longer word ("2 m" of "2 men") and a
// number never ends inside a longer one ("july 1" of "july 1506"). Every word is still
// read, by its runs at worst.
Transducer wholeRuns(const Transducer& piece);

// A name with an ASCII letter or "_" glued to the digit after it ("resize2fs", "x86_64",
// "l10n"), or a hexadecimal number ("0xFF"), with "_", "-", ".", "/" between its runs
// ("python3-yaml", "file2.txt"): the text of a name token. A number with its unit after
// it ("10GB") is none.
Transducer gluedName();

// The same led by an ASCII letter, with the kana, kanji or marks glued before it, and in
// ASCII from there on, for text whose words run into each other: "「MD5" and "なISO9660"
// are names, "x86の2つ" a name and a number, "0x00aa" a number read digit by digit; a
// hyphen between its letters and digits is part of it too ("UTF-8", "ISO-8859-1"), unless
// a decimal follows ("kbd-0.94").
Transducer asciiGluedName();

// ASCII letters and digits joined by `leastColons` colons or more, or with a field left
// empty ("2001:DB8::19", "fe80::1", "00:30:36"): an address or a time stamp, whose parts
// are no clock and no numbers of their own; the text of a name token.
Transducer colonJoinedName(int leastColons);

// A time zone's offset from UTC or GMT with its minutes ("UTC+09:00", "GMT-5:30"): no
// clock time of its own; the text of a name token.
Transducer utcOffsetName();

// Three numbers or more joined by slashes ("12/31/2001", "3/4/5"): a date no date piece
// reads, or a ratio, which stays as written rather than split into fractions across a
// number's digits ("12/3" and "1/2001"); the text of a name token.
Transducer slashJoinedNumbers();

// White space around and between words is dropped; each word gives its tokens.
Transducer sentence(const Transducer& word);

// Speaks a name token as its value.
Transducer verbalizeName();

// A printf conversion of a message catalogue ("%d", "%5.2f", "%-8s", "%1$s", "%%"),
// kept as written: a name token of the whole word.
Transducer printfConversion();

// A conversion as one piece of a longer word, "0x" before it if it is hexadecimal
// ("0x%08x", "%2$s" of "'%2$s'"): a name token that keeps its digits.
Transducer printfPiece();

// A word holding conversions and no digits outside them ("»%.250s«", "%1$s%2$s",
// "%2$s-Skript", "(0x%lx)", "id=0x%x"): a name token of the whole word, as the sentence
// route keeps it.
Transducer printfWord();

// Reads any non-empty text and writes it unchanged.
Transducer identity();

// Number building blocks shared by the languages' grammars.
std::vector<int> digitBytes();
std::vector<int> nonzeroDigitBytes();
std::string threeDigits(int value);  // "007"
Transducer repeat(const Transducer& part, int times);
Transducer compose(const Transducer& a, const Transducer& b);

// Digits (separators already dropped) to the same digits without leading zeros ("0"
// for all zeros), kept only when at most 18 digits remain.
Transducer significantUpTo18();

// A number with German, Spanish and French marks, read as `tn::read_european_number`
// reads it, to its canonical form: the integer's significant digits (at most 18; "0"
// for an empty integer before a fraction), then "," and the fraction's digits for a
// decimal. No sign. `whole` and `decimal` choose the kinds read; without
// `emptyInteger` a decimal needs digits before its point. With `keepPoint` a decimal
// whose point is a full stop keeps it ("1.6") instead of ",".
Transducer europeanNumber(bool whole, bool decimal, bool emptyInteger = true, bool keepPoint = false);
// The whole numbers grouped by full stops ("1.000.000"), and by spaces with `spaces`.
Transducer europeanGroupedInteger(bool spaces);

// A telephone number as `tn::read_phone_groups` reads it, with the language's digit
// words: `telephone { number_part: "..." }`.
Transducer telephoneNumber(const std::array<std::string_view, 10>& words, const std::string& plusWord);
// Speaks a telephone record: its value holds the spoken words already.
Transducer spokenTelephone();

// One group of digits to its words: `full` reads exactly three digits ("000" to
// "999"), otherwise one to three digits without a leading zero (1 to 999).
Transducer groupWords(bool full, const std::function<std::string(int)>& words);

// A whitelist's keys as the record `whitelist { value: "..." }`, and its verbalizer.
using WhitelistEntries = std::vector<std::pair<std::string, std::string>>;
Transducer whitelistKeys(const WhitelistEntries& entries);
Transducer whitelistSpoken(const WhitelistEntries& entries);

LanguageGrammars englishGrammars();
LanguageGrammars germanGrammars();
LanguageGrammars spanishGrammars();
LanguageGrammars frenchGrammars();
LanguageGrammars hindiGrammars();
LanguageGrammars japaneseGrammars();
LanguageGrammars chineseGrammars();

// Every word a name, spoken as written: the grammars of a language until its own exist.
LanguageGrammars passThroughGrammars(bool withPost);

}  // namespace verbalith::grammars
