// The four-case error shape that the shared synthesis error and the PocketTTS engine's error
// both have: the same cases, payloads and texts, yet two unrelated types, so a handler for one
// never catches the other. Each type is this template with its own tag.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrune::tts {

template <class Tag>
class SynthesisError : public std::exception {
public:
    enum class Kind { downloadFailed, corruptedModel, modelNotFound, processingFailed };

    static SynthesisError downloadFailed(std::string message) { return {Kind::downloadFailed, std::move(message)}; }
    static SynthesisError corruptedModel(std::string message) { return {Kind::corruptedModel, std::move(message)}; }
    static SynthesisError modelNotFound(std::string message) { return {Kind::modelNotFound, std::move(message)}; }
    static SynthesisError processingFailed(std::string message) { return {Kind::processingFailed, std::move(message)}; }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    SynthesisError(Kind kind, std::string message)
        : kind_(kind), message_(std::move(message)), description_(describe(kind_, message_)) {}

    static std::string describe(Kind kind, const std::string& message) {
        switch (kind) {
        case Kind::downloadFailed: return "Download failed: " + message;
        case Kind::corruptedModel: return "Model " + message + " is corrupted";
        case Kind::modelNotFound: return "Model " + message + " not found";
        case Kind::processingFailed: return "Processing failed: " + message;
        }
        return message;
    }

    Kind kind_;
    std::string message_;
    std::string description_;
};

}  // namespace kestrune::tts
