// Whether a full stop ends a sentence, for the front ends that cut text into sentences (the
// PocketTTS splitter, the long paragraphs handed to Verbalith piece by piece). It ends none after
// a word shortened before a name (Dr., Sra., etc.) or before a number (No. 5, pág. 12), after an
// initial (J. R.), inside a number (3.50) or a word (example.com), and after a dotted word (a.m.,
// U.S.) only before a capital. The shortened words are those of English, French and Spanish;
// other languages use the English ones. Pure; any thread may call it.
//
//   SentenceFullStop::endsSentence("Dr.", " Smith", "en");      // false
//   SentenceFullStop::endsSentence("I said no.", " Then", "en");  // true
#pragma once

#include <optional>
#include <string_view>

namespace kestrune::tts {

struct SentenceFullStop {
    // `sentence` is the text of the sentence so far, ending with the full stop; `after` the text
    // that follows it. The work is the length of the word before the full stop and of the blanks
    // after it, so a text of many full stops is read in linear time.
    static bool endsSentence(std::string_view sentence, std::string_view after, std::string_view languageCode);

    // The word before the full stop that ends `sentence`, between single spaces (blanks before the
    // first word left out); none when it holds an earlier full stop (a.m, U.S, example.com).
    static std::optional<std::string_view> wordBefore(std::string_view sentence);
};

}  // namespace kestrune::tts
