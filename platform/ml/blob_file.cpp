#include "platform/ml/blob_file.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "platform/base/file_io.hpp"
#include "platform/ml/model_error.hpp"

namespace platform::ml {

uint32_t blobCode(ElementType t) {
    switch (t) {
        case ElementType::Float16: return 1;
        case ElementType::Float32: return 2;
        case ElementType::UInt8: return 3;
        case ElementType::Int8: return 4;
        case ElementType::BFloat16: return 5;
        case ElementType::Int16: return 6;
        case ElementType::UInt16: return 7;
        case ElementType::Int4: return 8;
        case ElementType::UInt1: return 9;
        case ElementType::UInt2: return 10;
        case ElementType::UInt4: return 11;
        case ElementType::UInt3: return 12;
        case ElementType::UInt6: return 13;
        case ElementType::Int32: return 14;
        case ElementType::UInt32: return 15;
        case ElementType::Float8E4M3: return 16;
        case ElementType::Float8E5M2: return 17;
        default: return 0;
    }
}

namespace {

template <class T> T readLE(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);  // the format is little-endian, as is every host we build for
    return v;
}

}  // namespace

std::shared_ptr<BlobFile> BlobFile::open(const std::filesystem::path& path, std::string displayName) {
    std::shared_ptr<BlobFile> file(new BlobFile);
    file->displayName_ = std::move(displayName);
    std::optional<platform::FileDescriptor> fd;
    try {
        fd.emplace(platform::openRegularFile(path));
    } catch (const platform::FileError& e) {
        if (e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::permission_denied) {
            throw ModelError(file->displayName_ + ": weight file is missing or unreadable");
        }
        throw ModelError(file->displayName_ + ": weight file cannot be read: " + e.reason());
    }
    // Watched before the identity is taken, so no write falls between the two.
    auto watch = std::make_unique<FileWriteWatch>(fd->get());
    const std::optional<Identity> identity = identityOf(fd->get());
    if (!identity) throw ModelError(file->displayName_ + ": weight file is missing or unreadable");
    file->identity_ = *identity;
    file->size_ = size_t(identity->size);
    if (file->size_ > 0) {
        // A private mapping still shows later writes to the pages it has not
        // copied, and none past a new end of the file: checkUnchanged and the
        // guard answer for those.
        void* p = mmap(nullptr, file->size_, PROT_READ, MAP_PRIVATE, fd->get(), 0);
        if (p == MAP_FAILED) throw ModelError(file->displayName_ + ": weight file cannot be mapped");
        file->base_ = static_cast<const uint8_t*>(p);
        file->mapped_ = true;
        file->guard_ = std::make_unique<MappedFileGuard>(p, file->size_);
        file->fd_.emplace(std::move(*fd));
        file->watch_ = std::move(watch);
    }
    file->checkHeader();
    return file;
}

std::optional<BlobFile::Identity> BlobFile::identityOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return std::nullopt;
    return Identity{st.st_size,        st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ctim.tv_sec,
                    st.st_ctim.tv_nsec, static_cast<unsigned long long>(st.st_nlink)};
}

bool BlobFile::Identity::differsFrom(const Identity& loaded, const FileWriteWatch::Seen& seen) const {
    if (seen.written || size != loaded.size || modifiedSeconds != loaded.modifiedSeconds ||
        modifiedNanoseconds != loaded.modifiedNanoseconds) {
        return true;
    }
    // With the link count as it was, a moved change time is a write whose
    // modification time was set back (or a changed mode or owner: refused
    // too, as no stat tells the two apart).
    const bool changed = changedSeconds != loaded.changedSeconds || changedNanoseconds != loaded.changedNanoseconds;
    if (!changed) return false;
    if (links == loaded.links) return true;
    // A name added or removed; a write through it would have been seen,
    // unless the watch lost events.
    return seen.lost;
}

void BlobFile::checkUnchanged(bool afterUse) const {
    if (!fd_) return;
    const std::optional<Identity> now = identityOf(fd_->get());
    const FileWriteWatch::Seen seen = watch_ ? watch_->seen() : FileWriteWatch::Seen{};
    if (guard_->faulted() || !now || now->differsFrom(identity_, seen)) {
        throw ModelError(displayName_ + ": weight file changed on disk after the model was loaded (load the model again)");
    }
    // Writes through a shared mapping raise no event and need not move the
    // file's times: while such a writer holds the file, no weight read is sure.
    if (afterUse && watch_ && watch_->heldForWriting()) {
        throw ModelError(displayName_ + ": weight file is held open for writing, so the loaded weights may be "
                                        "changing (close the writer and load the model again)");
    }
}

std::shared_ptr<BlobFile> BlobFile::fromBytes(std::string bytes, std::string displayName) {
    std::shared_ptr<BlobFile> file(new BlobFile);
    file->displayName_ = std::move(displayName);
    file->bytes_ = std::move(bytes);
    file->base_ = reinterpret_cast<const uint8_t*>(file->bytes_.data());
    file->size_ = file->bytes_.size();
    file->checkHeader();
    return file;
}

BlobFile::~BlobFile() {
    watch_.reset();
    guard_.reset();  // before the range can be mapped again for anything else
    if (mapped_) munmap(const_cast<uint8_t*>(base_), size_);
}

void BlobFile::checkHeader() {
    if (size_ < 64) throw ModelError(displayName_ + ": weight file is shorter than its 64-byte header");
    count_ = readLE<uint32_t>(base_);
    uint32_t version = readLE<uint32_t>(base_ + 4);
    if (version != 2) {
        throw ModelError(displayName_ + ": weight file version " + std::to_string(version) + " is not supported (expected 2)");
    }
}

BlobFile::Blob BlobFile::blobAt(uint64_t offset) const {
    std::string where = displayName_ + ", blob at offset " + std::to_string(offset);
    if (offset < 64 || offset > size_ || size_ - offset < 64) {
        throw ModelError(where + ": offset is past the end of the file (" + std::to_string(size_) + " bytes)");
    }
    const uint8_t* record = base_ + offset;
    uint32_t sentinel = readLE<uint32_t>(record);
    if (sentinel != 0xDEADBEEFu) throw ModelError(where + ": bad sentinel (the record is not blob metadata)");
    Blob b;
    b.dataType = readLE<uint32_t>(record + 4);
    b.size = readLE<uint64_t>(record + 8);
    uint64_t dataOffset = readLE<uint64_t>(record + 16);
    b.paddingBits = readLE<uint64_t>(record + 24);
    if (dataOffset > size_ || b.size > size_ - dataOffset) {
        throw ModelError(where + ": data runs past the end of the file (the file is truncated)");
    }
    // The header and the record are no weights: data over them reads as finite garbage.
    if (b.size > 0 && dataOffset < 64) {
        throw ModelError(where + ": data offset " + std::to_string(dataOffset) + " points into the file's header");
    }
    if (b.size > 0 && dataOffset < offset + 64 && dataOffset + b.size > offset) {
        throw ModelError(where + ": data offset " + std::to_string(dataOffset) + " points into the blob's own record");
    }
    b.data = base_ + dataOffset;
    return b;
}

void BlobFile::prefetch() const {
    if (mapped_) madvise(const_cast<uint8_t*>(base_), size_, MADV_WILLNEED);
}

}  // namespace platform::ml
