// The offline diarizer's signpost intervals: which stage marks which interval, that every
// interval is closed, and the whole sequence of one diarization run on the voice test models.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kestrune/diarizer/offline/clustering/ahc_clustering.hpp"
#include "kestrune/diarizer/offline/clustering/kmeans_clustering.hpp"
#include "kestrune/diarizer/offline/clustering/vbx_clustering.hpp"
#include "kestrune/diarizer/offline/offline_diarizer_manager.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/signposts/recording_signpost_sink.hpp"

namespace kestrune::diarizer {
namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<double>>;

class DiarizationSignposts : public ::testing::Test {
protected:
    void SetUp() override { previous = platform::Signposter::installSink(sink); }
    void TearDown() override { platform::Signposter::installSink(previous); }

    // Every event under the diarizer's subsystem and category, every interval ended once.
    void expectClosedDiarizationIntervals(const std::string& context) {
        std::map<std::uint64_t, std::string> open;
        for (const auto& event : sink->events) {
            EXPECT_EQ(event.subsystem, "com.kestrune.diarization") << context;
            EXPECT_EQ(event.category, "PointsOfInterest") << context;
            EXPECT_EQ(event.message, "") << context << ": " << event.name;
            if (event.type == platform::SignpostEvent::Type::intervalBegin) {
                EXPECT_TRUE(open.emplace(event.id, event.name).second) << context << ": id used twice";
            } else {
                const auto found = open.find(event.id);
                ASSERT_NE(found, open.end()) << context << ": " << event.name << " ended without a begin";
                EXPECT_EQ(found->second, event.name) << context;
                open.erase(found);
            }
        }
        EXPECT_TRUE(open.empty()) << context << ": " << open.size() << " intervals left open";
    }

    static Names intervals(const std::string& name, int times) {
        Names names;
        for (int i = 0; i < times; ++i) {
            names.push_back("begin " + name);
            names.push_back("end " + name);
        }
        return names;
    }

    std::shared_ptr<test_support::RecordingSignpostSink> sink = std::make_shared<test_support::RecordingSignpostSink>();
    std::shared_ptr<platform::SignpostSink> previous;
};

TEST_F(DiarizationSignposts, EachClusteringStageMarksItsCallsThatDoWork) {
    const Rows three = {{1, 0, 0}, {0.9, 0.1, 0}, {0, 1, 0}};
    const VBxClustering vbx(OfflineDiarizerConfig::defaultConfig(), PLDATransform(nullptr, std::vector<double>(3, 1.0)));
    const std::string ahc = "Agglomerative Hierarchical Clustering", vb = "VBx Clustering Algorithm",
                      kmeans = "KMeans Clustering";
    const struct {
        const char* call;
        std::function<void()> run;
        Names expected;
    } cases[] = {
        {"AHC of one embedding", [] { AHCClustering().cluster({{1, 0}}, 0.6); }, {}},
        {"AHC of three", [&] { AHCClustering().cluster(three, 0.6); }, intervals(ahc, 1)},
        {"AHC whose linkage fails", [] { AHCClustering().cluster({{1, 0}, {std::nan(""), 1}}, 0.6); },
         intervals(ahc, 1)},
        {"VBx of nothing", [&] { vbx.refine({}, {}); }, {}},
        {"VBx of three", [&] { vbx.refine(three, {0, 0, 1}); }, intervals(vb, 1)},
        {"k-means of nothing", [] { KMeansClustering::clusterWithCentroids({}, 2, 100, 0); }, intervals(kmeans, 1)},
        {"k-means of three", [&] { KMeansClustering::clusterWithCentroids(three, 2, 100, 0); }, intervals(kmeans, 1)},
        {"k-means of ten runs", [&] { KMeansClustering::clusterWithCentroidsNInit(three, 2, 100, 10, 0); },
         intervals(kmeans, 10)},
    };
    for (const auto& c : cases) {
        sink->events.clear();
        c.run();
        EXPECT_EQ(sink->intervalNames(), c.expected) << c.call;
        expectClosedDiarizationIntervals(c.call);
    }
}

TEST_F(DiarizationSignposts, ADiarizationRunMarksEveryBatchAndEveryClusteringStep) {
    const platform::TemporaryFolder scratch("kestrune-signposts-");
    OfflineDiarizerConfig config;
    config.clustering.numSpeakers = 2;  // three voices: VBx finds one too many, k-means regroups
    OfflineDiarizerManager manager(config);
    manager.initialize(testing::voiceDiarizerModels(scratch.path()));
    // 70 s are 35 windows: a batch of 32 and a batch of 3.
    const auto result = manager.process(testing::voiceScript(70, {{0, 0, 20}, {1, 20, 40}, {2, 40, 60}, {0, 60, 70}}));
    EXPECT_EQ(result.speakerDatabase->size(), 2u);

    Names expected = intervals("Segmentation Model Prediction", 2);
    for (const auto& stage : {intervals("Agglomerative Hierarchical Clustering", 1), intervals("VBx Clustering Algorithm", 1),
                              intervals("KMeans Clustering", 10)})
        expected.insert(expected.end(), stage.begin(), stage.end());
    EXPECT_EQ(sink->intervalNames(), expected);
    expectClosedDiarizationIntervals("run");

    // Without a sink nothing is recorded, and the run is the same.
    platform::Signposter::installSink(nullptr);
    sink->events.clear();
    const auto quiet = manager.process(testing::voiceScript(70, {{0, 0, 20}, {1, 20, 40}, {2, 40, 60}, {0, 60, 70}}));
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(quiet.segments.size(), result.segments.size());
}

}  // namespace
}  // namespace kestrune::diarizer
