// The lexical class of the word at a position of a text, as the text normalizer
// needs it to tell "the period of time" (a noun) from a spoken full stop.
//
// RulePartOfSpeechTagger is the built-in default: a small rule set that looks at the
// word before (after a determiner or possessive: noun; after "to" or a personal
// pronoun: verb; otherwise no class). Callers with a real tagger inject their own.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrune {

enum class LexicalClass { none, noun, verb, adjective, adverb, other };

class PartOfSpeechTagger {
public:
    virtual ~PartOfSpeechTagger() = default;
    // The class of the word that starts at byte `position` of `text`.
    virtual LexicalClass lexicalClass(std::string_view text, std::size_t position) const = 0;
};

class RulePartOfSpeechTagger final : public PartOfSpeechTagger {
public:
    LexicalClass lexicalClass(std::string_view text, std::size_t position) const override;
};

}  // namespace kestrune
