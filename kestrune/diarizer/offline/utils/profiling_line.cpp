#include "kestrune/diarizer/offline/utils/profiling_line.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace kestrune::diarizer {

void writeProfilingLine(std::string_view message, const AppLogger& logger) {
    const std::string line = "[Profiling] " + std::string(message) + "\n";
    if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size() || std::fflush(stderr) != 0) {
        logger.warning(std::string("Failed to write profiling log: ") + std::strerror(errno));
    }
}

}  // namespace kestrune::diarizer
