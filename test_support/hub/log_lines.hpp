// Collects the Tarvenic logger's lines (debug and up) for the life of the object.
#pragma once

#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace tarvenic::hub::testing_support {

class LogLines {
public:
    LogLines() {
        tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::debug);
        tarvenic::Logging::updateCallback([this](const std::string& text) {
            std::lock_guard guard(lock_);
            lines_.push_back(text);
        });
    }
    ~LogLines() {
        tarvenic::Logging::updateCallback(nullptr);
        tarvenic::Logging::updateLogLevel(tarvenic::Logging::LogLevel::none);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> all() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    bool contains(const std::string& line) const {
        const auto lines = all();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The lines that begin with `prefix`, in order.
    std::vector<std::string> startingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : all()) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace tarvenic::hub::testing_support
