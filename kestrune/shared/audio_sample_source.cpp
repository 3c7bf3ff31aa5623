#include "kestrune/shared/audio_sample_source.hpp"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune {
namespace {

// The rules every source shares; `samples` holds `sampleCount` values.
void copyWindow(const float* samples, std::int64_t sampleCount, float* destination, std::int64_t offset,
                std::int64_t count) {
    if (count < 1 || sampleCount < 1) return;
    const std::int64_t start = std::max<std::int64_t>(offset, 0);
    if (start >= sampleCount) return;
    const std::int64_t k = std::min(count, sampleCount - start);
    if (destination == samples + start) return;
    std::memmove(destination, samples + start, std::size_t(k) * sizeof(float));
}

}  // namespace

ArrayAudioSampleSource::ArrayAudioSampleSource(std::vector<float> samples)
    : samples_(std::make_shared<const std::vector<float>>(std::move(samples))) {}

ArrayAudioSampleSource::ArrayAudioSampleSource(std::shared_ptr<const std::vector<float>> samples)
    : samples_(samples ? std::move(samples) : std::make_shared<const std::vector<float>>()) {}

void ArrayAudioSampleSource::copySamples(float* destination, std::int64_t offset, std::int64_t count) const {
    copyWindow(samples_->data(), sampleCount(), destination, offset, count);
}

void BorrowedAudioSampleSource::copySamples(float* destination, std::int64_t offset, std::int64_t count) const {
    copyWindow(samples_.data(), sampleCount(), destination, offset, count);
}

DiskBackedAudioSampleSource::MappedData::MappedData(const std::filesystem::path& path) {
    // Only a regular file: a named pipe in its place would hold the open forever, and a device
    // would map as no samples at all.
    const platform::FileDescriptor fd = platform::openRegularFile(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw platform::FileError("read attributes of", path, platform::lastError());
    size_ = std::size_t(info.st_size);
    if (size_ == 0) return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) throw platform::FileError("map", path, platform::lastError());
    bytes_ = static_cast<const unsigned char*>(mapped);
    guard_ = std::make_unique<platform::ml::MappedFileGuard>(mapped, size_);
}

DiskBackedAudioSampleSource::MappedData::~MappedData() {
    guard_.reset();  // before the range can be mapped again for anything else
    if (bytes_) ::munmap(const_cast<unsigned char*>(bytes_), size_);
}

DiskBackedAudioSampleSource::DiskBackedAudioSampleSource(std::filesystem::path fileURL)
    : mappedData_(std::make_shared<const MappedData>(fileURL)),
      fileURL_(std::move(fileURL)),
      sampleCount_(std::int64_t(mappedData_->size()) / floatStride) {}

void DiskBackedAudioSampleSource::copySamples(float* destination, std::int64_t offset, std::int64_t count) const {
    // Mapped pages are page-aligned, so the floats are aligned too.
    copyWindow(reinterpret_cast<const float*>(mappedData_->data()), sampleCount_, destination, offset, count);
    if (mappedData_->cutShort()) {
        throw platform::FileError("read", fileURL_, std::make_error_code(std::errc::io_error),
                                  "it was cut short while it was read");
    }
}

void DiskBackedAudioSampleSource::cleanup() const {
    std::error_code ignored;
    std::filesystem::remove(fileURL_, ignored);
}

}  // namespace kestrune
