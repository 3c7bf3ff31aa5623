#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostics/problem_reporter.hpp"

namespace quorvane::diagnostics {

// What the "Send Feedback" window shows, read afresh from the problem reporter
// each time (sizes are never cached); the widgets live with the user interface.
class FeedbackModel {
public:
    static constexpr std::string_view windowId = "feedback";
    static constexpr std::string_view title = "Send Feedback";
    static constexpr std::string_view defaultSupportAddress = "feedback@quorvane.app";
    static constexpr std::string_view exampleDeviceName = "Anna’s Headset";

    // Layout, in points.
    static constexpr int width = 460;
    static constexpr int padding = 20;
    static constexpr int spacing = 14;
    static constexpr int groupSpacing = 6;
    static constexpr int gridColumnSpacing = 16;
    static constexpr int gridRowSpacing = 3;
    static constexpr int gridIndent = 12;

    static constexpr std::string_view crashNotice = "Quorvane quit unexpectedly last time.";
    static constexpr std::string_view contactText = "Questions, ideas or problems: describe them in an email to";
    static constexpr std::string_view showReportButton = "Show Report in File Manager";
    static constexpr std::string_view doneButton = "Done";

    // One row of the contents grid: a name and its size, or one text across both columns.
    struct Row {
        std::string name;
        std::optional<std::string> size;  // absent for the versions row
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit FeedbackModel(ProblemReporter& reporter, std::string supportAddress = std::string(defaultSupportAddress));

    bool showsCrashNotice() const { return !reporter_.crashReports().empty(); }
    const std::string& supportAddress() const { return supportAddress_; }
    std::string heading() const;
    std::vector<Row> rows() const;
    static std::string privacyNote();
    const std::optional<std::string>& failure() const { return reporter_.failure(); }

    // "Show Report in File Manager".
    void showReport() { reporter_.showReportInFinder(); }
    // The window went away, by "Done" or otherwise: the crash notice is shown once.
    void windowClosed() { reporter_.dismissCrashNotice(); }

    // The summed size of the files; one that cannot be read counts 0.
    static std::uint64_t totalSize(const std::vector<std::filesystem::path>& files);
    // A byte count as file sizes are shown: "Zero bytes", "1 byte", "999 bytes",
    // "12 KB", "1.5 MB", "2.25 GB" (decimal units).
    static std::string byteCountText(std::uint64_t bytes);

private:
    ProblemReporter& reporter_;
    std::string supportAddress_;
};

}  // namespace quorvane::diagnostics
