#include "app/transcription/transcription_log.hpp"

namespace quorvane::transcription {

const diagnostics::AppLog& log() {
    static const diagnostics::AppLog value(diagnostics::logCategory::transcription);
    return value;
}

}  // namespace quorvane::transcription
