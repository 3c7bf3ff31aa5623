#include "platform/audio/audio_file.hpp"

#include "platform/audio/ffmpeg_error.hpp"
#include "platform/base/file_io.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform::audio {
namespace {

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

std::int64_t bigEndian64(const unsigned char* bytes) {
    return static_cast<std::int64_t>((std::uint64_t{bigEndian32(bytes)} << 32) | bigEndian32(bytes + 4));
}

bool readAt(int fd, std::int64_t offset, unsigned char* bytes, std::size_t count) {
    return ::pread(fd, bytes, count, offset) == static_cast<ssize_t>(count);
}

// A CAF whose writer never closed it (killed, or the machine went down) still
// states the audio size it had when the file was made: FFmpeg would then read
// the audio after that size as further chunks, one warning per 12 bytes of
// silence. The true size runs to the end of the file, in whole packets (a packet
// the writer had not finished is left out). `sizeAt` is where the stated size
// lies; none when the file is no CAF or states its size truly.
struct StaleCafSize {
    std::int64_t sizeAt = 0;
    std::int64_t size = 0;
};

std::optional<StaleCafSize> staleCafSize(int fd, std::int64_t fileSize) {
    unsigned char header[12];
    if (!readAt(fd, 0, header, 8) || std::memcmp(header, "caff", 4) != 0) return std::nullopt;
    std::int64_t bytesPerPacket = 0;
    std::int64_t at = 8;
    while (at + 12 <= fileSize) {
        if (!readAt(fd, at, header, 12)) return std::nullopt;
        const std::int64_t size = bigEndian64(header + 4);
        if (std::memcmp(header, "desc", 4) == 0 && size >= 32) {
            unsigned char description[32];
            if (!readAt(fd, at + 12, description, sizeof description)) return std::nullopt;
            bytesPerPacket = bigEndian32(description + 16);
        }
        if (std::memcmp(header, "data", 4) == 0) {
            const std::int64_t start = at + 12;
            if (size < 4 || size > fileSize - start) return std::nullopt;  // unknown (-1), or the file is short
            // A real chunk after the audio (four printable letters, a size that fits) means the size is true.
            unsigned char next[12];
            if (start + size + 12 <= fileSize && readAt(fd, start + size, next, sizeof next)) {
                const bool named = std::all_of(next, next + 4, [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
                const std::int64_t nextSize = bigEndian64(next + 4);
                if (named && nextSize >= 0 && nextSize <= fileSize - (start + size + 12)) return std::nullopt;
            }
            if (start + size == fileSize) return std::nullopt;
            const std::int64_t audio = fileSize - start - 4;  // after the edit count
            const std::int64_t whole = bytesPerPacket > 0 ? audio / bytesPerPacket * bytesPerPacket : audio;
            return StaleCafSize{at + 4, 4 + whole};
        }
        if (size < 0 || size > fileSize - at - 12) return std::nullopt;
        at += 12 + size;
    }
    return std::nullopt;
}

}  // namespace

// A stated length above this many frames for each byte of the file is no length a compressed
// stream can hold (silence in the largest FLAC blocks comes closest, near 6,000 a byte, and is
// then counted): the frames are counted from the packets instead.
constexpr std::int64_t plausibleFramesPerByte = 256;

struct AudioFile::Impl {
    std::string path;

    [[noreturn]] void fail(int error) const { fail(ffmpegErrorText(error)); }
    [[noreturn]] void fail(const std::string& what) const { throw AudioFileError(path + ": " + what); }

    // The file as FFmpeg reads it, with the stated audio size replaced by the true one.
    struct CorrectedFile {
        int fd = -1;
        std::int64_t size = 0;
        std::int64_t position = 0;
        std::int64_t patchAt = 0;
        std::array<unsigned char, 8> patch{};
        // While the container is opened, or looks for its next packet, the bytes it may still
        // read: a header parser that walks zeros eight bytes a step, or a search for a frame's
        // sync word, would otherwise read a vast file (a sparse one of terabytes) to its end.
        // Negative: no bound.
        std::int64_t readBudget = -1;
        bool overBudget = false;

        static int read(void* opaque, std::uint8_t* buffer, int count) {
            auto& file = *static_cast<CorrectedFile*>(opaque);
            if (file.readBudget >= 0) {
                if (file.readBudget == 0) {
                    file.overBudget = true;
                    return AVERROR_EXIT;
                }
                count = static_cast<int>(std::min<std::int64_t>(count, file.readBudget));
            }
            const ssize_t got = ::pread(file.fd, buffer, static_cast<std::size_t>(count), file.position);
            if (got < 0) return AVERROR(errno);
            if (got == 0) return AVERROR_EOF;
            for (std::size_t i = 0; i < file.patch.size(); ++i) {
                const std::int64_t at = file.patchAt + static_cast<std::int64_t>(i) - file.position;
                if (at >= 0 && at < got) buffer[at] = file.patch[i];
            }
            if (file.readBudget >= 0) file.readBudget -= got;
            file.position += got;
            return static_cast<int>(got);
        }

        static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
            auto& file = *static_cast<CorrectedFile*>(opaque);
            if (whence & AVSEEK_SIZE) return file.size;
            switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET: break;
            case SEEK_CUR: offset += file.position; break;
            case SEEK_END: offset += file.size; break;
            default: return AVERROR(EINVAL);
            }
            if (offset < 0) return AVERROR(EINVAL);
            file.position = offset;
            return offset;
        }
    };

