// The 44-byte header of a WAV file ("RIFF" of form "WAVE", a 16-byte "fmt " chunk, then the
// "data" chunk's tag and size), all integers little-endian. Its sizes are 32-bit fields: a
// file of more sample bytes than they can state is refused, not written with sizes that wrap.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform::audio {

struct WavLayout {
    std::uint16_t formatCode = 1;  // 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 16;
};

// The RIFF size counts the 36 header bytes after it as well as the samples.
inline constexpr std::uint64_t maxWavDataBytes = 0xFFFFFFFFull - 36;

// "<N> bytes of samples are more than a WAV file holds (<max> bytes: its sizes are 32-bit)".
class WavSizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends the header for `dataBytes` of samples. Throws WavSizeError when they are more than
// maxWavDataBytes; then nothing is appended.
void appendWavHeader(std::vector<std::uint8_t>& out, const WavLayout& layout, std::uint64_t dataBytes);

// The integers of a WAV file.
void appendLittleEndian16(std::vector<std::uint8_t>& out, std::uint16_t value);
void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace platform::audio
