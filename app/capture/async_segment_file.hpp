#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sf_private_tag;

namespace quorvane::capture {

// A 16-bit little-endian PCM CAF segment file fed with float frames from an audio
// callback. write() only copies into a preallocated ring; a writer thread converts
// and writes to disk. A full ring or a failed disk write shows as a non-zero status
// of write(), so the callers' statistics and watchdogs see it.
class AsyncSegmentFile {
public:
    static constexpr int32_t ringOverflow = -105;  // -ENOBUFS

    AsyncSegmentFile(std::filesystem::path path, int sampleRate, int channels,
                     double bufferSeconds = 8.0);
    ~AsyncSegmentFile();
    AsyncSegmentFile(const AsyncSegmentFile&) = delete;
    AsyncSegmentFile& operator=(const AsyncSegmentFile&) = delete;

    // A segment file ready for write(): created, its writer thread started.
    // Throws what create() throws.
    static std::unique_ptr<AsyncSegmentFile> open(std::filesystem::path path, double sampleRate, int channels);

    // Creates (or replaces) the file, mode 0600. Throws CoreAudioError("sf_open", code).
    void create();
    // Starts the writer thread.
    void prime();
    // Real-time safe: no allocation, no lock, no disk. Returns 0 when the frames were
    // queued, else the failure status (nothing queued).
    int32_t write(const float* interleaved, int64_t frames) noexcept;
    // Writes what is queued and closes the file. Idempotent.
    void dispose();

    const std::filesystem::path& path() const { return path_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    void drain();

    std::filesystem::path path_;
    int sampleRate_;
    int channels_;
    std::vector<float> ring_;
    std::atomic<size_t> head_{0};  // total samples written by the producer
    std::atomic<size_t> tail_{0};  // total samples consumed by the writer
    std::atomic<int32_t> backgroundError_{0};
    std::atomic<bool> stopping_{false};
    std::mutex wakeMutex_;
    std::condition_variable wakeUp_;
    std::thread writer_;
    sf_private_tag* file_ = nullptr;
};

}  // namespace quorvane::capture
