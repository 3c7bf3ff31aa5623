// The error of the LS-EEND family: a case and its message.
#pragma once

#include <exception>
#include <string>

namespace kestrune {

class LSEENDError : public std::exception {
public:
    enum class Kind { initializationFailed, inferenceFailed, invalidInputSize, notInitialized };

    static LSEENDError initializationFailed(std::string message) { return {Kind::initializationFailed, std::move(message)}; }
    static LSEENDError inferenceFailed(std::string message) { return {Kind::inferenceFailed, std::move(message)}; }
    static LSEENDError invalidInputSize(std::string message) { return {Kind::invalidInputSize, std::move(message)}; }
    static LSEENDError notInitialized() { return {Kind::notInitialized, "LS-EEND diarizer has no model"}; }

    Kind kind() const { return kind_; }
    // Empty for notInitialized, which carries none.
    const std::string& message() const { return kind_ == Kind::notInitialized ? none() : message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    LSEENDError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    Kind kind_;
    std::string message_;
};

}  // namespace kestrune
