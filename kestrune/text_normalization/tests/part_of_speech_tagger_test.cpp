#include "kestrune/text_normalization/part_of_speech_tagger.hpp"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(RulePartOfSpeechTagger, ClassesAWordByTheWordBefore) {
    struct Case {
        const char* text;
        const char* word;
        LexicalClass lexicalClass;
    };
    const Case cases[] = {
        {"the period of time", "period", LexicalClass::noun},
        {"during their dash home", "dash", LexicalClass::noun},
        {"John's plus side", "plus", LexicalClass::noun},
        {"I have to dash off", "dash", LexicalClass::verb},
        {"then we dash", "dash", LexicalClass::verb},
        {"x, The hash", "hash", LexicalClass::noun},
        {"one plus one", "plus", LexicalClass::none},
        {"period at the start", "period", LexicalClass::none},
    };
    const RulePartOfSpeechTagger tagger;
    for (const Case& c : cases) {
        const std::string_view text = c.text;
        EXPECT_EQ(tagger.lexicalClass(text, text.find(c.word)), c.lexicalClass) << c.text;
    }
}

}  // namespace
}  // namespace kestrune
