// A failure to find which inputs and outputs of a PocketTTS step model carry its state: the case,
// one of `Kind`, and its message. The layer keys and the Mimi decoder keys each name their cases.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrune::tts {

template <typename Kind>
class PocketTtsKeyDiscoveryError : public std::exception {
public:
    Kind kind() const { return kind_; }
    const char* what() const noexcept override { return message_.c_str(); }

protected:
    PocketTtsKeyDiscoveryError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

private:
    Kind kind_;
    std::string message_;
};

}  // namespace kestrune::tts
