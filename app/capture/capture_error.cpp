#include "app/capture/capture_error.hpp"

namespace quorvane::capture {
namespace {

const char* message(CaptureError::Code code) {
    switch (code) {
    case CaptureError::Code::noInputDevice:
        return "No microphone is available.";
    }
    return "";
}

}  // namespace

CaptureError::CaptureError(Code code) : std::runtime_error(message(code)), code_(code) {}

}  // namespace quorvane::capture
