// The capital "A" that is the article, written "a" so that every English front end reads it as
// one: opening a sentence before a word (A "critic" is, A Hollywood producer, A LISP programmer),
// in a title after a word in lower case or a quote (called "A Tale of Two Cities") and between
// shouted words (I HAD A DREAM). An "A" left in capitals is the letter: a pair (A and B), a key
// (in A Major), or after a word that names letters or a name (grade A, Plan A, George A Romero).
// Pure; any thread.
//
//   EnglishCapitalArticle::read("I HAD A DREAM in A Major.");  // "I HAD a DREAM in A Major."
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishCapitalArticle {
    static std::string read(std::string_view text);
};

}  // namespace kestrune::tts
