// The hub client's own error log (always on, unlike the leveled package logger).
#pragma once

#include <string>

namespace tarvenic::hub {

void logHubError(const std::string& text);

}  // namespace tarvenic::hub
