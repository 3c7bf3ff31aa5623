#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvane::app {

// One release offered by the update feed.
struct UpdateItem {
    std::string version;         // the build number, compared with ours
    std::string displayVersion;  // what people see, e.g. "1.4"
    std::string url;             // the package (https)
    std::uint64_t length = 0;    // bytes, 0 when the feed does not say
    std::string signature;       // Base64 Ed25519 signature of the package's bytes
    std::string infoURL;         // the release's download page, may be empty
};

// A failed or refused update step; what() is the text shown and logged.
class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorvane::app
