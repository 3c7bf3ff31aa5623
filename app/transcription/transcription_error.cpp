#include "app/transcription/transcription_error.hpp"

#include "app/postprocess/cancellation_error.hpp"
#include "platform/base/error_description.hpp"

namespace quorvane::transcription {

std::string describe(const std::exception_ptr& error) {
    return platform::describe(error, "The operation couldn't be completed.");
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const postprocess::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvane::transcription
