// Cuts text into pieces the synthesizer takes at once, at blank lines, then
// sentence ends (. ! ? before a space; 。！？; a Korean sentence-final verb ending
// before a space), then commas (, 、 ，; a Korean connective ending), and only
// then between words; small pieces are packed back together up to the limit.
// Lengths count user-perceived characters (grapheme clusters).
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

namespace Supertonic3TextChunker {

// Whether a chunk fits what the model takes at once.
using Fits = std::function<bool(std::string_view)>;

std::vector<std::string> chunk(std::string_view text, int64_t maxLen);

// The same, each chunk that does not fit cut again at shorter limits and, where no boundary is
// left, between characters, so that nothing of the text is lost to the model's limit. Throws
// Supertonic3Error::textTooLong for a single character that does not fit; a stop request ends
// the work at the next character or piece with tarvenic::hub::CancellationError.
std::vector<std::string> chunk(std::string_view text, int64_t maxLen, const Fits& fits, const std::stop_token& stop = {});

struct Chunk {
    std::string text;
    // False for a chunk cut inside a sentence (between words or characters, after a Korean
    // connective ending): it is not to be closed with a full stop the text does not have.
    bool endsSentence = true;
    bool operator==(const Chunk&) const = default;
};

// The chunks of chunk() above, each with whether a sentence or paragraph ends with it.
std::vector<Chunk> sentenceChunks(std::string_view text, int64_t maxLen, const Fits& fits,
                                  const std::stop_token& stop = {});

}  // namespace Supertonic3TextChunker

}  // namespace kestrune::tts
