#include "kestrune/tts/shared/verbalith_call.hpp"

#include <algorithm>
#include <initializer_list>

#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "kestrune/tts/shared/sentence_full_stop.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "verbalith/capi/roro.h"
#include "verbalith/fst/embedded_grammar.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/fr/number_words.hpp"

namespace kestrune::tts {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// How many digits follow `at`, counting up to `limit` of them.
std::size_t digitsAhead(std::string_view text, std::size_t at, std::size_t limit) {
    std::size_t count = 0;
    while (at + count < text.size() && count < limit && isAsciiDigit(text[at + count])) ++count;
    return count;
}

// Whether `text` holds a run of at least `length` digits.
bool holdsDigitRun(std::string_view text, std::size_t length) {
    std::size_t run = 0;
    for (const char c : text) {
        run = isAsciiDigit(c) ? run + 1 : 0;
        if (run >= length) return true;
    }
    return false;
}

// A run of digits longer than this many is read this many digits at a time, where the library
// says such a run digit by digit whatever its length (English; Spanish and French once spelled
// here; Japanese and Chinese past 17 digits), so that it reads as it does whole; 0: in one
// piece. Japanese and Chinese grammars take about a millisecond a digit.
std::size_t digitPieceOf(std::string_view languageCode) {
    if (languageCode == "en" || languageCode == "es" || languageCode == "fr") return 256;
    if (languageCode == "ja" || languageCode == "zh") return 48;
    return 0;
}

// The longest run of digits the Spanish and French normalizers read as a number (to the
// trillions); a longer one they leave as digits.
constexpr std::size_t longestNumberRead = 18;

// Past this many bytes a piece also ends where a sentence does, so that a long paragraph is
// stopped between its sentences: the library takes tens of microseconds a byte.
constexpr std::size_t longPiece = 2048;

// Past twice that without a sentence end (a long run of words without a mark), a piece ends at
// a blank amid words of lower-case letters, where no reading spans the cut.
constexpr std::size_t longPieceWithoutSentences = 2 * longPiece;

// A piece without any . ! or ? ends so past this many bytes already: no sentence cut can come,
// and a piece of 4 kB kept a stop waiting a tenth of a second (a quarter on a loaded machine).
constexpr std::size_t longPieceWithoutMarks = longPiece / 2;

// Past this many bytes without any of those cuts (a text without lower-case words: signs, other
// scripts), a piece ends at its next blank; and a run this long without a blank (one word, one
// sign repeated) ends at any character: no reading spans so long a run, and the library took
// seconds on 1 MB of either. Words of other scripts cost the library most: a piece of 8 kB of
// them held a stop for 0.12 s.
constexpr std::size_t longPieceWithoutWords = longPieceWithoutSentences;
constexpr std::size_t longRunWithoutBlanks = longPiece;

struct Cut {
    std::size_t end;   // of this piece, after the mark and its closing quotes
    std::size_t next;  // where the next piece starts, at the capital
};

// Past `at`, every one of `marks` that follows.
std::size_t skipping(std::string_view text, std::size_t at, std::initializer_list<std::string_view> marks) {
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view mark : marks) {
            if (text.substr(at).starts_with(mark)) {
                at += mark.size();
                more = true;
            }
        }
    }
    return at;
}

// Whether the word is of letters, all lower case.
bool isLowerCaseWord(std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t position = 0; position < word.size();) {
        if (platform::unicode::generalCategory(platform::unicode::decodeNext(word, position)) !=
            platform::unicode::GeneralCategory::Ll)
            return false;
    }
    return true;
}

// A word in lower case of two letters or more (after an opening quote or bracket), after no
// number: the library reads no full stop after it into the word (as it does after Mon., U.S.,
// a.m. or the unit of "5 ft."), so a piece that ends with it reads as the text around it does.
bool isPlainWordBeforeFullStop(std::string_view sentence) {
    auto word = SentenceFullStop::wordBefore(sentence);
    if (!word) return false;
    // After its opening quote or bracket ("no.").
    word = word->substr(std::min(word->find_first_not_of("\"'(["), word->size()));
    if (word->starts_with("“") || word->starts_with("‘")) word = word->substr(3);
    if (platform::unicode::graphemeCount(*word) < 2 || !isLowerCaseWord(*word)) return false;
    const std::string_view before = sentence.substr(0, static_cast<std::size_t>(word->data() - sentence.data()));
    const std::string_view bare = platform::unicode::trimmingTrailingAscii(before, " \t");
    return bare.empty() || bare.back() < '0' || bare.back() > '9';
}

