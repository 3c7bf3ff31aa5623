#include "platform/audio/wav_header.hpp"

#include <string>

namespace platform::audio {

void appendLittleEndian16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(value & 0xff);
    out.push_back(value >> 8);
}

void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xff);
}

namespace {

void putText(std::vector<std::uint8_t>& out, const char* text) { out.insert(out.end(), text, text + 4); }

}  // namespace

void appendWavHeader(std::vector<std::uint8_t>& out, const WavLayout& layout, std::uint64_t dataBytes) {
    if (dataBytes > maxWavDataBytes) {
        throw WavSizeError(std::to_string(dataBytes) + " bytes of samples are more than a WAV file holds (" +
                           std::to_string(maxWavDataBytes) + " bytes: its sizes are 32-bit)");
    }
    const auto blockAlign = std::uint16_t(layout.channels * (layout.bitsPerSample / 8));
    putText(out, "RIFF");
    appendLittleEndian32(out, std::uint32_t(36 + dataBytes));
    putText(out, "WAVE");
    putText(out, "fmt ");
    appendLittleEndian32(out, 16);
    appendLittleEndian16(out, layout.formatCode);
    appendLittleEndian16(out, layout.channels);
    appendLittleEndian32(out, layout.sampleRate);
    appendLittleEndian32(out, layout.sampleRate * blockAlign);
    appendLittleEndian16(out, blockAlign);
    appendLittleEndian16(out, layout.bitsPerSample);
    putText(out, "data");
    appendLittleEndian32(out, std::uint32_t(dataBytes));
}

}  // namespace platform::audio
