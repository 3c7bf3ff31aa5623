// The grammars of each language and the pieces every language shares: the token
// record ("tokens { ... }"), pass-through names, the sentence frame and the byte sets.
#pragma once

#include <functional>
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

// White space around and between words is dropped; each word gives its tokens.
Transducer sentence(const Transducer& word);

// Speaks a name token as its value.
Transducer verbalizeName();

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