    AVFormatContext* container = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    std::int64_t startTime = 0;

    AudioFormat format;
    std::int64_t length = 0;
    std::int64_t position = 0;

    // Decoded frames not yet handed out; `head` is the file frame index of fifo[c][offset].
    std::vector<std::vector<float>> fifo;
    std::size_t offset = 0;
    std::int64_t head = 0;
    bool headKnown = true;  // false after a seek until a decoded frame tells where it lies
    bool inputDone = false;
    bool drained = false;
    // A read that failed after it had frames hands them out and leaves its error for the next.
    std::exception_ptr pending;

    // Converter input shape, so that a mid-stream format change rebuilds it.
    int converterFormat = -1;
    int converterRate = 0;
    int converterChannels = 0;

    // Only for a CAF left open by its writer: the corrected view FFmpeg reads.
    CorrectedFile corrected;
    AVIOContext* input = nullptr;

    // The file's size as opened: a stream that ends on a file cut short under the reader ends
    // on a lie, not on its last frame.
    std::int64_t openedSize = 0;
    // The file's first bytes as opened: a file copied over in place (truncated, then written
    // again to its size or beyond) is told from one its writer only appends to by them.
    std::vector<unsigned char> openedHead;
    static constexpr std::size_t headBytes = 4096;

    // A CAF left open by its writer is left out where the writer states its size at the end.
    std::vector<unsigned char> firstBytes(int fd) const {
        std::vector<unsigned char> bytes(headBytes);
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        for (std::int64_t at = corrected.patchAt; at >= 0 && at < corrected.patchAt + 8; ++at)
            if (at < static_cast<std::int64_t>(bytes.size())) bytes[static_cast<std::size_t>(at)] = 0;
        return bytes;
    }

    void requireUncut() const {
        const int fd = corrected.fd;
        struct stat now {};
        if (fd < 0 || ::fstat(fd, &now) != 0) return;
        if (now.st_size < openedSize)
            throw AudioFileChangedError(path + ": it was cut short while it was read, from " + std::to_string(openedSize) +
                                        " to " + std::to_string(now.st_size) + " bytes");
        if (firstBytes(fd) != openedHead) throw AudioFileChangedError(path + ": it was written over while it was read");
    }

    ~Impl() {
        swr_free(&converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&container);
        if (input) av_freep(&input->buffer);
        avio_context_free(&input);
        if (corrected.fd >= 0) ::close(corrected.fd);
    }

