// The hub client's errors for local conditions.
#pragma once

#include <stdexcept>
#include <string>

namespace tarvenic::hub {

class EnvironmentError : public std::runtime_error {
public:
    enum class Code { invalidMetadataError, offlineModeError, fileIntegrityError, fileWriteError };

    static EnvironmentError invalidMetadataError(const std::string& message) {
        return EnvironmentError(Code::invalidMetadataError, "Invalid metadata: ", message);
    }
    static EnvironmentError offlineModeError(const std::string& message) {
        return EnvironmentError(Code::offlineModeError, "Offline mode error: ", message);
    }
    static EnvironmentError fileIntegrityError(const std::string& message) {
        return EnvironmentError(Code::fileIntegrityError, "File integrity check failed: ", message);
    }
    static EnvironmentError fileWriteError(const std::string& message) {
        return EnvironmentError(Code::fileWriteError, "Failed to write file: ", message);
    }

    Code code() const { return code_; }
    const std::string& message() const { return message_; }
    std::string errorDescription() const { return what(); }

private:
    EnvironmentError(Code code, const std::string& prefix, const std::string& message)
        : std::runtime_error(prefix + message), code_(code), message_(message) {}

    Code code_;
    std::string message_;
};

}  // namespace tarvenic::hub
