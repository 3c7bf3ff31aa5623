#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvane::capture {

// A track whose segment file can no longer be written because the disk takes no
// more: full, over quota or read-only. A new segment file on that disk fails the
// same way, so the track stops there and its capture reports it once.
struct WriteFailure {
    std::string track;   // "system" or "mic"
    std::string file;    // the segment file that failed
    int32_t status = 0;  // the write's status: a negated errno or a libsndfile code

    // "No space left on device (writing mic-002.caf)"
    std::string description() const;

    friend bool operator==(const WriteFailure&, const WriteFailure&) = default;
};

// Whether a failed write's status fails every new file on the same disk too
// (ENOSPC, EDQUOT, EROFS). Other failures (a full ring, a file past its size
// limit, a folder gone) are mended by a new segment.
bool failsEveryNewFile(int32_t status) noexcept;

// A capture's record of the failure that stopped its track: kept once, logged
// once, told once. Used on the capture's own queue.
class WriteFailureLatch {
public:
    void setHandler(std::function<void(const WriteFailure&)> handler) { handler_ = std::move(handler); }
    // Keeps `failure`, logs it and tells the handler; nothing once a failure is kept.
    void latch(WriteFailure failure);
    const std::optional<WriteFailure>& failure() const { return failure_; }
    void reset() { failure_.reset(); }

private:
    std::optional<WriteFailure> failure_;
    std::function<void(const WriteFailure&)> handler_;
};

}  // namespace quorvane::capture