// Where the sentence that ends at the mark at byte `at` ends and the next begins: ! or ?, or a
// full stop that ends a sentence after a plain word, then closing quotes or brackets, blanks and
// a capital (after an opening ¿, ¡, quote or bracket), so that the next piece reads as a
// sentence of its own. `sentence` is the text of this piece up to the mark, its leading blanks
// left out.
std::optional<Cut> sentenceEndAt(std::string_view text, std::size_t at, std::string_view sentence,
                                 std::string_view languageCode) {
    const char mark = text[at];
    if (mark != '.' && mark != '!' && mark != '?') return std::nullopt;
    if (mark == '.' && (!SentenceFullStop::endsSentence(sentence, text.substr(at + 1), languageCode) ||
                        !isPlainWordBeforeFullStop(sentence)))
        return std::nullopt;
    const std::size_t end = skipping(text, at + 1, {"\"", "'", ")", "]", "”", "’"});
    std::size_t next = end;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    std::size_t capital = skipping(text, next, {"¿", "¡", "\"", "“", "("});
    if (next == end || capital >= text.size()) return std::nullopt;
    if (!platform::unicode::isUppercaseLetter(platform::unicode::decodeNext(text, capital))) return std::nullopt;
    return Cut{end, next};
}

// The blank at `at` with two lower-case words before it and two after it (one blank between
// each): the readings of numbers, dates and titles take the words beside them, never these.
bool isBlankBetweenLowerCaseWords(std::string_view text, std::size_t at, std::size_t start) {
    if (text[at] != ' ') return false;
    std::size_t from = at;
    for (int k = 0; k < 2; ++k) {
        if (from <= start) return false;
        const std::size_t blank = text.rfind(' ', from - 1);
        const std::size_t wordStart = blank == std::string_view::npos || blank < start ? start : blank + 1;
        if (!isLowerCaseWord(text.substr(wordStart, from - wordStart))) return false;
        from = wordStart == 0 ? 0 : wordStart - 1;
    }
    std::size_t to = at + 1;
    for (int k = 0; k < 2; ++k) {
        const std::size_t wordEnd = std::min(text.find(' ', to), text.size());
        if (!isLowerCaseWord(text.substr(to, wordEnd - to))) return false;
        to = wordEnd + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode) {
    if (languageCode.find('\0') != std::string_view::npos) return std::nullopt;
    // C would end the text at its first U+0000; read as a space, the words after it stay.
    std::string textCopy(text);
    std::replace(textCopy.begin(), textCopy.end(), '\0', ' ');
    const std::string codeCopy(languageCode);
    char* result = roro_tn_fst(textCopy.c_str(), codeCopy.c_str());
    if (result == nullptr) return std::nullopt;
    std::string copy = platform::unicode::decodeUtf8Lossy(result);
    roro_free_string(result);
    return copy;
}

void loadVerbalithGrammars(std::string_view languageCode) {
    namespace fst = verbalith::fst;
    const auto load = [](std::initializer_list<const fst::EmbeddedGrammar*> grammars) {
        for (const fst::EmbeddedGrammar* grammar : grammars) grammar->initialize();
    };
    if (languageCode == "en") load({&fst::en::CLASSIFY, &fst::en::VERBALIZE, &fst::en::POST});
    else if (languageCode == "de") load({&fst::de::CLASSIFY, &fst::de::VERBALIZE});
    else if (languageCode == "es") load({&fst::es::CLASSIFY, &fst::es::VERBALIZE});
    else if (languageCode == "fr") load({&fst::fr::CLASSIFY, &fst::fr::VERBALIZE});
    else if (languageCode == "hi") load({&fst::hi::CLASSIFY, &fst::hi::VERBALIZE, &fst::hi::POST});
    else if (languageCode == "ja") load({&fst::ja::CLASSIFY, &fst::ja::VERBALIZE});
    else if (languageCode == "zh") load({&fst::zh::CLASSIFY, &fst::zh::VERBALIZE});
}

namespace {

std::string normalizeBetweenSentences(std::string_view text, std::string_view languageCode, const std::stop_token& stop,
                                      const std::function<std::optional<std::string>(std::string_view)>& normalize) {
    const bool sentences = languageCode == "ja" || languageCode == "zh";
    const std::size_t digitPiece = digitPieceOf(languageCode);
    // Too short for any cut and without a line break: one piece, read without the scan. A run of
    // digits is cut only once it is longer than a piece of them.
    if (!sentences && text.size() < longPieceWithoutMarks &&
        (digitPiece == 0 || text.size() < digitPiece || !holdsDigitRun(text, digitPiece)) &&
        text.find_first_of("\r\n") == std::string_view::npos) {
        throwIfStopRequested(stop);
        if (text.empty()) return {};
        auto spoken = normalize(text);
        return spoken ? std::move(*spoken) : std::string(text);
    }
    std::string out;
    std::size_t start = 0;
    // The piece's first byte past its leading blanks, once looked for.
    std::size_t sentenceFrom = std::string_view::npos;
    // Where the run of digits that reaches this byte began.
    std::size_t digitsFrom = 0;
    // Whether the piece holds a . ! or ?, where a sentence may end, up to markedTo: looked at
    // only once the piece is long, off the scan of short text.
    bool marked = false;
    std::size_t markedTo = 0;
    const auto flush = [&](std::size_t end) {
        throwIfStopRequested(stop);
        marked = false;
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) out += normalize(piece).value_or(std::string(piece));
    };
    const auto lineBreakAt = [&](std::size_t at) {
        if (at < text.size() && text[at] == '\r') return text.substr(at, 2) == "\r\n" ? 2 : 1;
        return at < text.size() && text[at] == '\n' ? 1 : 0;
    };
    std::size_t lastBlank = 0;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t at = position;
        if (!isAsciiDigit(text[at])) digitsFrom = at + 1;
        if (text[at] == ' ') lastBlank = at;
        if (const std::size_t breakLength = lineBreakAt(at); breakLength > 0) {
            // Elsewhere only a blank line ends a piece: spaces and tabs may sit on it.
            std::size_t next = at + breakLength;
            while (!sentences && next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            if (sentences || lineBreakAt(next) > 0) {
                flush(at);
                if (!out.empty() && out.back() != ' ') out += ' ';
                start = position = next + (sentences ? 0 : lineBreakAt(next));
                sentenceFrom = std::string_view::npos;
                continue;
            }
            position = at + breakLength;
            continue;
        }
        const char32_t scalar = platform::unicode::decodeNext(text, position);
        if (digitPiece > 0 && isAsciiDigit(text[at]) && at - digitsFrom >= digitPiece &&
            digitsAhead(text, at, digitPiece) >= digitPiece / 2) {
            // Inside a long run of digits a piece at a time, so that a stop is honoured inside it.
            flush(at);
            if (!sentences && !out.empty() && out.back() != ' ') out += ' ';
            start = digitsFrom = at;
            sentenceFrom = std::string_view::npos;
        } else if (sentences && (scalar == U'。' || scalar == U'！' || scalar == U'？')) {
            flush(position);
            start = position;
        } else if (!sentences && at - start >= longPieceWithoutMarks) {
            if (!marked) {
                const std::size_t from = std::max(markedTo, start);
                marked = text.substr(from, position - from).find_first_of(".!?") != std::string_view::npos;
                markedTo = position;
            }
            if (!marked || at - start >= longPiece) {
                // Found once a piece, so that its blanks are not read again at each mark.
                if (sentenceFrom == std::string_view::npos) sentenceFrom = std::min(text.find_first_not_of(" \t", start), at);
                const std::string_view sentence = text.substr(sentenceFrom, at + 1 - sentenceFrom);
                if (const auto cut = sentenceEndAt(text, at, sentence, languageCode)) {
                    flush(cut->end);
                    if (!out.empty() && out.back() != ' ') out += ' ';  // the library trims its pieces
                    start = position = cut->next;
                    sentenceFrom = std::string_view::npos;
                } else if (at - start >= (marked ? longPieceWithoutSentences : longPieceWithoutMarks) &&
                           isBlankBetweenLowerCaseWords(text, at, start)) {
                    flush(at);
                    if (!out.empty() && out.back() != ' ') out += ' ';
                    start = position = at + 1;
                    sentenceFrom = std::string_view::npos;
                } else if ((text[at] == ' ' && at - start >= longPieceWithoutWords) ||
                           at - std::max(start, lastBlank) >= longRunWithoutBlanks) {
                    const bool blank = text[at] == ' ';
                    flush(at);
                    if (blank && !out.empty() && out.back() != ' ') out += ' ';
                    start = position = blank ? at + 1 : at;
                    sentenceFrom = std::string_view::npos;
                }
            }
        }
    }
    flush(text.size());
    return out;
}

}  // namespace

