// Random-access views of one mono signal of 32-bit float samples at a rate the caller knows.
// Long-audio consumers (the offline diarizer's overlapping windows, chunked recognizers) read
// window by window through `AudioSampleSource` instead of holding their own copy.
//
//   kestrune::ArrayAudioSampleSource source(std::move(samples));
//   std::vector<float> window(160000, 0.0f);   // clear it: the tail past the end stays as it is
//   source.copySamples(window.data(), start, window.size());
//
// Sources are immutable after construction: any number of threads may read one at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/ml/mapped_file_guard.hpp"

namespace kestrune {

class AudioSampleSource {
public:
    virtual ~AudioSampleSource() = default;

    virtual std::int64_t sampleCount() const = 0;

    // Copies samples max(offset, 0) ... to destination positions 0 ..., at most `count` of them
    // and never past the end of the signal. A negative offset does not shift the destination.
    // Destination positions past the copied ones keep their values. May throw in sources that
    // can fail; the ones here never do.
    virtual void copySamples(float* destination, std::int64_t offset, std::int64_t count) const = 0;
};

// Over samples in memory. Copies of the value share the (never changed) samples.
class ArrayAudioSampleSource : public AudioSampleSource {
public:
    explicit ArrayAudioSampleSource(std::vector<float> samples);
    explicit ArrayAudioSampleSource(std::shared_ptr<const std::vector<float>> samples);

    const std::vector<float>& samples() const { return *samples_; }
    std::int64_t sampleCount() const override { return std::int64_t(samples_->size()); }
    void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

private:
    std::shared_ptr<const std::vector<float>> samples_;
};

// Over samples the caller owns, read in place: for a run that ends before the caller lets its
// samples go (an hour of audio is not copied). The samples must not change meanwhile.
class BorrowedAudioSampleSource : public AudioSampleSource {
public:
    explicit BorrowedAudioSampleSource(std::span<const float> samples) : samples_(samples) {}

    std::int64_t sampleCount() const override { return std::int64_t(samples_.size()); }
    void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

private:
    std::span<const float> samples_;
};

// Over a headerless file of packed native-order 32-bit floats, mapped read-only into memory so
// that hours of audio need not be resident. Trailing bytes that make no whole sample are ignored.
class DiskBackedAudioSampleSource : public AudioSampleSource {
public:
    // Read-only bytes of the sample file (mapped; an empty file maps nothing).
    class MappedData {
    public:
        explicit MappedData(const std::filesystem::path& path);  // throws platform::FileError
        ~MappedData();
        MappedData(const MappedData&) = delete;
        MappedData& operator=(const MappedData&) = delete;

        const unsigned char* data() const { return bytes_; }
        std::size_t size() const { return size_; }
        // Whether a read met the file cut short under the mapping (another program truncating
        // it): that read saw zeros instead of crashing the process.
        bool cutShort() const { return guard_ && guard_->faulted(); }

    private:
        const unsigned char* bytes_ = nullptr;
        std::size_t size_ = 0;
        std::unique_ptr<platform::ml::MappedFileGuard> guard_;
    };

    static constexpr std::int64_t floatStride = 4;

    // Maps the file. Throws platform::FileError when it cannot be opened or mapped.
    explicit DiskBackedAudioSampleSource(std::filesystem::path fileURL);

    const MappedData& mappedData() const { return *mappedData_; }
    const std::filesystem::path& fileURL() const { return fileURL_; }
    std::int64_t sampleCount() const override { return sampleCount_; }
    // Throws platform::FileError naming the file when it was cut short under the mapping.
    void copySamples(float* destination, std::int64_t offset, std::int64_t count) const override;

    // Deletes the sample file; a failure (already gone, no permission) is swallowed. The mapping
    // stays readable until the last copy of the source goes.
    void cleanup() const;

private:
    std::shared_ptr<const MappedData> mappedData_;
    std::filesystem::path fileURL_;
    std::int64_t sampleCount_;
};

// Which stream of a two-stream session a piece of audio comes from.
enum class AudioSource { microphone, system };

}  // namespace kestrune
