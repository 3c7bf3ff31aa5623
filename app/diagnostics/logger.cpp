#include "app/diagnostics/logger.hpp"

namespace quorvane::diagnostics {

Logger::Logger(std::shared_ptr<SystemLog> log, std::string_view subsystem, std::string_view category)
    : log_(std::move(log)), subsystem_(subsystem), category_(category) {}

}  // namespace quorvane::diagnostics
