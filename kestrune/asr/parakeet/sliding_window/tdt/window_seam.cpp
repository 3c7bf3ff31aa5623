#include "kestrune/asr/parakeet/sliding_window/tdt/window_seam.hpp"

#include <algorithm>

#include "kestrune/shared/asr_constants.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace kestrune::asr {

namespace {

constexpr std::string_view mark = ASRConstants::sentencePieceWordBoundary;

bool hasWordMark(const std::string& piece) { return piece.starts_with(mark) || piece.starts_with(' '); }

std::string core(const std::string& piece) {
    std::string_view view = piece;
    if (view.starts_with(mark)) view.remove_prefix(mark.size());
    return std::string(platform::unicode::trimmingAscii(view, " \t"));
}

bool allPunctuation(std::string_view text) {
    for (std::size_t position = 0; position < text.size();)
        if (!platform::unicode::isPunctuation(platform::unicode::decodeNext(text, position))) return false;
    return true;
}

bool isContinuation(const std::string& piece) {
    if (hasWordMark(piece)) return false;
    const std::string c = core(piece);
    return c.empty() || !allPunctuation(c);
}

bool isJoiner(std::string_view text) { return text == "'" || text == "\u2019" || text == "-"; }

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A joiner between a word and an unmarked continuation piece belongs to the word.
bool joinsContinuation(std::span<const std::string> pieces, std::size_t j) {
    return !hasWordMark(pieces[j]) && isJoiner(pieces[j]) && j + 1 < pieces.size() && isContinuation(pieces[j + 1]);
}

}  // namespace

std::optional<std::size_t> WindowSeam::trailingWordStartIndex(const std::vector<std::string>& pieces) {
    for (std::size_t i = pieces.size(); i-- > 0;)
        if (hasWordMark(pieces[i])) return i >= 1 ? std::optional(i) : std::nullopt;
    return std::nullopt;
}

bool WindowSeam::isPunctuationPiece(const std::string& piece) {
    const std::string c = core(piece);
    return !c.empty() && allPunctuation(c);
}

bool WindowSeam::startsWordPiece(std::span<const std::string> pieces, std::size_t index) {
    const std::string& piece = pieces[index];
    if (!hasWordMark(piece)) return false;
    if (!isPunctuationPiece(piece)) return true;
    const std::string bare(platform::unicode::trimmingAscii(replaceAll(piece, mark, ""), " \t"));
    return isJoiner(bare) && index + 1 < pieces.size() && !hasWordMark(pieces[index + 1]) &&
           !isPunctuationPiece(pieces[index + 1]);
}

std::size_t WindowSeam::wordExtent(std::span<const std::string> pieces, std::size_t start) {
    std::size_t j = start + 1;
    while (j < pieces.size()) {
        if (isContinuation(pieces[j])) {
            ++j;
        } else if (hasWordMark(pieces[j])) {
            break;
        } else if (joinsContinuation(pieces, j)) {
            j += 2;
        } else {
            break;
        }
    }
    return std::min(j, pieces.size());
}

std::string WindowSeam::wordCore(std::span<const std::string> pieces) {
    std::string joined;
    for (const auto& piece : pieces) joined += piece;
    joined = platform::unicode::lowercased(replaceAll(replaceAll(joined, mark, " "), "\u2019", "'"));
    std::size_t first = std::string::npos, last = 0;
    for (std::size_t position = 0; position < joined.size();) {
        const std::size_t begin = position;
        const char32_t c = platform::unicode::decodeNext(joined, position);
        if (!platform::unicode::isWhiteSpace(c) && !platform::unicode::isPunctuation(c)) {
            if (first == std::string::npos) first = begin;
            last = position;
        }
    }
    return first == std::string::npos ? "" : joined.substr(first, last - first);
}

std::vector<WindowSeam::Word> WindowSeam::words(std::span<const std::string> pieces,
                                                std::span<const std::int64_t> timestamps, std::size_t limit) {
    const std::size_t n = std::min({pieces.size(), timestamps.size(), limit});
    std::vector<Word> result;
    const auto bounded = pieces.first(n);
    for (std::size_t i = 0; i < n;) {
        if (startsWordPiece(bounded, i)) {
            const std::size_t end = std::min(n, wordExtent(bounded, i));
            result.push_back({wordCore(bounded.subspan(i, end - i)), timestamps[i]});
            i = end;
        } else {
            ++i;
        }
    }
    return result;
}

std::vector<std::string> WindowSeam::firstWordPieces(std::span<const std::string> pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (startsWordPiece(pieces, i)) {
            const std::size_t end = wordExtent(pieces, i);
            return std::vector<std::string>(pieces.begin() + std::ptrdiff_t(i), pieces.begin() + std::ptrdiff_t(end));
        }
    return {};
}