std::string normalizePieceByPiece(std::string_view text, std::string_view languageCode, const std::stop_token& stop,
                                  const std::function<std::optional<std::string>(std::string_view)>& normalize) {
    if (languageCode != "ja" && languageCode != "zh") return normalizeBetweenSentences(text, languageCode, stop, normalize);
    // A paragraph without 。 is cut at its clauses too, so that no piece grows with the text. The
    // normalizer's work is linear, but about 0.1 ms a byte, and more on a long piece whose lattice
    // outgrows the caches (pieces cut at 1 KB took up to 0.2 s, at 512 bytes up to 0.1 s): pieces
    // of a quarter of the tokenizer's keep the wait for a stop short.
    constexpr std::size_t normalizerPiece = ideographic_pieces::defaultLimit / 4;
    std::string out;
    bool blankBefore = false;
    for (const std::string_view piece : ideographicPieces(text, normalizerPiece)) {
        // A piece cut at a blank (between Latin words) keeps it: the library trims its pieces.
        if (blankBefore && !out.empty() && out.back() != ' ') out += ' ';
        out += normalizeBetweenSentences(piece, languageCode, stop, normalize);
        blankBefore = !piece.empty() && (piece.back() == ' ' || piece.back() == '\t' || piece.ends_with("\u3000"));
    }
    return out;
}

