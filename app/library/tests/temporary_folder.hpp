#pragma once

#include <filesystem>
#include <string>

#include "platform/base/temporary_folder.hpp"

namespace quorvane::library::testing_support {

// The platform's private temporary folder, with `/` for the paths inside it.
class TemporaryFolder : public platform::TemporaryFolder {
public:
    TemporaryFolder() : platform::TemporaryFolder("quorvane-library-") {}

    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
};

}  // namespace quorvane::library::testing_support
