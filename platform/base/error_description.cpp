#include "platform/base/error_description.hpp"

namespace platform {

std::string describe(const std::exception_ptr& error, std::string_view fallback) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
        return std::string(fallback);
    }
}

}  // namespace platform
