// The grammars of each language and the pieces every language shares: the token
// record ("tokens { ... }"), pass-through names, the sentence frame and the byte sets.
#pragma once

#include <optional>
#include <vector>

#include "verbalith/grammars/combinators.hpp"

namespace verbalith::grammars {

struct LanguageGrammars {
    Transducer classify;
    Transducer verbalize;
    std::optional<Transducer> post;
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

LanguageGrammars englishGrammars();

// Every word a name, spoken as written: the grammars of a language until its own exist.
LanguageGrammars passThroughGrammars(bool withPost);

}  // namespace verbalith::grammars
