#include "app/transcription/transcript_merger.hpp"

#include <algorithm>
#include <map>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::transcription {

namespace {

using storage::Transcript;
using DropReason = Transcript::DropReason;

constexpr std::size_t maxWordsForContentRules = 4;
constexpr double echoNearness = 1.0;      // seconds either side of the other's phrase
constexpr double echoLeadAllowed = 0.5;   // mine may start this much before the other's
constexpr double nearestTurnReach = 1.0;  // seconds

bool isWordCharacter(char32_t c) {
    using platform::unicode::GeneralCategory;
    switch (platform::unicode::generalCategory(c)) {
    case GeneralCategory::Lu: case GeneralCategory::Ll: case GeneralCategory::Lt:
    case GeneralCategory::Lm: case GeneralCategory::Lo:
    case GeneralCategory::Mn: case GeneralCategory::Mc: case GeneralCategory::Me:
    case GeneralCategory::Nd:
        return true;
    default:
        return c == U'\'';
    }
}

// Without white space and line breaks at either end.
std::string trimmed(std::string_view text) { return std::string(platform::unicode::trimmingWhiteSpace(text)); }

std::string joinedWithSpaces(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

std::string concatenatedWordTexts(const std::vector<RawSegment::Word>& words) {
    std::string text;
    for (const auto& word : words) text += word.text;  // each word carries its own leading space
    return trimmed(text);
}

bool isSoundOnly(std::string_view text) {
    static const platform::unicode::Regex pattern(R"(^\W*[\*\[\(][^\*\]\)]*[\*\]\)]\W*$)");
    return pattern.firstMatch(text, 0, text.size()).has_value();
}

// Rules 1, 2, 4 and 5 of the content filters; `tooLong` segments skip 4 and 5.
std::optional<DropReason> filterReason(const RawSegment& segment, const std::vector<std::string>& words,
                                       bool filterHallucinations, const std::set<std::string>& languages) {
    if (words.empty()) return DropReason::empty;
    if (!filterHallucinations) return std::nullopt;
    if (isSoundOnly(segment.text)) return DropReason::sound;
    if (words.size() > maxWordsForContentRules) return std::nullopt;
    if (segment.language && !languages.contains(*segment.language)) return DropReason::language;
    if (TranscriptMerger::stockPhrases().contains(joinedWithSpaces(words))) return DropReason::stock;
    return std::nullopt;
}

struct ShownOther {
    double start;
    double end;
    std::set<std::string> words;
};

bool isEcho(const RawSegment& mine, const std::vector<std::string>& words, const std::vector<ShownOther>& shown) {
    const std::set<std::string> distinct(words.begin(), words.end());
    for (const auto& other : shown) {
        if (!(other.start < mine.end + echoNearness)) continue;
        if (!(mine.start < other.end + echoNearness)) continue;
        if (!(mine.start >= other.start - echoLeadAllowed)) continue;
        const auto repeated = std::count_if(distinct.begin(), distinct.end(),
                                            [&](const std::string& word) { return other.words.contains(word); });
        // At least 60 % of my distinct words, in whole numbers.
        if (repeated * 5 >= static_cast<std::ptrdiff_t>(distinct.size()) * 3) return true;
    }
    return false;
}

Transcript::Segment transcriptSegment(const RawSegment& raw, Transcript::Speaker speaker,
                                      std::optional<DropReason> dropped) {
    return {speaker, raw.start, raw.end, raw.text, raw.confidence, raw.language, raw.noSpeechProb, dropped};
}

RawSegment piece(const RawSegment& segment, std::vector<RawSegment::Word> words) {
    RawSegment result = segment;
    result.start = words.front().start;
    result.end = words.back().end;
    result.text = concatenatedWordTexts(words);
    result.words = std::move(words);
    return result;
}

std::vector<RawSegment> piecesOf(const RawSegment& segment, const std::vector<Transcript::Turn>& turns,
                                 RawSegment (*join)(const RawSegment&, const RawSegment&)) {
    if (!segment.words || segment.words->size() < 2) return {segment};
    const auto& words = *segment.words;

    std::vector<std::optional<std::int64_t>> owners;
    owners.reserve(words.size());
    for (const auto& word : words) {
        const double midpoint = (word.start + word.end) * 0.5;
        const auto turn = std::find_if(turns.begin(), turns.end(), [&](const Transcript::Turn& t) {
            return t.start <= midpoint && midpoint < t.end;
        });
        owners.push_back(turn == turns.end() ? std::nullopt : std::optional(turn->participant));
    }
    const auto firstOwned = std::find_if(owners.begin(), owners.end(), [](const auto& o) { return o.has_value(); });
    if (firstOwned != owners.end()) {
        std::fill(owners.begin(), firstOwned, *firstOwned);
        for (auto it = firstOwned + 1; it != owners.end(); ++it) {
            if (!*it) *it = *(it - 1);
        }
    }

    std::vector<RawSegment> pieces;
    std::size_t runStart = 0;
    for (std::size_t i = 1; i <= words.size(); ++i) {
        if (i == words.size() || owners[i] != owners[runStart]) {
            pieces.push_back(piece(segment, {words.begin() + runStart, words.begin() + i}));
            runStart = i;
        }
    }

    const auto wordCount = [](const RawSegment& p) { return p.words ? p.words->size() : 0; };
    if (pieces.size() > 1 && wordCount(pieces.front()) == 1) {
        pieces[1] = join(pieces[0], pieces[1]);
        pieces.erase(pieces.begin());
    }
    if (pieces.size() >= 2 && wordCount(pieces.back()) == 1) {
        pieces[pieces.size() - 2] = join(pieces[pieces.size() - 2], pieces.back());
        pieces.pop_back();
    }
    if (pieces.size() == 1) return {segment};
    std::erase_if(pieces, [](const RawSegment& p) { return p.text.empty(); });
    return pieces;
}

}  // namespace

const std::set<std::string>& TranscriptMerger::stockPhrases() {
    static const std::set<std::string> phrases = {
        "thank you",
        "thanks for watching",
        "thank you for watching",
        "gracias",
        "e aí",
        "you",
        "продолжение следует",
        "спасибо за просмотр",
        "субтитры сделал tolvenmark",
        "редактор субтитров морвелина",
        "ご視聴ありがとうございました",
        "はい",
    };
    return phrases;
}

const std::set<std::string>& TranscriptMerger::languages() {
    static const std::set<std::string> codes = {"en", "ru"};
    return codes;
}

std::vector<std::string> TranscriptMerger::normalizedWords(std::string_view text) {
    const std::string lower = platform::unicode::lowercased(text);
    std::vector<std::string> words;
    std::string word;
    const auto finishWord = [&] {
        if (!word.empty() && word != "'") words.push_back(word);
        word.clear();
    };
    for (std::size_t position = 0; position < lower.size();) {
        char32_t c = platform::unicode::decodeNext(lower, position);
        if (c == U'ё') c = U'е';
        if (isWordCharacter(c)) {
            platform::unicode::appendUtf8(word, c);
        } else {
            finishWord();
        }
    }
    finishWord();
    return words;
}

std::vector<TranscriptMerger::Segment> TranscriptMerger::merge(const std::vector<RawSegment>& me,
                                                               const std::vector<RawSegment>& others,
                                                               bool filterHallucinations,
                                                               const std::set<std::string>& languages) {
    std::vector<Segment> theirs;
    std::vector<ShownOther> shown;
    theirs.reserve(others.size());
    for (const auto& raw : others) {
        const auto words = normalizedWords(raw.text);
        const auto reason = filterReason(raw, words, filterHallucinations, languages);
        if (!reason) shown.push_back({raw.start, raw.end, {words.begin(), words.end()}});
        theirs.push_back(transcriptSegment(raw, Transcript::Speaker::others(), reason));
    }

    std::vector<Segment> result;
    result.reserve(me.size() + others.size());
    for (const auto& raw : me) {
        const auto words = normalizedWords(raw.text);
        auto reason = filterReason(raw, words, filterHallucinations, languages);
        if (!reason && isEcho(raw, words, shown)) reason = DropReason::echo;
        result.push_back(transcriptSegment(raw, Transcript::Speaker::me(), reason));
    }
    result.insert(result.end(), theirs.begin(), theirs.end());

    const auto isMe = [](const Segment& s) { return s.speaker.kind() == Transcript::Speaker::Kind::me; };
    std::stable_sort(result.begin(), result.end(), [&](const Segment& a, const Segment& b) {
        if (a.start != b.start) return a.start < b.start;
        return !isMe(a) && isMe(b);
    });
    return result;
}

std::vector<RawSegment> TranscriptMerger::splitAtTurns(const std::vector<RawSegment>& segments,
                                                       const std::vector<Turn>& turns) {
    if (turns.empty()) return segments;
    std::vector<RawSegment> result;
    result.reserve(segments.size());
    for (const auto& segment : segments) {
        auto pieces = piecesOf(segment, turns, &TranscriptMerger::joined);
        std::move(pieces.begin(), pieces.end(), std::back_inserter(result));
    }
    return result;
}

RawSegment TranscriptMerger::joined(const RawSegment& first, const RawSegment& second) {
    RawSegment result = first;
    result.end = second.end;
    std::vector<RawSegment::Word> words = first.words.value_or(std::vector<RawSegment::Word>{});
    if (second.words) words.insert(words.end(), second.words->begin(), second.words->end());
    result.text = concatenatedWordTexts(words);
    result.words = std::move(words);
    return result;
}

std::vector<TranscriptMerger::Segment> TranscriptMerger::assignParticipants(std::vector<Segment> segments,
                                                                            const std::vector<Turn>& turns) {
    if (turns.empty()) return segments;
    for (auto& segment : segments) {
        if (segment.speaker.kind() == Transcript::Speaker::Kind::me) continue;

        std::map<std::int64_t, double> overlap;  // ordered, so ties go to the smallest number
        for (const auto& turn : turns) {
            if (turn.start < segment.end && segment.start < turn.end) {
                overlap[turn.participant] += std::min(segment.end, turn.end) - std::max(segment.start, turn.start);
            }
        }
        if (!overlap.empty()) {
            auto best = overlap.begin();
            for (auto it = overlap.begin(); it != overlap.end(); ++it) {
                if (it->second > best->second) best = it;
            }
            segment.speaker = Transcript::Speaker::participant(best->first);
            continue;
        }

        const Turn* nearest = nullptr;
        double nearestGap = 0;
        for (const auto& turn : turns) {
            const double gap = std::max(0.0, std::max(turn.start - segment.end, segment.start - turn.end));
            if (!nearest || gap < nearestGap) {
                nearest = &turn;
                nearestGap = gap;
            }
        }
        if (nearestGap <= nearestTurnReach) segment.speaker = Transcript::Speaker::participant(nearest->participant);
    }
    return segments;
}

std::optional<std::string> TranscriptMerger::mainLanguage(const std::vector<Segment>& segments) {
    std::map<std::string, double> speech;
    for (const auto& segment : segments) {
        if (!segment.dropped && segment.language) speech[*segment.language] += segment.end - segment.start;
    }
    // Equal sums go to the code first in code-point order, so the answer never
    // depends on the order of the segments.
    std::optional<std::string> best;
    double bestSeconds = 0;
    for (const auto& [language, seconds] : speech) {
        if (!best || seconds > bestSeconds) {
            best = language;
            bestSeconds = seconds;
        }
    }
    return best;
}

}  // namespace quorvane::transcription
