#include "platform/audio/aac_encoder.hpp"

#include "platform/audio/ffmpeg_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace platform::audio {

namespace {

void check(int error) {
    if (error < 0) throwFfmpegError(error);
}

[[noreturn]] void failWithErrno() { throw AudioFileError(std::strerror(errno)); }

// FFmpeg writes through the descriptor we opened, never by opening the path itself.
// A template so the pointer fits the callback's byte type in every FFmpeg version.
template <typename Byte>
int writePacket(void* opaque, Byte* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, static_cast<std::size_t>(size - written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AVERROR(errno);
        written += static_cast<int>(n);
    }
    return size;
}

std::int64_t seekPacket(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat info{};
        return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : AVERROR(errno);
    }
    const off_t position = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : static_cast<std::int64_t>(position);
}

}  // namespace

struct AacEncoder::Impl {
    AVFormatContext* container = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int fd = -1;
    AudioFormat format;
    std::vector<std::vector<float>> pending;  // per channel; frames before `start` are encoded
    std::size_t start = 0;
    std::int64_t nextPts = 0;
    bool headerWritten = false;
    bool closed = false;

    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&encoder);
        if (container) {
            if (container->pb) {
                av_freep(&container->pb->buffer);
                avio_context_free(&container->pb);
            }
            avformat_free_context(container);
        }
        if (fd >= 0) ::close(fd);
    }

    // Moves every packet the encoder has ready into the file.
    void drainPackets() {
        for (;;) {
            int error = avcodec_receive_packet(encoder, packet);
            if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
            check(error);
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            error = av_interleaved_write_frame(container, packet);
            av_packet_unref(packet);
            check(error);
        }
    }

    void encodeFrame(std::size_t frames) {
        check(av_frame_make_writable(frame));
        frame->nb_samples = static_cast<int>(frames);
        for (std::uint32_t c = 0; c < format.channelCount; ++c)
            std::memcpy(frame->extended_data[c], pending[c].data() + start, frames * sizeof(float));
        frame->pts = nextPts;
        nextPts += static_cast<std::int64_t>(frames);
        check(avcodec_send_frame(encoder, frame));
        drainPackets();
        start += frames;
    }

    std::size_t waiting() const { return pending[0].size() - start; }

    void compact() {
        for (auto& samples : pending) samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(start));
        start = 0;
    }
};

AacEncoder::AacEncoder(const std::string& path, AudioFormat format, std::int64_t bitRate)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.format = format;
    if (!(format.sampleRate > 0) || format.channelCount == 0) throw AudioFileError("Invalid audio format for AAC");

    // A file left by an earlier attempt goes first (a link is removed, never followed);
    // then the file is created new and private from its first byte.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) failWithErrno();
    d.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (d.fd < 0) failWithErrno();

    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) throw AudioFileError("The AAC encoder is not available");
    // "ipod" is FFmpeg's muxer for .m4a: MPEG-4 with the audio brand.
    check(avformat_alloc_output_context2(&d.container, nullptr, "ipod", path.c_str()));
    d.stream = avformat_new_stream(d.container, nullptr);
    d.encoder = avcodec_alloc_context3(codec);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.stream || !d.encoder || !d.frame || !d.packet) throwFfmpegError(AVERROR(ENOMEM));

    d.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    d.encoder->sample_rate = static_cast<int>(format.sampleRate);
    av_channel_layout_default(&d.encoder->ch_layout, static_cast<int>(format.channelCount));
    d.encoder->bit_rate = bitRate;
    d.encoder->time_base = AVRational{1, d.encoder->sample_rate};
    if (d.container->oformat->flags & AVFMT_GLOBALHEADER) d.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(d.encoder, codec, nullptr));
    check(avcodec_parameters_from_context(d.stream->codecpar, d.encoder));
    d.stream->time_base = d.encoder->time_base;

    constexpr int ioBufferSize = 64 * 1024;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (!ioBuffer) throwFfmpegError(AVERROR(ENOMEM));
    d.container->pb = avio_alloc_context(ioBuffer, ioBufferSize, 1, &d.fd, nullptr, writePacket, seekPacket);
    if (!d.container->pb) {
        av_free(ioBuffer);
        throwFfmpegError(AVERROR(ENOMEM));
    }
    d.container->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The edit list that hides the encoder's priming is kept in the movie's timescale; at
    // the default of 1000 the stated length would be rounded to whole milliseconds.
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "movie_timescale", d.encoder->sample_rate, 0);
    int error = avformat_write_header(d.container, &options);
    av_dict_free(&options);
    check(error);
    d.headerWritten = true;

    d.frame->format = AV_SAMPLE_FMT_FLTP;
    d.frame->sample_rate = d.encoder->sample_rate;
    check(av_channel_layout_copy(&d.frame->ch_layout, &d.encoder->ch_layout));
    d.frame->nb_samples = d.encoder->frame_size;
    check(av_frame_get_buffer(d.frame, 0));
    d.pending.resize(format.channelCount);
}

AacEncoder::~AacEncoder() = default;

AudioFormat AacEncoder::format() const { return impl_->format; }

void AacEncoder::write(const PcmBuffer& buffer) {
    Impl& d = *impl_;
    if (d.closed) throw AudioFileError("The file is already closed");
    if (buffer.format().channelCount != d.format.channelCount)
        throw AudioFileError("Buffer channel count does not match the file");
    const std::uint32_t frames = buffer.frameLength();
    for (std::uint32_t c = 0; c < d.format.channelCount; ++c)
        d.pending[c].insert(d.pending[c].end(), buffer.channel(c), buffer.channel(c) + frames);
    const auto frameSize = static_cast<std::size_t>(d.encoder->frame_size);
    while (d.waiting() >= frameSize) d.encodeFrame(frameSize);
    d.compact();
}

void AacEncoder::close() {
    Impl& d = *impl_;
    if (d.closed) return;
    d.closed = true;
    if (d.waiting() > 0) d.encodeFrame(d.waiting());
    check(avcodec_send_frame(d.encoder, nullptr));
    d.drainPackets();
    check(av_write_trailer(d.container));
    avio_flush(d.container->pb);
    check(d.container->pb->error);
    const int fd = std::exchange(d.fd, -1);
    if (::close(fd) != 0) failWithErrno();
}

}  // namespace platform::audio
