#include "verbalith/core/failure_report.hpp"

#include <cstdio>
#include <string>

namespace verbalith {

void report_failure(std::string_view what, std::string_view detail) noexcept {
    try {
        const std::string line = "verbalith: " + std::string(what) + " failed: " + std::string(detail) + "\n";
        std::fputs(line.c_str(), stderr);
    } catch (...) {
        std::fputs("verbalith: a failure could not be reported\n", stderr);
    }
}

}  // namespace verbalith