    // Opens the container from the descriptor that was checked, through the corrected view when
    // the file needs one. FFmpeg never opens the path itself: a file swapped into its place
    // after the check would be read unchecked.
    int open(const std::string& path) {
        // Only a regular file: FFmpeg's own open of a named pipe waits for a writer that may
        // never come, and a device (/dev/urandom, /dev/zero) feeds its probe without end.
        platform::FileDescriptor fd = [&] {
            try {
                return platform::openRegularFile(path);
            } catch (const platform::FileError& error) {
                fail(error.reason());
            }
        }();
        struct stat facts {};
        if (::fstat(fd.get(), &facts) != 0) fail(std::strerror(errno));
        openedSize = facts.st_size;
        corrected.size = facts.st_size;
        corrected.patchAt = std::numeric_limits<std::int64_t>::min() / 2;  // no byte patched
        if (const auto stale = staleCafSize(fd.get(), facts.st_size)) {
            corrected.patchAt = stale->sizeAt;
            for (int i = 0; i < 8; ++i) corrected.patch[i] = static_cast<unsigned char>(stale->size >> (56 - 8 * i));
        }
        openedHead = firstBytes(fd.get());
        corrected.fd = fd.release();
        constexpr int bufferSize = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
        if (!buffer) return AVERROR(ENOMEM);
        input = avio_alloc_context(buffer, bufferSize, 0, &corrected, CorrectedFile::read, nullptr, CorrectedFile::seek);
        if (!input) {
            av_free(buffer);
            return AVERROR(ENOMEM);
        }
        container = avformat_alloc_context();
        if (!container) return AVERROR(ENOMEM);
        container->pb = input;
        container->flags |= AVFMT_FLAG_CUSTOM_IO;
        return avformat_open_input(&container, path.c_str(), nullptr, nullptr);
    }

    std::size_t available() const { return fifo.empty() ? 0 : fifo[0].size() - offset; }

    void clearFifo() {
        for (auto& samples : fifo) samples.clear();
        offset = 0;
    }

    void drop(std::size_t frames) {
        offset += frames;
        head += static_cast<std::int64_t>(frames);
        if (offset == fifo[0].size()) clearFifo();
    }

    // No header of the formats read takes more than a few megabytes to find its audio, and
    // no packet lies this far past the one before it.
    static constexpr std::int64_t readBudgetBytes = std::int64_t{64} << 20;

    // av_read_frame, refusing the file when the container reads more than readBudgetBytes
    // bytes to find the next packet: a stream that states no length is counted to its end,
    // and zeros after its last frame (a sparse file of a terabyte) were searched to theirs.
    int readPacket() {
        const std::int64_t from = avio_tell(container->pb);
        corrected.readBudget = readBudgetBytes;
        corrected.overBudget = false;
        const int error = av_read_frame(container, packet);
        corrected.readBudget = -1;
        if (corrected.overBudget) {
            corrected.overBudget = false;
            av_packet_unref(packet);
            fail("holds no audio in the " + std::to_string(readBudgetBytes >> 20) + " MB after byte " +
                 std::to_string(from) + ", as no audio file does");
        }
        return error;
    }