std::string spellingLongDigitRuns(std::string_view text, std::string_view languageCode) {
    std::string (*spell)(std::string_view) = nullptr;
    if (languageCode == "es") spell = &verbalith::tn::es::spell_digits;
    else if (languageCode == "fr") spell = &verbalith::tn::fr::spell_digits;
    if (spell == nullptr) return std::string(text);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
        if (end == at) {
            out += text[at++];
            continue;
        }
        if (end - at > longestNumberRead) {
            // Apart from the marks beside it, as words are.
            if (!out.empty() && out.back() != ' ') out += ' ';
            out += spell(text.substr(at, end - at));
            if (end < text.size() && text[end] != ' ') out += ' ';
        } else {
            out.append(text.substr(at, end - at));
        }
        at = end;
    }
    return out;
}

std::string sayingDigitsLeft(std::string_view text, std::string_view languageCode) {
    const bool spanish = languageCode == "es";
    if ((!spanish && languageCode != "fr") || std::none_of(text.begin(), text.end(), isAsciiDigit))
        return std::string(text);
    const auto number = spanish ? &verbalith::tn::es::number_to_words : &verbalith::tn::fr::number_to_words;
    const auto spell = spanish ? &verbalith::tn::es::spell_digits : &verbalith::tn::fr::spell_digits;
    const std::string_view point = spanish ? "punto" : "point", comma = spanish ? "coma" : "virgule";
    // A letter, which a number said beside it is set apart from.
    const auto wordy = [](char c) {
        return (static_cast<unsigned char>(c) & 0x80) != 0 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size();) {
        if (!isAsciiDigit(text[at])) {
            out += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isAsciiDigit(text[end])) ++end;
        const std::string_view digits = text.substr(at, end - at);
        if (!out.empty() && wordy(out.back())) out += ' ';
        if ((digits.size() > 1 && digits[0] == '0') || digits.size() > longestNumberRead) out += spell(digits);
        else out += number(static_cast<std::int64_t>(std::stoull(std::string(digits))));
        at = end;
        // 2.10.2, 0,5: the mark between two numbers is said, not paused at.
        if (at + 1 < text.size() && (text[at] == '.' || text[at] == ',') && isAsciiDigit(text[at + 1])) {
            ((out += ' ') += text[at] == '.' ? point : comma) += ' ';
            ++at;
        } else if (at < text.size() && wordy(text[at])) {
            out += ' ';
        }
    }
    return out;
}

std::string verbalithNormalizePieceByPiece(std::string_view text, std::string_view languageCode,
                                           const std::stop_token& stop) {
    return sayingDigitsLeft(normalizePieceByPiece(text, languageCode, stop,
                                                  [&](std::string_view piece) {
                                                      return verbalithNormalize(spellingLongDigitRuns(piece, languageCode),
                                                                                languageCode);
                                                  }),
                            languageCode);
}

}  // namespace kestrune::tts
