// Small audio files whose headers state what their bytes do not hold, for the tests of every
// reader and for the audio header fuzzer's seeds: a WAV with any rate, channel count, sample
// format and stated data size; a FLAC of silence whose STREAMINFO states any total; an MP3 of
// silent frames whose Xing header states any frame count.
//
//   const auto bytes = test_support::audio::wav({.rate = 1, .payload = std::string(2000, '\0')});
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace test_support::audio {

inline void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

inline void putBig(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

struct WavHeader {
    std::uint16_t formatTag = 1;  // 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 1;
    std::uint32_t rate = 16000;
    std::uint16_t bitsPerSample = 16;
    std::optional<std::uint32_t> statedDataSize = std::nullopt;  // absent: the payload's size
    std::string payload = {};
    std::optional<std::uint16_t> blockAlign = std::nullopt;  // absent: one frame's bytes
};

inline std::string wav(const WavHeader& h) {
    const std::uint32_t dataSize = h.statedDataSize.value_or(static_cast<std::uint32_t>(h.payload.size()));
    const std::uint32_t blockAlign = h.blockAlign.value_or(std::uint32_t{h.channels} * (h.bitsPerSample / 8));
    std::string out = "RIFF";
    putLittle(out, 36 + static_cast<std::uint64_t>(h.payload.size()), 4);
    out += "WAVEfmt ";
    putLittle(out, 16, 4);
    putLittle(out, h.formatTag, 2);
    putLittle(out, h.channels, 2);
    putLittle(out, h.rate, 4);
    putLittle(out, static_cast<std::uint64_t>(h.rate) * blockAlign, 4);
    putLittle(out, blockAlign, 2);
    putLittle(out, h.bitsPerSample, 2);
    out += "data";
    putLittle(out, dataSize, 4);
    return out + h.payload;
}

// `count` 32-bit float samples, each `value`.
inline std::string floats(std::size_t count, float value) {
    std::string out(count * sizeof(float), '\0');
    for (std::size_t i = 0; i < count; ++i) std::memcpy(out.data() + i * sizeof(float), &value, sizeof value);
    return out;
}

inline std::uint16_t flacCrc(const std::string& bytes, std::size_t from, std::size_t to, int width) {
    const std::uint32_t poly = width == 8 ? 0x07 : 0x8005;
    const std::uint32_t top = 1u << (width - 1);
    const std::uint32_t mask = (1u << width) - 1;
    std::uint32_t crc = 0;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= std::uint32_t{static_cast<unsigned char>(bytes[i])} << (width - 8);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & top) ? ((crc << 1) ^ poly) & mask : (crc << 1) & mask;
    }
    return static_cast<std::uint16_t>(crc);
}

// A FLAC of 16-bit silence (each channel one constant subframe a block) in `blocks` blocks of
// `blockSize` frames, whose STREAMINFO states `statedTotal` frames (absent: the true total),
// then `laterBlocks` more whose own headers state `laterRate` Hz (16 bits of hertz).
inline std::string flac(std::uint32_t rate, std::uint32_t channels, std::uint32_t blockSize, std::uint32_t blocks,
                        std::optional<std::uint64_t> statedTotal = std::nullopt, std::uint32_t laterRate = 0,
                        std::uint32_t laterBlocks = 0) {
    const std::uint64_t total = statedTotal.value_or(std::uint64_t{blockSize} * (blocks + laterBlocks));
    std::string out = "fLaC";
    putBig(out, 0x80000022, 4);  // the last metadata block: STREAMINFO, 34 bytes
    putBig(out, blockSize, 2);
    putBig(out, blockSize, 2);
    putBig(out, 0, 6);  // frame sizes unknown
    putBig(out, (std::uint64_t{rate & 0xfffff} << 44) | (std::uint64_t{(channels - 1) & 7} << 41) |
                    (std::uint64_t{15} << 36) | (total & ((std::uint64_t{1} << 36) - 1)),
           8);
    out += std::string(16, '\0');  // no MD5
    for (std::uint32_t n = 0; n < blocks + laterBlocks; ++n) {
        const std::size_t start = out.size();
        const bool later = n >= blocks;
        out += "\xff\xf8";
        // 16-bit block size at the end; the rate of STREAMINFO, or 16 bits of hertz after it
        out.push_back(static_cast<char>(later ? 0x7d : 0x70));
        out.push_back(static_cast<char>((((channels - 1) & 15) << 4) | (4 << 1)));  // independent, 16 bits
        // The frame number, coded as UTF-8 codes its characters.
        if (n < 0x80) {
            out.push_back(static_cast<char>(n));
        } else {
            std::string tail;
            std::uint32_t rest = n;
            int extra = 0;
            while (rest >= (0x40u >> extra)) {
                tail.insert(tail.begin(), static_cast<char>(0x80 | (rest & 0x3f)));
                rest >>= 6;
                ++extra;
            }
            out.push_back(static_cast<char>(((0xff00u >> (extra + 1)) & 0xff) | rest));
            out += tail;
        }
        putBig(out, blockSize - 1, 2);
        if (later) putBig(out, laterRate, 2);
        out.push_back(static_cast<char>(flacCrc(out, start, out.size(), 8)));
        for (std::uint32_t c = 0; c < channels; ++c) out += std::string(3, '\0');  // constant 0
        putBig(out, flacCrc(out, start, out.size(), 16), 2);
    }
    return out;
}

// Replaces the 36-bit total of samples a FLAC's STREAMINFO states (the file's first block).
inline std::string withFlacTotal(std::string flac, std::uint64_t total) {
    // "fLaC", the block header, then 10 bytes of block and frame sizes: the packed rate (20 bits),
    // channels (3), bits per sample (5) and total (36) follow as one big-endian 64-bit field.
    constexpr std::size_t at = 4 + 4 + 10;
    if (flac.size() < at + 8 || flac.compare(0, 4, "fLaC") != 0) return flac;
    std::uint64_t packed = 0;
    for (int i = 0; i < 8; ++i) packed = (packed << 8) | static_cast<unsigned char>(flac[at + i]);
    packed = (packed & ~((std::uint64_t{1} << 36) - 1)) | (total & ((std::uint64_t{1} << 36) - 1));
    for (int i = 0; i < 8; ++i) flac[at + i] = static_cast<char>(packed >> (56 - 8 * i));
    return flac;
}

// MPEG-1 Layer III, 128 kb/s, 44.1 kHz, stereo: frames of 417 bytes whose zero side information
// decodes to silence. The first holds a Xing header that states `statedFrames`. Then
// `framesAt48k` frames of 384 bytes at 48 kHz, as two files joined end to end are.
inline std::string mp3(std::uint32_t statedFrames, int frames = 8, int framesAt48k = 0) {
    constexpr std::size_t frameSize = 144 * 128000 / 44100;  // 417, no padding
    const std::string header = "\xff\xfb\x90\x04";
    std::string out;
    for (int i = 0; i < frames + 1; ++i) {
        std::string frame = header + std::string(frameSize - header.size(), '\0');
        if (i == 0) {
            std::string xing = "Xing";
            putBig(xing, 1, 4);  // only the frame count is given
            putBig(xing, statedFrames, 4);
            frame.replace(4 + 32, xing.size(), xing);  // after the stereo side information
        }
        out += frame;
    }
    for (int i = 0; i < framesAt48k; ++i) out += "\xff\xfb\x94\x04" + std::string(144 * 128000 / 48000 - 4, '\0');
    return out;
}

}  // namespace test_support::audio
