#include "kestrune/tts/supertonic3/text/supertonic3_text_chunker.hpp"

#include <algorithm>
#include <array>

#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/shared/ideographic_pieces.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/text/supertonic3_text_rules.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::tts::Supertonic3TextChunker {

namespace {

using platform::unicode::graphemeCount;
using platform::unicode::Regex;

constexpr std::array<std::string_view, 21> abbreviations = {
    "Dr.", "Mr.", "Mrs.", "Ms.", "Prof.", "Sr.", "Jr.", "St.", "Ave.", "Rd.", "Blvd.",
    "Dept.", "Inc.", "Ltd.", "Co.", "Corp.", "etc.", "vs.", "i.e.", "e.g.", "Ph.D."};

using supertonic3_text::whiteSpaceClass;

const Regex& paragraphBreak() {
    static const Regex r(std::string("\\n") + whiteSpaceClass + "*\\n");
    return r;
}

const Regex& sentenceEnd() {
    static const Regex r(std::string("([.!?])") + whiteSpaceClass + "+");
    return r;
}

std::string trim(std::string_view text) {
    return std::string(platform::unicode::trimmingCharacters(text, supertonic3_text::isTrimmed));
}

int64_t length(std::string_view text) { return int64_t(graphemeCount(text)); }

std::vector<std::string> splitParagraphs(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (const auto& m : paragraphBreak().matches(text)) {
        out.emplace_back(text.substr(start, m.range().lower - start));
        start = m.range().upper;
    }
    if (start == 0) return {std::string(text)};
    if (start < text.size()) out.emplace_back(text.substr(start));
    return out;
}

bool endsWithAbbreviation(std::string_view s) {
    for (auto a : abbreviations) {
        if (s.size() >= a.size() && s.substr(s.size() - a.size()) == a) return true;
    }
    return false;
}

std::vector<std::string> splitSentences(std::string_view text, const std::stop_token& stop) {
    auto ends = sentenceEnd().matches(text);
    std::vector<std::string> out;
    size_t start = 0;
    for (const auto& m : ends) {
        throwIfStopRequested(stop);
        auto mark = text.substr(m.groups[1]->lower, m.groups[1]->upper - m.groups[1]->lower);
        std::string candidate(platform::unicode::trimmingSpacesAndTabs(text.substr(start, m.range().lower - start)));
        candidate += mark;
        if (endsWithAbbreviation(candidate)) continue;
        out.emplace_back(text.substr(start, m.range().upper - start));
        start = m.range().upper;
    }
    if (start < text.size()) out.emplace_back(text.substr(start));
    if (out.empty()) out.emplace_back(text);
    return out;
}

// Korean written without full stops (as speech is transcribed) still ends a sentence with its
// verb ending: a word that ends in -니다, -요 after a vowel of speech, -죠 or a plain past or
// present -다, before white space (좋습니다 그래서, 했어요 내일은).
bool endsWithOneOf(std::string_view word, std::initializer_list<std::string_view> endings) {
    for (const std::string_view ending : endings)
        if (word.size() > ending.size() && word.ends_with(ending)) return true;
    return false;
}

bool endsKoreanSentence(std::string_view word) {
    return endsWithOneOf(word, {"니다", "니까", "어요", "아요", "에요", "예요", "해요", "세요", "네요", "지요", "데요",
                                "까요", "나요", "래요", "대요", "군요", "죠", "았다", "었다", "였다", "했다", "겠다",
                                "한다", "는다", "된다"});
}

// A Korean clause ends with a connective ending (준비하고, 와서, 보냈는데, 했지만), where a
// speaker may pause as at a comma.
bool endsKoreanClause(std::string_view word) {
    return endsWithOneOf(word, {"하고", "었고", "았고", "였고", "했고", "서", "며", "는데", "은데", "지만", "니까", "으니", "면"});
}

// The text cut after each word that `ends`; the white space after it goes.
std::vector<std::string> splitAfterWords(std::string_view sentence, bool (*ends)(std::string_view),
                                         const std::stop_token& stop) {
    std::vector<std::string> out;
    std::size_t start = 0, wordStart = 0;
    for (std::size_t position = 0; position < sentence.size();) {
        throwIfStopRequested(stop);
        const std::size_t at = position;
        if (!platform::unicode::isWhiteSpace(platform::unicode::decodeNext(sentence, position))) continue;
        if (at > wordStart && ends(sentence.substr(wordStart, at - wordStart))) {
            out.emplace_back(sentence.substr(start, at - start));
            start = position;
        }
        wordStart = position;
    }
    if (start < sentence.size()) out.emplace_back(sentence.substr(start));
    return out;
}

// Japanese and Chinese end a sentence with 。！？ and no space after it, and a clause with 、 or
// ，; the mark stays with the text before it.
bool isIdeographicMark(std::string_view character, bool clauses) {
    for (std::string_view mark : {"\u3002", "\uFF01", "\uFF1F"})
        if (character == mark) return !clauses;
    for (std::string_view mark : {"\u3001", "\uFF0C"})
        if (character == mark) return clauses;
    return false;
}

bool isClosingBracket(std::string_view character) {
    for (std::string_view mark : {"\u300D", "\u300F", "\uFF09", "\u3011", "\u201D"})
        if (character == mark) return true;
    return false;
}

// The text cut after each of the marks (and the closing brackets that follow it).
std::vector<std::string> splitAfterIdeographicMarks(std::string_view text, bool clauses, const std::stop_token& stop) {
    std::vector<std::string> out;
    std::string current;
    bool ended = false;
    for (std::string_view character : platform::unicode::graphemes(text)) {
        throwIfStopRequested(stop);
        if (ended && !isClosingBracket(character)) {
            out.push_back(std::move(current));
            current.clear();
            ended = false;
        }
        current += character;
        if (isIdeographicMark(character, clauses)) ended = true;
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// A chunk that ends with . ! ? 。！？ or … (and the closing brackets or quotes after it). Only its
// last characters are read, from the end.
bool endsWithSentenceMark(std::string_view chunk) {
    for (std::size_t end = chunk.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(chunk[start]) & 0xC0) == 0x80) --start;
        const std::string_view c = chunk.substr(start, end - start);
        end = start;
        if (isClosingBracket(c) || c == "\"" || c == "'" || c == ")" || c == "]" || c == "\u2019") continue;
        return c == "." || c == "!" || c == "?" || c == "\u2026" || isIdeographicMark(c, false);
    }
    return false;
}

// Appends the current chunk, trimmed, when something is left of it.
void flush(std::string& current, std::vector<std::string>& chunks) {
    std::string t = trim(current);
    if (!t.empty()) chunks.push_back(std::move(t));
    current.clear();
}

using NextLevel = void (*)(const std::string&, int64_t, std::vector<std::string>&, const std::stop_token&);

// One piece to pack and what joins it to the piece before it in a chunk.
struct Piece {
    std::string text;
    std::string_view joiner;
};

// The packing shared by the three levels: pieces join while the result fits. A piece too long
// on its own ends the current chunk and goes to the next level; at the word level it becomes a
// chunk of its own.
void pack(const std::vector<Piece>& pieces, int64_t maxLen, std::vector<std::string>& chunks, NextLevel next,
          const std::stop_token& stop) {
    std::string current;
    for (const auto& raw : pieces) {
        throwIfStopRequested(stop);
        std::string piece = trim(raw.text);
        if (piece.empty()) continue;
        int64_t n = length(piece);
        if (n > maxLen && next) {
            flush(current, chunks);
            next(piece, maxLen, chunks, stop);
        } else if (!current.empty() && length(current) + length(raw.joiner) + n > maxLen) {
            chunks.push_back(current);
            current = piece;
        } else if (current.empty()) {
            current = piece;
        } else {
            current += raw.joiner;
            current += piece;
        }
    }
    flush(current, chunks);
}

std::vector<Piece> joinedBy(const std::vector<std::string>& texts, std::string_view joiner) {
    std::vector<Piece> pieces;
    for (const auto& text : texts) pieces.push_back({text, joiner});
    return pieces;
}

void packWords(const std::string& text, int64_t maxLen, std::vector<std::string>& chunks, const std::stop_token& stop) {
    std::vector<std::string> words;
    std::string word;
    for (size_t position = 0; position < text.size();) {
        throwIfStopRequested(stop);
        size_t start = position;
        char32_t c = platform::unicode::decodeNext(text, position);
        if (platform::unicode::isWhiteSpace(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.append(text, start, position - start);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    pack(joinedBy(words, " "), maxLen, chunks, nullptr, stop);
}

// Parts after every ASCII comma, which stays with the part before it and a space joins to the
// next, and after each 、 or ，, which stay and join without a space.
void packCommas(const std::string& sentence, int64_t maxLen, std::vector<std::string>& chunks, const std::stop_token& stop) {
    std::vector<Piece> parts;
    size_t start = 0;
    const auto addClauses = [&](std::string_view part, std::string_view joiner) {
        for (auto& marked : splitAfterIdeographicMarks(part, true, stop)) {
            for (auto& clause : splitAfterWords(marked, endsKoreanClause, stop)) {
                parts.push_back({std::move(clause), joiner});
                joiner = " ";
            }
            joiner = "";
        }
        if (part.empty()) parts.push_back({"", joiner});
    };
    // A comma between digits is a thousands separator or a decimal comma: no clause ends there,
    // and cutting it would read "60,000" as "60, 000" or split the number over two chunks.
    const auto isDigit = [&](size_t at) { return at < sentence.size() && sentence[at] >= '0' && sentence[at] <= '9'; };
    for (size_t comma = sentence.find(','); comma != std::string::npos; comma = sentence.find(',', comma + 1)) {
        if (comma > 0 && isDigit(comma - 1) && isDigit(comma + 1)) continue;
        // A comma with nothing before it (",," or one opening the sentence) is left out.
        const std::string_view part = std::string_view(sentence).substr(start, comma - start);
        if (!platform::unicode::trimmingCharacters(part, supertonic3_text::isTrimmed).empty()) addClauses(std::string_view(sentence).substr(start, comma + 1 - start), " ");
        start = comma + 1;
    }
    addClauses(std::string_view(sentence).substr(start), " ");
    pack(parts, maxLen, chunks, packWords, stop);
}

void packSentences(std::string_view paragraph, int64_t maxLen, std::vector<std::string>& chunks,
                   const std::stop_token& stop) {
    std::vector<Piece> sentences;
    for (const auto& marked : splitSentences(paragraph, stop)) {
        for (const auto& sentence : splitAfterWords(marked, endsKoreanSentence, stop)) {
            std::string_view joiner = " ";
            for (auto& part : splitAfterIdeographicMarks(sentence, false, stop)) {
                sentences.push_back({std::move(part), joiner});
                joiner = "";
            }
        }
    }
    pack(sentences, maxLen, chunks, packCommas, stop);
}

enum class Script { kanji, hiragana, katakana, latin, other };

Script scriptOf(std::string_view character) {
    std::size_t position = 0;
    const char32_t c = platform::unicode::decodeNext(character, position);
    if (ideographic_pieces::isHiragana(c)) return Script::hiragana;
    if (ideographic_pieces::isKatakana(c) || c == U'ー') return Script::katakana;
    if (ideographic_pieces::isHan(c) || c == U'々') return Script::kanji;
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return Script::latin;
    return Script::other;
}

// A verb's stem ending of one kana between two kanji, where a compound verb or noun goes on
// (聞き直す, 切り替える, 打ち合わせ, 思い出す); a particle there (に, を, で, と, へ) ends a word.
bool isStemKana(std::string_view character) {
    for (std::string_view kana : {"い", "き", "ぎ", "し", "じ", "ち", "ひ", "び", "み", "り", "え", "け", "げ", "せ", "べ", "め", "れ"})
        if (character == kana) return true;
    return false;
}

// Where a run with no space or mark in it may be cut before `end` so that no word is split: the
// last place in the second half of the run where one script gives way to another, except kanji
// to the kana after it, which ends the same word (読み, 行った), and a stem kana to the kanji
// after it; when only such a compound is left there, the last such place before it (a shorter
// chunk, no split word), else inside the compound; else `end` itself.
std::size_t boundaryBefore(std::string_view word, const std::vector<std::size_t>& bounds, std::size_t start,
                           std::size_t end) {
    const auto character = [&](std::size_t k) { return word.substr(bounds[k], bounds[k + 1] - bounds[k]); };
    std::size_t insideCompound = 0;
    const auto lastBetween = [&](std::size_t from, std::size_t past) -> std::size_t {
        for (std::size_t cut = from; cut > past; --cut) {
            const Script before = scriptOf(character(cut - 1)), after = scriptOf(character(cut));
            if (before == after || (before == Script::kanji && after == Script::hiragana)) continue;
            if (before == Script::hiragana && after == Script::kanji && cut >= 2 && isStemKana(character(cut - 1)) &&
                scriptOf(character(cut - 2)) == Script::kanji) {
                if (insideCompound == 0) insideCompound = cut;
                continue;
            }
            return cut;
        }
        return 0;
    };
    const std::size_t half = start + (end - start) / 2;
    if (const std::size_t cut = lastBetween(end, half)) return cut;
    if (insideCompound == 0) return end;
    if (const std::size_t cut = lastBetween(half, start)) return cut;
    return insideCompound;
}

// The longest runs of whole characters from the start of `word` that fit, one after another.
// The end of each run is searched by halving (a longer run never holds fewer symbols), so a long
// text without any boundary costs a few tests a chunk, not one a character.
void cutFitting(std::string_view word, const Fits& fits, std::vector<std::string>& chunks, const std::stop_token& stop) {
    const std::vector<std::size_t> bounds = platform::unicode::graphemeBoundaries(word);
    const std::size_t characters = bounds.size() - 1;
    const auto run = [&](std::size_t from, std::size_t to) {
        return std::string(word.substr(bounds[from], bounds[to] - bounds[from]));
    };
    for (std::size_t start = 0; start < characters;) {
        throwIfStopRequested(stop);
        if (!fits(run(start, start + 1)))
            throw Supertonic3Error::textTooLong(int64_t(bounds[start + 1] - bounds[start]), Supertonic3Constants::textTFixed);
        // fits(start..good) holds; fits(start..bad) does not, or bad is past the end.
        std::size_t good = start + 1, bad = start + 1;
        for (std::size_t step = 64; bad <= characters;) {
            bad = std::min(characters + 1, good + step);
            if (bad <= characters && fits(run(start, bad))) {
                good = bad;
                step *= 2;
            } else {
                break;
            }
        }
        while (bad - good > 1) {
            const std::size_t middle = good + (bad - good) / 2;
            if (fits(run(start, middle))) good = middle;
            else bad = middle;
        }
        if (good < characters) good = boundaryBefore(word, bounds, start, good);
        if (std::string piece = trim(run(start, good)); !piece.empty()) chunks.push_back(std::move(piece));
        start = good;
    }
}

std::vector<std::string> chunkAt(std::string_view text, int64_t maxLen, const std::stop_token& stop);

void fitting(const std::string& piece, int64_t maxLen, const Fits& fits, std::vector<std::string>& chunks,
             const std::stop_token& stop) {
    throwIfStopRequested(stop);
    if (fits(piece)) {
        chunks.push_back(piece);
        return;
    }
    // Shorter chunks at the same boundaries; a run of characters that has none is cut between
    // characters as a last resort.
    const int64_t shorter = std::min(maxLen, length(piece)) / 2;
    const auto pieces = shorter > 0 ? chunkAt(piece, shorter, stop) : std::vector<std::string>{piece};
    if (pieces.size() < 2) return cutFitting(piece, fits, chunks, stop);
    for (const auto& smaller : pieces) fitting(smaller, shorter, fits, chunks, stop);
}

std::vector<std::string> chunkAt(std::string_view text, int64_t maxLen, const std::stop_token& stop) {
    std::vector<std::string> chunks;
    std::string whole = trim(text);
    if (whole.empty()) return chunks;
    for (const auto& raw : splitParagraphs(whole)) {
        std::string paragraph = trim(raw);
        if (paragraph.empty()) continue;
        if (length(paragraph) <= maxLen) {
            chunks.push_back(std::move(paragraph));
        } else {
            packSentences(paragraph, maxLen, chunks, stop);
        }
    }
    return chunks;
}

}  // namespace

std::vector<std::string> chunk(std::string_view text, int64_t maxLen) { return chunkAt(text, maxLen, {}); }

std::vector<std::string> chunk(std::string_view text, int64_t maxLen, const Fits& fits, const std::stop_token& stop) {
    std::vector<std::string> texts;
    for (auto& piece : sentenceChunks(text, maxLen, fits, stop)) texts.push_back(std::move(piece.text));
    return texts;
}

std::vector<Chunk> sentenceChunks(std::string_view text, int64_t maxLen, const Fits& measured, const std::stop_token& stop) {
    // Measuring a chunk prepares its text as the encoder reads it, the costliest step here.
    const Fits fits = [&](std::string_view piece) {
        throwIfStopRequested(stop);
        return measured(piece);
    };
    std::vector<Chunk> chunks;
    for (const auto& raw : splitParagraphs(trim(text))) {
        throwIfStopRequested(stop);
        const std::string paragraph = trim(raw);
        auto pieces = chunkAt(paragraph, maxLen, stop);
        // Where a chunk holds more symbols than its characters suggest (Hangul, marks), the
        // paragraph is cut again at the longest shorter limit at which every chunk fits, so that
        // the cuts stay few and at the best boundaries (a sentence end, then a comma, then a word)
        // and no chunk is left of a word or two; else each chunk that does not fit is cut alone,
        // as is a run without any boundary, which no limit shortens.
        const auto unbroken = [&](const std::string& piece) { return length(piece) > maxLen; };
        if (std::none_of(pieces.begin(), pieces.end(), unbroken) && !std::all_of(pieces.begin(), pieces.end(), fits)) {
            for (int64_t limit = maxLen - 1; limit > maxLen / 2; limit -= std::max<int64_t>(1, limit / 16)) {
                auto shorter = chunkAt(paragraph, limit, stop);
                if (std::all_of(shorter.begin(), shorter.end(), fits)) {
                    pieces = std::move(shorter);
                    break;
                }
            }
        }
        std::vector<std::string> cut;
        for (const auto& piece : pieces) fitting(piece, maxLen, fits, cut, stop);
        for (std::size_t k = 0; k < cut.size(); ++k) {
            const bool ends = k + 1 == cut.size() || endsWithSentenceMark(cut[k]) || endsKoreanSentence(cut[k]);
            chunks.push_back({std::move(cut[k]), ends});
        }
    }
    return chunks;
}

}  // namespace kestrune::tts::Supertonic3TextChunker
