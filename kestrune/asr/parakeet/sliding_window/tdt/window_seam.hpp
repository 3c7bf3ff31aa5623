// Where one sliding window meets the tokens accumulated before it. The new window re-decodes the
// last word of the previous windows from a fresh decoder state; the seam decides on word pieces
// whether that trailing word is taken back in favour of the new window's version or the new
// window's copy of it is dropped. Pure functions of pieces and frames.
//
//   auto t = WindowSeam::trailingWordStartIndex(previousPieces);   // where the last word starts
//   auto [droppedPrevious, droppedCurrent] = WindowSeam::reconcileFinalWindowSeam({...});
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::asr {

struct WindowSeam {
    struct Word {
        std::string core;
        std::int64_t frame = 0;
        bool operator==(const Word&) const = default;
    };

    // The index of the last piece with a word mark, when that index is at least 1.
    static std::optional<std::size_t> trailingWordStartIndex(const std::vector<std::string>& pieces);
    // Its core (leading mark dropped, spaces and tabs trimmed) is all punctuation.
    static bool isPunctuationPiece(const std::string& piece);
    static bool startsWordPiece(std::span<const std::string> pieces, std::size_t index);
    // The end (exclusive) of the word starting at `start`.
    static std::size_t wordExtent(std::span<const std::string> pieces, std::size_t start);
    static std::vector<Word> words(std::span<const std::string> pieces, std::span<const std::int64_t> timestamps,
                                   std::size_t limit);
    static std::vector<std::string> firstWordPieces(std::span<const std::string> pieces);
    // Joined, lower-cased, curly apostrophes straightened, white space and punctuation trimmed.
    static std::string wordCore(std::span<const std::string> pieces);

    struct Inputs {
        std::vector<std::int64_t> previousTokens, previousTimestamps;
        std::size_t trailingWordStart = 0;
        std::vector<std::int64_t> currentTokens, currentTimestamps;
        std::vector<std::string> currentPieces, previousPieces, suppressedPieces;
        std::vector<std::int64_t> suppressedTimestamps;
        std::int64_t jitterFrames = 5;
        std::int64_t frameTolerance = 10;
    };
    // (tokens to take back from the end of the previous ones, tokens to drop from the start of
    // the current ones); (0, 0) for inconsistent inputs. All frames global.
    static std::pair<std::int64_t, std::int64_t> reconcileFinalWindowSeam(const Inputs& in);
};

}  // namespace kestrune::asr
