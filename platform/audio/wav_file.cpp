#include "platform/audio/wav_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/audio/wav_header.hpp"

namespace platform::audio {

void writeWavFile(const std::string& path, const PcmBuffer& buffer, WavSampleType type) {
    const std::uint32_t channels = buffer.format().channelCount;
    const std::uint32_t frames = buffer.frameLength();
    const std::uint16_t bytesPerSample = type == WavSampleType::int16 ? 2 : 4;
    const std::uint64_t dataBytes = std::uint64_t(frames) * channels * bytesPerSample;
    const WavLayout layout{.formatCode = std::uint16_t(type == WavSampleType::int16 ? 1 : 3),
                           .channels = static_cast<std::uint16_t>(channels),
                           .sampleRate = static_cast<std::uint32_t>(std::lround(buffer.format().sampleRate)),
                           .bitsPerSample = std::uint16_t(bytesPerSample * 8)};

    std::vector<unsigned char> out;
    try {
        appendWavHeader(out, layout, dataBytes);
    } catch (const WavSizeError& error) {
        throw std::runtime_error("Cannot write " + path + ": " + error.what());
    }
    out.reserve(44 + dataBytes);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            float sample = buffer.channel(c)[frame];
            if (type == WavSampleType::int16) {
                float clamped = std::clamp(sample, -1.0f, 1.0f);
                appendLittleEndian16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
            } else {
                std::uint32_t bits;
                std::memcpy(&bits, &sample, sizeof bits);
                appendLittleEndian32(out, bits);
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
