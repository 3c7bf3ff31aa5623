#pragma once

#include <stdexcept>

namespace quorvane::capture {

class CaptureError : public std::runtime_error {
public:
    enum class Code { noInputDevice };

    explicit CaptureError(Code code);
    Code code() const { return code_; }

    static CaptureError noInputDevice() { return CaptureError(Code::noInputDevice); }

private:
    Code code_;
};

}  // namespace quorvane::capture
