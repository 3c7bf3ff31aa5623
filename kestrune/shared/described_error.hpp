// The shape of a family's error: which of its cases, `Kind`, and the user-facing description. A
// family names its cases and builds each error with its text:
//
//   enum class VadErrorKind { modelProcessingFailed, notInitialized, modelLoadingFailed };
//   class VadError : public DescribedError<VadErrorKind> {
//   public:
//       using Kind = VadErrorKind;
//       static VadError notInitialized() { return {Kind::notInitialized, "VAD system not initialized"}; }
//
//   private:
//       using DescribedError::DescribedError;
//   };
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrune {

template <typename Kind>
class DescribedError : public std::exception {
public:
    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

protected:
    DescribedError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}

private:
    Kind kind_;
    std::string description_;
};

}  // namespace kestrune