    // The frames the stream holds, from its packets' durations, or, when a packet states none
    // (a raw FLAC's), by decoding them. Leaves the container at its end: rewind() after it.
    std::int64_t countFrames() {
        std::int64_t frames = 0;
        bool stated = true;
        while (stated && readPacket() >= 0) {
            if (packet->stream_index == streamIndex) {
                if (packet->duration > 0)
                    frames += av_rescale_q(packet->duration, timeBase, AVRational{1, openingRate()});
                else
                    stated = false;
            }
            av_packet_unref(packet);
        }
        if (stated) return frames;
        restartDecoder(startTime);
        frames = 0;
        const auto receive = [&] {
            while (avcodec_receive_frame(decoder, frame) == 0) {
                // As read: a frame at another rate is converted to the opening one (one at a
                // rate no reader takes is refused when it is read).
                const int rate = frame->sample_rate;
                frames += rate >= minSampleRate && rate <= maxSampleRate
                              ? av_rescale(frame->nb_samples, openingRate(), rate)
                              : frame->nb_samples;
                av_frame_unref(frame);
            }
        };
        while (readPacket() >= 0) {
            if (packet->stream_index == streamIndex) {
                if (avcodec_send_packet(decoder, packet) == AVERROR(EAGAIN)) {
                    receive();
                    avcodec_send_packet(decoder, packet);
                }
                receive();
            }
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        receive();
        return frames;
    }

    // The decoder as the stream opened it: a FLAC frame that takes its rate from the header
    // takes the last rate decoded instead, so after a part at another rate a flush would
    // read the opening part at that rate. The resampler holds samples from before as well.
    void openDecoder() {
        avcodec_free_context(&decoder);
        swr_free(&converter);
        const AVCodecParameters* parameters = container->streams[streamIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) fail(AVERROR_DECODER_NOT_FOUND);
        decoder = avcodec_alloc_context3(codec);
        if (!decoder) fail(AVERROR(ENOMEM));
        int error = avcodec_parameters_to_context(decoder, parameters);
        if (error < 0 || (error = avcodec_open2(decoder, codec, nullptr)) < 0) fail(error);
    }

    void reopenDecoder() {
        if (converter && converterRate == openingRate() && converterChannels == static_cast<int>(format.channelCount) &&
            decoder->sample_rate == openingRate()) {
            avcodec_flush_buffers(decoder);  // nothing changed: the usual case keeps its decoder
            return;
        }
        openDecoder();
    }

    void restartDecoder(std::int64_t timestamp) {
        int error = av_seek_frame(container, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
        if (error < 0) fail(error);
        reopenDecoder();
        clearFifo();
        inputDone = false;
        drained = false;
    }

    void rewind() {
        restartDecoder(startTime);
        head = 0;
        headKnown = true;
    }

    void seek(std::int64_t target) {
        if (target == 0) return rewind();
        std::int64_t timestamp = startTime + av_rescale_q(target, AVRational{1, openingRate()}, timeBase);
        if (av_seek_frame(container, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return rewind();
        reopenDecoder();
        clearFifo();
        inputDone = false;
        drained = false;
        headKnown = false;
    }

    // Frames are handed out at the rate the stream opened with: the decoder's own rate
    // follows the stream, and a stream may change its rate part way.
    int openingRate() const { return static_cast<int>(format.sampleRate); }

    void convert(const AVFrame* decoded) {
        int channels = decoded->ch_layout.nb_channels;
        if (!converter || converterFormat != decoded->format || converterRate != decoded->sample_rate ||
            converterChannels != channels) {
            // A frame at a rate the stream did not open with is resampled to it, within the
            // rates a reader takes: far outside them one frame would become gigabytes.
            if (decoded->sample_rate != openingRate() &&
                (decoded->sample_rate < minSampleRate || decoded->sample_rate > maxSampleRate))
                fail("its sample rate changes to " + std::to_string(decoded->sample_rate) + " Hz at frame " +
                     std::to_string(head + static_cast<std::int64_t>(available())) + ", outside the " +
                     std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) + " Hz a reader takes");
            flushConverter();
            swr_free(&converter);
            AVChannelLayout layout{};
            if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&layout, channels);
            else
                av_channel_layout_copy(&layout, &decoded->ch_layout);
            int error = swr_alloc_set_opts2(&converter, &layout, AV_SAMPLE_FMT_FLTP, openingRate(), &layout,
                                            static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
                                            nullptr);
            av_channel_layout_uninit(&layout);
            if (error < 0) fail(error);
            if ((error = swr_init(converter)) < 0) fail(error);
            converterFormat = decoded->format;
            converterRate = decoded->sample_rate;
            converterChannels = channels;
        }
        append(const_cast<const std::uint8_t**>(decoded->extended_data), decoded->nb_samples);
    }

    // What a resampler still holds, at a change of format and at the stream's end.
    void flushConverter() {
        if (converter && converterRate != openingRate()) append(nullptr, 0);
    }

    // Converts `count` input frames (none: the converter's tail) straight onto the fifo's end.
    // Channels beyond the stream's opening count are ignored and missing ones stay silent.
    void append(const std::uint8_t** input, int count) {
        const int channels = converterChannels;
        const int capacity = swr_get_out_samples(converter, count);
        if (capacity < 0) fail(capacity);
        if (capacity == 0) return;
        const auto room = static_cast<std::size_t>(capacity);
        std::size_t before = fifo[0].size();
        for (auto& samples : fifo) samples.resize(before + room, 0.0f);
        std::vector<std::vector<float>> extra(
            channels > static_cast<int>(format.channelCount) ? channels - format.channelCount : 0,
            std::vector<float>(room));
        std::vector<std::uint8_t*> out;
        for (int c = 0; c < channels; ++c) {
            float* plane = c < static_cast<int>(format.channelCount) ? fifo[c].data() + before
                                                                      : extra[c - format.channelCount].data();
            out.push_back(reinterpret_cast<std::uint8_t*>(plane));
        }
        int converted = swr_convert(converter, out.data(), capacity, input, count);
        if (converted < 0) fail(converted);
        for (auto& samples : fifo) samples.resize(before + static_cast<std::size_t>(converted));
        // A float stream can carry values no sound has; every later stage would turn them into
        // a plausible-looking result.
        for (auto& samples : fifo) {
            const auto bad = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(before), samples.end(),
                                          [](float sample) { return !std::isfinite(sample); });
            if (bad == samples.end()) continue;
            const std::int64_t at = head + static_cast<std::int64_t>(bad - samples.begin()) - static_cast<std::int64_t>(offset);
            for (auto& kept : fifo) kept.resize(before);
            fail("holds a sample that is not a number (NaN or infinity) at frame " + std::to_string(at));
        }
    }

    // Decodes one more frame into the fifo; false once the stream is exhausted.
    bool decodeMore() {
        while (!drained) {
            int error = avcodec_receive_frame(decoder, frame);
            if (error == 0) {
                if (!headKnown) {
                    std::int64_t pts = frame->best_effort_timestamp;
                    if (pts == AV_NOPTS_VALUE) {
                        av_frame_unref(frame);
                        rewind();
                        continue;
                    }
                    head = av_rescale_q(pts - startTime, timeBase, AVRational{1, openingRate()});
                    headKnown = true;
                }
                convert(frame);
                av_frame_unref(frame);
                return true;
            }
            if (error == AVERROR_EOF) {
                drained = true;
                const std::size_t had = available();
                flushConverter();
                if (available() > had) return true;
                break;
            }
            if (error != AVERROR(EAGAIN)) fail(error);
            if (inputDone) {
                drained = true;
                break;
            }
            error = readPacket();
            if (error < 0) {
                if (error != AVERROR_EOF && !avio_feof(container->pb)) fail(error);
                requireUncut();
                inputDone = true;
                avcodec_send_packet(decoder, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex) {
                error = avcodec_send_packet(decoder, packet);
                // A damaged packet is skipped, as players do; other failures are real.
                if (error < 0 && error != AVERROR_INVALIDDATA && error != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    fail(error);
                }
            }
            av_packet_unref(packet);
        }
        return false;
    }
};

AudioFile::AudioFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.path = path;
    const auto failOpening = [&](int error) {
        if (d.corrected.overBudget)
            d.fail("its header did not end within its first " + std::to_string(Impl::readBudgetBytes >> 20) +
                   " MB, as no audio file's does");
        d.fail(error);
    };
    d.corrected.readBudget = Impl::readBudgetBytes;
    int error = d.open(path);
    if (error < 0) failOpening(error);
    // Samples of a fixed size are read in blocks of the size the header states: a block that
    // does not hold whole frames shifts every frame after the first block, or ends the audio
    // there. The frame's own size, from the channels and the sample size, reads every frame,
    // as other players read such files; set before the first packet is read.
    for (unsigned i = 0; i < d.container->nb_streams; ++i) {
        AVCodecParameters* parameters = d.container->streams[i]->codecpar;
        const int sampleBits = av_get_bits_per_sample(parameters->codec_id);
        const int frameBytes = sampleBits / 8 * parameters->ch_layout.nb_channels;
        if (sampleBits > 0 && sampleBits % 8 == 0 && frameBytes > 0 && parameters->block_align > 0 &&
            parameters->block_align % frameBytes != 0)
            parameters->block_align = frameBytes;
    }
    if ((error = avformat_find_stream_info(d.container, nullptr)) < 0) failOpening(error);
    if (d.corrected.overBudget) failOpening(AVERROR_INVALIDDATA);
    d.corrected.readBudget = -1;
    const AVCodec* codec = nullptr;
    d.streamIndex = av_find_best_stream(d.container, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d.streamIndex < 0) d.fail(d.streamIndex);
    AVStream* stream = d.container->streams[d.streamIndex];
    // Rates and channel counts drive every buffer a reader makes: checked before any is made,
    // the decoder's own included.
    const auto requireSaneFormat = [&](int rate, int channels) {
        if (rate != 0 && (rate < minSampleRate || rate > maxSampleRate))
            d.fail("its sample rate of " + std::to_string(rate) + " Hz is outside the " +
                   std::to_string(minSampleRate) + " to " + std::to_string(maxSampleRate) + " Hz a reader takes");
        if (channels > static_cast<int>(maxChannels))
            d.fail("its " + std::to_string(channels) + " channels are more than the " + std::to_string(maxChannels) +
                   " a reader takes");
    };
    requireSaneFormat(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels);
    d.openDecoder();
    if (d.decoder->sample_rate <= 0 || d.decoder->ch_layout.nb_channels <= 0) d.fail(AVERROR_INVALIDDATA);
    requireSaneFormat(d.decoder->sample_rate, d.decoder->ch_layout.nb_channels);
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame) d.fail(AVERROR(ENOMEM));

