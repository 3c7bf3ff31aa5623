#include "app/library/library_log.hpp"

#include "platform/base/error_description.hpp"

namespace quorvane::library {

const diagnostics::AppLog& libraryLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::library);
    return value;
}

std::string describe(const std::exception_ptr& error) { return platform::describe(error); }

}  // namespace quorvane::library
