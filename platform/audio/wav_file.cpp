#include "platform/audio/wav_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform::audio {

namespace {

void put16(std::vector<unsigned char>& out, std::uint16_t value) {
    out.push_back(value & 0xff);
    out.push_back(value >> 8);
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xff);
}

void putText(std::vector<unsigned char>& out, const char* text) { out.insert(out.end(), text, text + 4); }

}  // namespace

void writeWavFile(const std::string& path, const PcmBuffer& buffer, WavSampleType type) {
    const std::uint32_t channels = buffer.format().channelCount;
    const std::uint32_t frames = buffer.frameLength();
    const std::uint16_t bytesPerSample = type == WavSampleType::int16 ? 2 : 4;
    const std::uint32_t dataBytes = frames * channels * bytesPerSample;
    const auto rate = static_cast<std::uint32_t>(std::lround(buffer.format().sampleRate));

    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    putText(out, "RIFF");
    put32(out, 36 + dataBytes);
    putText(out, "WAVE");
    putText(out, "fmt ");
    put32(out, 16);
    put16(out, type == WavSampleType::int16 ? 1 : 3);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, rate);
    put32(out, rate * channels * bytesPerSample);
    put16(out, static_cast<std::uint16_t>(channels * bytesPerSample));
    put16(out, static_cast<std::uint16_t>(bytesPerSample * 8));
    putText(out, "data");
    put32(out, dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            float sample = buffer.channel(c)[frame];
            if (type == WavSampleType::int16) {
                float clamped = std::clamp(sample, -1.0f, 1.0f);
                put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
            } else {
                std::uint32_t bits;
                std::memcpy(&bits, &sample, sizeof bits);
                put32(out, bits);
            }
        }
    }

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int saved = errno;
            ::close(fd);
            throw std::runtime_error("Cannot write " + path + ": " + std::strerror(saved));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace platform::audio
