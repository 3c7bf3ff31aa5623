#include "app/diagnostics/feedback_model.hpp"

#include <cmath>

#include "platform/base/number_description.hpp"

namespace quorvane::diagnostics {
namespace {

// The value with up to `digits` decimals, trailing zeros dropped ("1.50" is "1.5").
std::string trimmedFixed(double value, int digits) {
    std::string text = platform::fixedText(value, digits);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

FeedbackModel::FeedbackModel(ProblemReporter& reporter, std::string supportAddress)
    : reporter_(reporter), supportAddress_(std::move(supportAddress)) {}

std::string FeedbackModel::heading() const {
    return showsCrashNotice() ? "Please attach the report, it helps find the cause. It holds:"
                              : "If something went wrong, please attach the report. It holds:";
}

std::vector<FeedbackModel::Row> FeedbackModel::rows() const {
    std::vector<Row> rows;
    for (const auto& report : reporter_.crashReports()) {
        rows.push_back({report.filename().string(), byteCountText(totalSize({report}))});
    }
    if (const auto& fileLog = reporter_.fileLog()) {
        const auto files = fileLog->files();
        if (!files.empty()) {
            const std::string label =
                files.size() == 1 ? "App log" : "App log (" + std::to_string(files.size()) + " files)";
            rows.push_back({label, byteCountText(totalSize(files))});
        }
    }
    const MachineFacts& facts = reporter_.machineFacts();
    rows.push_back({"Versions: app " + ProblemReport::appVersion(facts.bundle) + ", " +
                        facts.displayedOperatingSystemVersion() + ", " + facts.model,
                    std::nullopt});
    return rows;
}

std::string FeedbackModel::privacyNote() {
    return "No recordings or transcripts. The log may name your audio devices (e.g. “" +
           std::string(exampleDeviceName) +
           "”). Show Report in File Manager selects the zip to attach; you can open it first to see what’s inside.";
}

std::uint64_t FeedbackModel::totalSize(const std::vector<std::filesystem::path>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (!error) total += size;
    }
    return total;
}

std::string FeedbackModel::byteCountText(std::uint64_t bytes) {
    if (bytes == 0) return "Zero bytes";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    // KB whole, MB with one decimal, larger units with two, as file sizes are usually shown.
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (unit + 1 < static_cast<int>(std::size(units))) {
        const int digits = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        // Step up when rounding would print 1000 of this unit.
        const double scale = std::pow(10.0, digits);
        if (std::round(value * scale) < 1000.0 * scale) break;
        value /= 1000.0;
        ++unit;
    }
    const int digits = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    return trimmedFixed(value, digits) + " " + units[unit];
}

}  // namespace quorvane::diagnostics
