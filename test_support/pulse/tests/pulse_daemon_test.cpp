#include "test_support/pulse/pulse_daemon.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace test_support::pulse {
namespace {

TEST(PulseDaemon, ServesTheRequestedDevicesAndStopsWithTheObject) {
    std::string server;
    std::filesystem::path folder;
    {
        PulseDaemon pulse({{{"qv_out", 48000, 2}, {"qv_alt", 44100, 1}},
                           {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}, {"qv_quiet", 16000, 1}}});
        server = pulse.server();
        folder = pulse.folder();
        EXPECT_EQ(std::getenv("PULSE_SERVER"), server);

        const auto info = pulse.pactlOutput({"info"});
        EXPECT_NE(info.find("Default Sink: qv_out"), std::string::npos) << info;
        EXPECT_NE(info.find("Default Source: qv_mic"), std::string::npos) << info;

        const auto sources = pulse.pactlOutput({"list", "short", "sources"});
        EXPECT_NE(sources.find("qv_mic\tmodule-remap-source.c\ts16le 2ch 44100Hz"),
                  std::string::npos) << sources;
        EXPECT_NE(sources.find("qv_quiet\t"), std::string::npos) << sources;

        pulse.pactl({"set-default-sink", "qv_alt"});
        EXPECT_NE(pulse.pactlOutput({"info"}).find("Default Sink: qv_alt"), std::string::npos);

        pulse.pactl({"set-source-mute", "qv_quiet", "1"});
        EXPECT_EQ(pulse.pactlOutput({"get-source-mute", "qv_quiet"}), "Mute: yes\n");
        EXPECT_THROW(pulse.pactl({"set-default-sink", "no_such_sink"}), std::runtime_error);
    }
    EXPECT_EQ(std::getenv("PULSE_SERVER"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PulseDaemon, PlayersShowUpAsSinkInputsUntilStopped) {
    PulseDaemon pulse;
    {
        auto player = pulse.playZeros("qv_out");
        std::string inputs;
        for (int i = 0; i < 200 && inputs.empty(); ++i) {
            inputs = pulse.pactlOutput({"list", "short", "sink-inputs"});
        }
        EXPECT_FALSE(inputs.empty());
    }
    std::string inputs = "x";
    for (int i = 0; i < 200 && !inputs.empty(); ++i) {
        inputs = pulse.pactlOutput({"list", "short", "sink-inputs"});
    }
    EXPECT_TRUE(inputs.empty()) << inputs;
}

// A restart is a new server on the same socket: state set on the old one (a changed default)
// is gone, the devices asked for are back, and the players of the old one were dropped.
TEST(PulseDaemon, ARestartServesTheSameDevicesAfreshOnTheSameSocket) {
    PulseDaemon pulse({{{"qv_out", 48000, 2}, {"qv_alt", 44100, 1}}, {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}}});
    const std::string server = pulse.server();
    pulse.pactl({"set-default-sink", "qv_alt"});
    auto player = pulse.playZeros("qv_out");
    std::string inputs;
    for (int i = 0; i < 200 && inputs.empty(); ++i) inputs = pulse.pactlOutput({"list", "short", "sink-inputs"});
    ASSERT_FALSE(inputs.empty());

    pulse.restart();
    EXPECT_EQ(pulse.server(), server);
    EXPECT_EQ(std::getenv("PULSE_SERVER"), server);
    const auto info = pulse.pactlOutput({"info"});
    EXPECT_NE(info.find("Default Sink: qv_out"), std::string::npos) << info;
    EXPECT_NE(pulse.pactlOutput({"list", "short", "sources"}).find("qv_mic\t"), std::string::npos);
    EXPECT_EQ(pulse.pactlOutput({"list", "short", "sink-inputs"}), "");
}

}  // namespace
}  // namespace test_support::pulse
