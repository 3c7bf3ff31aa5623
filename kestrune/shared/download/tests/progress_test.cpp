#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kestrune/shared/download/concurrent_progress.hpp"
#include "kestrune/shared/download/progress_reporter.hpp"

namespace kestrune {
namespace {

struct Recorder {
    std::vector<DownloadProgress> reports;
    DownloadProgressHandler handler() {
        return [this](const DownloadProgress& progress) { reports.push_back(progress); };
    }
};

TEST(ProgressReporter, FilesOneAfterAnotherCountEarlierFilesAsDone) {
    Recorder recorder;
    const ProgressReporter reporter{recorder.handler(), 0.5};
    // Four files of 100 bytes, the first already present.
    reporter.liveBytesCallback(100, 400, 1, 4)(50, 100);
    reporter.reportCompleted(200, 400, 2, 4);
    EXPECT_EQ(recorder.reports, (std::vector<DownloadProgress>{{0.1875, DownloadPhase::downloading(1, 4)},
                                                               {0.25, DownloadPhase::downloading(2, 4)}}));
}

TEST(ProgressReporter, UnknownSizesCountFilesAndOversizedFilesStopAtTheWeight) {
    Recorder recorder;
    const ProgressReporter reporter{recorder.handler(), 0.5};
    reporter.liveBytesCallback(0, 0, 0, 2)(10, -1);  // nothing without sizes
    reporter.reportCompleted(0, 0, 1, 2);
    reporter.liveBytesCallback(0, 100, 0, 1)(250, 100);
    reporter.reportCompleted(0, 0, 0, 0);
    EXPECT_EQ(recorder.reports, (std::vector<DownloadProgress>{{0.25, DownloadPhase::downloading(1, 2)},
                                                               {0.5, DownloadPhase::downloading(0, 1)},
                                                               {0.5, DownloadPhase::downloading(0, 0)}}));
    EXPECT_FALSE(ProgressReporter{}.liveBytesCallback(0, 100, 0, 1)) << "no handler, no callback";
}

TEST(ConcurrentProgress, NeverFallsWhenAFileFinishesBeforeAnotherReports) {
    Recorder recorder;
    const auto progress = ConcurrentProgress::make({recorder.handler(), 1.0}, 300, 3);
    const auto first = progress->liveBytesCallback(0);
    const auto second = progress->liveBytesCallback(1);
    first(90, 100);
    second(60, 100);      // 150/300
    progress->fileCompleted(1, 100);  // 190/300
    first(10, 100);       // restarted: 110/300, reported as the previous maximum
    progress->fileCompleted(2, -1);   // unknown size: a finished file, no bytes
    ASSERT_EQ(recorder.reports.size(), 5u);
    EXPECT_DOUBLE_EQ(recorder.reports[1].fractionCompleted, 0.5);
    EXPECT_DOUBLE_EQ(recorder.reports[2].fractionCompleted, 190.0 / 300);
    EXPECT_DOUBLE_EQ(recorder.reports[3].fractionCompleted, 190.0 / 300);
    EXPECT_EQ(recorder.reports[3].phase, DownloadPhase::downloading(1, 3));
    EXPECT_EQ(recorder.reports[4].phase, DownloadPhase::downloading(2, 3));
}

TEST(ConcurrentProgress, ConcurrentReportsArriveInOrderAndNeverFall) {
    std::vector<double> values;
    const auto progress = ConcurrentProgress::make(
        {[&](const DownloadProgress& p) { values.push_back(p.fractionCompleted); }, 1.0}, 4 * 10000, 4);
    {
        std::vector<std::jthread> files;
        for (int i = 0; i < 4; ++i) {
            files.emplace_back([&, i] {
                const auto live = progress->liveBytesCallback(i);
                for (int written = 100; written <= 10000; written += 100) live(written, 10000);
                progress->fileCompleted(i, 10000);
            });
        }
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_DOUBLE_EQ(values.back(), 1.0);
}

}  // namespace
}  // namespace kestrune
