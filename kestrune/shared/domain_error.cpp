#include "kestrune/shared/domain_error.hpp"

namespace kestrune {

DomainError::DomainError(std::string domain, long code, std::string description,
                         std::shared_ptr<const std::exception> underlying)
    : domain_(std::move(domain)), code_(code), description_(std::move(description)), underlying_(std::move(underlying)) {
    if (description_.empty()) {
        description_ = "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
    }
}

}  // namespace kestrune