std::pair<std::int64_t, std::int64_t> WindowSeam::reconcileFinalWindowSeam(const Inputs& in) {
    const auto& P = in.previousTokens;
    const auto& PT = in.previousTimestamps;
    const auto& C = in.currentTokens;
    const auto& CT = in.currentTimestamps;
    const std::span<const std::string> CP = in.currentPieces;
    const auto& PP = in.previousPieces;
    const std::size_t t = in.trailingWordStart;
    const std::int64_t J = in.jitterFrames, F = in.frameTolerance;
    if (t < 1 || P.size() <= t || PT.size() != P.size() || CT.size() != C.size() || CP.size() != CT.size() ||
        CP.empty() || PP.size() != P.size())
        return {0, 0};
    const std::size_t n = CP.size();
    const std::int64_t tF = PT[t];
    const std::int64_t limit = PT.back() + J;
    const std::int64_t maxCT = *std::max_element(CT.begin(), CT.end());
    const auto within = [](std::int64_t a, std::int64_t b, std::int64_t tolerance) { return std::abs(a - b) <= tolerance; };

    // Leading fragment: pieces that continue a word rather than start one.
    std::size_t lead = 0;
    while (lead < n) {
        if (isContinuation(CP[lead]))
            ++lead;
        else if (joinsContinuation(CP, lead))
            lead += 2;
        else
            break;
    }
    lead = std::min(lead, n);

    // Earlier words of the previous windows decoded again.
    const auto previousWords = words(PP, PT, t);
    std::size_t skip = lead;
    while (skip < n) {
        if (isPunctuationPiece(CP[skip]) && !startsWordPiece(CP, skip) && CT[skip] <= tF) {
            ++skip;
            continue;
        }
        if (startsWordPiece(CP, skip) && CT[skip] <= tF + J) {
            const std::size_t end = wordExtent(CP, skip);
            const std::string word = wordCore(CP.subspan(skip, end - skip));
            const bool seen = !word.empty() && std::any_of(previousWords.begin(), previousWords.end(), [&](const Word& w) {
                return w.core == word && within(w.frame, CT[skip], F);
            });
            if (seen) {
                skip = end;
                continue;
            }
        }
        break;
    }

    const std::string P1 = wordCore(std::span<const std::string>(PP).subspan(t));
    const std::string C1 = wordCore(firstWordPieces(CP.subspan(skip)));
    std::optional<std::size_t> k;
    for (std::size_t i = skip; i < n && !k; ++i)
        if (startsWordPiece(CP, i)) k = i;

    bool dropped = false;
    if (maxCT > limit) {
        const bool inRange = k && CT[*k] <= limit;
        dropped = !C1.empty() && !P1.empty() && C1 != P1 && inRange &&
                  (C1.starts_with(P1) || lead == 0 || CT[0] < tF);
    }
    const std::int64_t droppedPrevious = dropped ? std::int64_t(P.size() - t) : 0;
    const std::size_t keptCount = dropped ? t : P.size();
    const std::int64_t lastKept = PT[keptCount - 1];

    bool suppressedMatch = false;
    if (in.suppressedPieces.size() == in.suppressedTimestamps.size())
        for (const auto& word : words(in.suppressedPieces, in.suppressedTimestamps, in.suppressedPieces.size()))
            suppressedMatch = suppressedMatch || (word.core == P1 && within(word.frame, tF, F));

    std::size_t droppedCurrent = skip;
    if (!dropped && k && C1 == P1 && !suppressedMatch && within(CT[*k], tF, F)) {
        droppedCurrent = wordExtent(CP, *k);
        if (isPunctuationPiece(PP.back()))
            while (droppedCurrent < n && isPunctuationPiece(CP[droppedCurrent]) && !startsWordPiece(CP, droppedCurrent))
                ++droppedCurrent;
    }

    // Further tokens that repeat kept previous ones at their frames.
    std::size_t i = droppedCurrent;
    while (i < n) {
        if (isPunctuationPiece(CP[i]) && !startsWordPiece(CP, i) && CT[i] <= tF) {
            ++i;
            continue;
        }
        if (CT[i] > lastKept + J) break;
        const std::size_t end = startsWordPiece(CP, i) ? wordExtent(CP, i) : i + 1;
        bool repeated = true;
        for (std::size_t u = i; u < end && repeated; ++u) {
            bool found = false;
            for (std::size_t q = 0; q < keptCount && !found; ++q) found = P[q] == C[u] && within(PT[q], CT[u], F);
            repeated = found;
        }
        if (!repeated) break;
        i = end;
    }
    return {droppedPrevious, std::int64_t(i)};
}

}  // namespace kestrune::asr
