#include <gtest/gtest.h>

#include "kestrune/tts/shared/english_pronounceable_capitals.hpp"

namespace kestrune::tts {
namespace {

// Capitals a listener hears as a word, and those heard letter by letter.
TEST(EnglishPronounceableCapitals, SaysCapitalsWhoseLettersMakeAWord) {
    for (const char* word : {"COBOL", "FEMA", "DARPA", "POSIX", "NORAD", "SIGMA", "TIFF", "OSHA", "ASCII", "STRAP",
                             "NASA", "IKEA", "SONY", "FIFTH", "TENTH", "HINTS",
                             // clusters that begin words (schema, phrase, squid), an ending ph, iu
                             "SCHEMA", "PHRASE", "SQUID", "GRAPH", "SIRIUS"})
        EXPECT_TRUE(EnglishPronounceableCapitals::saidAsWord(word)) << word;
    for (const char* word : {"HTML", "HTTP", "JPEG", "IEEE", "SCSI", "ESPN", "USMC", "LLVM", "XKCD", "NCAA", "UUID", "AOSP",
                             // initialisms that look like words
                             "ACLU", "UCLA", "UEFI",
                             // too short, or no capitals
                             "FBI", "URL", "Cobol", "cobol", "CO2S"})
        EXPECT_FALSE(EnglishPronounceableCapitals::saidAsWord(word)) << word;
}

}  // namespace
}  // namespace kestrune::tts
