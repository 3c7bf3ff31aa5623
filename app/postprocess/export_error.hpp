#pragma once

#include <stdexcept>

namespace quorvane::postprocess {

// The exporter's own failure; other failures (files that can't be written or moved)
// arrive as the platform's errors.
class ExportError : public std::runtime_error {
public:
    enum class Kind { noAudio };

    explicit ExportError(Kind kind) : std::runtime_error(description(kind)), kind_(kind) {}
    Kind kind() const { return kind_; }

    // The user-facing text of each kind (there is one so far).
    static const char* description(Kind) { return "The recording has no audio to export."; }

private:
    Kind kind_;
};

}  // namespace quorvane::postprocess
