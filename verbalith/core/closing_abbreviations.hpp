// Texts of several sentences where one ends in an abbreviation that may close a sentence
// ("Äpfel, Birnen usw. Was noch?", "He works for Apple Inc. The firm is big."): the
// abbreviation's reading takes its full stop along, so such a text is read one sentence
// at a time and each keeps the full stop that ends it. Speech front ends need it for
// the pause.
//
// Pure; any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace verbalith {

// `read` on each sentence of the text that an abbreviation closing a sentence of the
// language (`code`: "en", "de", "es", "fr") ends before a word with a capital letter,
// the results joined by one space; the text as one piece where there is none.
std::string read_sentences_after_closing_abbreviations(std::string_view text, std::string_view code,
                                                       const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith
