#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

// One file of a repository's listing.
struct RemoteFile {
    std::string path;        // inside the repository, as the hub reports it
    std::int64_t size = -1;  // bytes; -1 when the listing gives no integral size

    bool operator==(const RemoteFile&) const = default;
};

}  // namespace kestrune