    d.timeBase = stream->time_base;
    d.startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    d.format = {static_cast<double>(d.decoder->sample_rate),
                static_cast<std::uint32_t>(d.decoder->ch_layout.nb_channels)};
    d.fifo.resize(d.format.channelCount);

    AVRational frames{1, d.decoder->sample_rate};
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        d.length = av_rescale_q(stream->duration, d.timeBase, frames);
    } else if (d.container->duration != AV_NOPTS_VALUE && d.container->duration > 0) {
        d.length = av_rescale(d.container->duration, d.decoder->sample_rate, AV_TIME_BASE);
    } else {
        d.length = d.countFrames();
        d.rewind();
        return;
    }
    // A stated length is checked against the file's bytes before any reader reserves room for it.
    const std::int64_t bytes = avio_size(d.container->pb);
    if (bytes <= 0) return;
    const std::int64_t bits = av_get_bits_per_sample(stream->codecpar->codec_id);
    if (bits > 0) {
        // Samples of a fixed size: the bytes tell exactly how many frames there can be.
        d.length = std::min(d.length, bytes * 8 / (bits * d.format.channelCount));
    } else if (d.length / plausibleFramesPerByte > bytes) {
        const std::int64_t counted = d.countFrames();
        d.rewind();
        d.length = counted > 0 ? counted : bytes * plausibleFramesPerByte;
    }
}

