#pragma once
// A memory-mapped weight file ("blob storage" version 2): a 64-byte header,
// then 64-byte metadata records each followed by its data.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/file_descriptor.hpp"
#include "platform/ml/file_write_watch.hpp"
#include "platform/ml/mapped_file_guard.hpp"
#include "platform/ml/program.hpp"

namespace platform::ml {

// The storage code of an element type in a weight file; 0 when it has none.
uint32_t blobCode(ElementType type);

class BlobFile {
public:
    struct Blob {
        uint32_t dataType = 0;  // storage code: 1 fp16, 2 fp32, 3 uint8, 4 int8, ...
        const uint8_t* data = nullptr;
        uint64_t size = 0;      // bytes
        uint64_t paddingBits = 0;
    };

    // Maps the file and checks its header. displayName is used in errors
    // (the path as written in the program, relative to the model folder).
    static std::shared_ptr<BlobFile> open(const std::filesystem::path& path, std::string displayName);
    // Maps an in-memory copy (used by the fuzzer).
    static std::shared_ptr<BlobFile> fromBytes(std::string bytes, std::string displayName);
    ~BlobFile();
    BlobFile(const BlobFile&) = delete;
    BlobFile& operator=(const BlobFile&) = delete;

    // The record at the offset BLOBFILE names; throws ModelError naming the
    // file and offset when the record or its data is not sound.
    Blob blobAt(uint64_t offset) const;
    uint32_t count() const { return count_; }
    size_t size() const { return size_; }
    const std::string& displayName() const { return displayName_; }
    void prefetch() const;

    // Throws ModelError naming the file when it was cut short, rewritten or
    // written to since it was mapped: the weights read from the mapping are
    // then not the ones loaded. A file renamed into its place leaves this one
    // as it was, so that is no change. A prediction checks before it starts
    // and again before it returns (the file may change while it runs). One
    // fstat of the open file each time. `afterUse` (the check after the
    // weights were read) also refuses the file held open for writing, by a
    // moment's read lease: a writer through a shared mapping is seen no other
    // way until it closes, and one still there at the check before is met at
    // this one or, gone by then, by its close.
    void checkUnchanged(bool afterUse = true) const;

private:
    BlobFile() = default;
    void checkHeader();

    // What fstat tells of the mapped file itself (the descriptor, not the
    // path): a write or a cut moves the size or the modification time, but a
    // writer can set that time back (utimensat: "touch -r", "cp -p"). The
    // change time cannot be set back: setting the other back moves it. Both
    // come from the coarse clock, so a write within the tick of the load's
    // fstat would move neither, but kernels with fine-grained timestamps
    // after a stat (Linux 6.13 on; ext4, xfs, btrfs, tmpfs) give that write a
    // later time. The change time also moves with the link count (a new file
    // renamed into this one's place unlinks it; a hard link is made), which
    // leaves the contents as they were; the write watch tells that from a
    // write through the new name.
    struct Identity {
        long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
        long long changedSeconds = 0, changedNanoseconds = 0;
        unsigned long long links = 0;
        // Whether the contents read now may differ from those at `loaded`,
        // given what the write watch saw in between.
        bool differsFrom(const Identity& loaded, const FileWriteWatch::Seen& seen) const;
    };
    static std::optional<Identity> identityOf(int fd);

    std::string displayName_;
    const uint8_t* base_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::string bytes_;
    uint32_t count_ = 0;
    std::optional<platform::FileDescriptor> fd_;  // kept open to see the mapped file itself
    Identity identity_;
    std::unique_ptr<MappedFileGuard> guard_;
    std::unique_ptr<FileWriteWatch> watch_;
};

}  // namespace platform::ml
