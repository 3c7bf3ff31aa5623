#include "app/library/library_log.hpp"

namespace quorvane::library {

const diagnostics::AppLog& libraryLog() {
    static const diagnostics::AppLog value(diagnostics::logCategory::library);
    return value;
}

std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace quorvane::library
