// One call of Verbalith's written-to-spoken normalizer through its C interface: the
// result is copied and released exactly once. Thread-safe as the library is.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kestrune::tts {

// The library's text, or none when it gives no result. U+0000 in the text is read as a space
// (C would cut the text short there and lose the rest).
std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode);

// Loads the normalizer's grammars for the language now (a language without them: nothing), as a
// front end loads its other assets: the first text would otherwise load them, about 0.2 s that
// no stop can end.
void loadVerbalithGrammars(std::string_view languageCode);

// Text normalized a piece at a time, so that a stop request is honoured between pieces (with
// CancellationError): the library cannot be stopped inside a call. Japanese and Chinese text is
// cut after 。！？, at line breaks and, in a long paragraph, at its clauses (ideographicPieces), other text at blank lines and, past 2 kB, where a sentence
// ends before a capital (SentenceFullStop's rule; a full stop only after a plain word), where no
// reading spans the cut, and in English inside a run of digits every 256 digits (the library says
// such a run digit by digit);
// the pieces' results are joined with one space. A piece `normalize` gives nothing for keeps its
// own text.
std::string normalizePieceByPiece(std::string_view text, std::string_view languageCode, const std::stop_token& stop,
                                  const std::function<std::optional<std::string>(std::string_view)>& normalize);
// Spanish and French text with each run of more digits than their normalizers read as a number
// (over 18) said digit by digit in the language's words; other text as it was.
std::string spellingLongDigitRuns(std::string_view text, std::string_view languageCode);
// Spanish and French text with the digits a normalizer left (a version 2.10.2, 120x120, 3D, c4)
// said in the language's words, a point or a comma between two numbers as its word and a number
// written with a leading zero digit by digit: the phonemizers read words and say no digit.
std::string sayingDigitsLeft(std::string_view text, std::string_view languageCode);
// The same with Verbalith's normalizer, long runs of digits spelled first (spellingLongDigitRuns)
// and the digits it leaves said after (sayingDigitsLeft).
std::string verbalithNormalizePieceByPiece(std::string_view text, std::string_view languageCode,
                                           const std::stop_token& stop);

}  // namespace kestrune::tts