AudioFile::~AudioFile() = default;
AudioFile::AudioFile(AudioFile&&) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&&) noexcept = default;

const std::string& AudioFile::path() const { return impl_->path; }
AudioFormat AudioFile::format() const { return impl_->format; }
std::int64_t AudioFile::length() const { return impl_->length; }
std::int64_t AudioFile::framePosition() const { return impl_->position; }
void AudioFile::setFramePosition(std::int64_t frame) {
    impl_->position = std::max<std::int64_t>(frame, 0);
    impl_->pending = nullptr;  // it was met on the way to another frame
}

std::uint32_t AudioFile::read(PcmBuffer& buffer, std::uint32_t frames) {
    Impl& d = *impl_;
    if (buffer.format().channelCount != d.format.channelCount)
        throw AudioFileError("Buffer channel count does not match the file");
    if (d.pending) {
        buffer.setFrameLength(0);
        std::exception_ptr error = nullptr;
        std::swap(error, d.pending);
        std::rethrow_exception(error);
    }
    frames = std::min(frames, buffer.frameCapacity());
    // Short hops forward are decoded through; anything else seeks.
    const std::int64_t hop = static_cast<std::int64_t>(d.format.sampleRate) * 10;
    if (!d.headKnown || d.position < d.head ||
        d.position > d.head + static_cast<std::int64_t>(d.available()) + hop)
        d.seek(d.position);

    std::uint32_t got = 0;
    try {
        while (got < frames) {
            if (!d.headKnown || d.available() == 0) {
                if (!d.decodeMore()) break;
                if (d.head > d.position) d.rewind();  // the seek landed past the target
                continue;
            }
            if (d.head < d.position) {
                d.drop(static_cast<std::size_t>(
                    std::min<std::int64_t>(d.position - d.head, static_cast<std::int64_t>(d.available()))));
                continue;
            }
            auto take = static_cast<std::uint32_t>(std::min<std::size_t>(frames - got, d.available()));
            for (std::uint32_t c = 0; c < d.format.channelCount; ++c)
                std::memcpy(buffer.channel(c) + got, d.fifo[c].data() + d.offset, take * sizeof(float));
            d.drop(take);
            got += take;
            d.position += take;
        }
    } catch (const AudioFileError&) {
        // A stream damaged by a file written over under the reader is that change, not damage.
        std::exception_ptr error = std::current_exception();
        try {
            d.requireUncut();
        } catch (const AudioFileChangedError&) {
            error = std::current_exception();
        }
        buffer.setFrameLength(got);
        if (got == 0) std::rethrow_exception(error);
        d.pending = error;
    }
    buffer.setFrameLength(got);
    return got;
}

}  // namespace platform::audio
