#include "app/capture/core_audio_error.hpp"
#include "app/capture/pulse_connection.hpp"
#include "app/capture/tests/eventually.hpp"
#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/pulse/silent_sound_server.hpp"

#include <gtest/gtest.h>
#include <functional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <thread>

namespace quorvane::capture {
namespace {

using test_support::pulse::PulseDaemon;

TEST(PulseConnection, ReadsTheDefaultDevicesAndTheirFormats) {
    PulseDaemon pulse({{{"qv_out", 48000, 2}}, {{"qv_mic", 44100, 2, test_support::pulse::SourceSpec::Kind::fed}}});
    PulseConnection connection;
    connection.connect();
    const auto server = connection.serverInfo();
    EXPECT_EQ(server.defaultSinkName, "qv_out");
    EXPECT_EQ(server.defaultSourceName, "qv_mic");
    const auto sink = connection.sinkInfo("qv_out");
    EXPECT_EQ(sink.rate, 48000u);
    EXPECT_EQ(sink.monitorSourceName, "qv_out.monitor");
    EXPECT_FALSE(connection.sourceInfo("qv_mic").isMonitor);
    EXPECT_TRUE(connection.sourceInfo("qv_out.monitor").isMonitor);
    try {
        connection.sinkInfo("no_such_sink");
        FAIL() << "found a sink that does not exist";
    } catch (const CoreAudioError& error) {
        EXPECT_EQ(error.call(), "pa_context_get_sink_info_by_name");
    }
}

// A server that lets the client connect but never answers is given up on at the time-out; with
// a time-out, a real server is reached as without one.
TEST(PulseConnection, AServerThatNeverAnswersIsGivenUpOnAtTheTimeOut) {
    {
        test_support::pulse::SilentSoundServer silent;
        PulseConnection connection;
        try {
            connection.connect(std::chrono::milliseconds(200));
            FAIL() << "connected to a server that never answers";
        } catch (const CoreAudioError& error) {
            EXPECT_EQ(error.call(), "pa_context_connect");
            EXPECT_EQ(error.status(), PA_ERR_TIMEOUT);
        }
        EXPECT_EQ(silent.accepted(), 1);
        EXPECT_FALSE(connection.isConnected());
    }
    PulseDaemon pulse;
    PulseConnection connection;
    connection.connect(std::chrono::seconds(20));
    EXPECT_EQ(connection.serverInfo().defaultSinkName, "qv_out");
}

// A server that let the client in and then stops answering: each query gives up at the reply
// time-out, and the connection answers again once the server does.
TEST(PulseConnection, AQueryTheServerLeavesUnansweredGivesUpAtTheReplyTimeOut) {
    PulseDaemon pulse;
    PulseConnection connection;
    connection.connect();
    connection.setReplyTimeout(std::chrono::milliseconds(200));
    pulse.pause();
    const std::vector<std::pair<const char*, std::function<void()>>> queries = {
        {"pa_context_get_source_info_list", [&] { connection.sources(); }},
        {"pa_context_get_server_info", [&] { connection.serverInfo(); }},
        {"pa_context_set_source_mute_by_name", [&] { connection.setSourceMute("qv_out.monitor", true); }},
    };
    for (const auto& [call, query] : queries) {
        try {
            query();
            ADD_FAILURE() << call << " was answered by a stopped server";
        } catch (const CoreAudioError& error) {
            EXPECT_EQ(error.call(), call);
            EXPECT_EQ(error.status(), PA_ERR_TIMEOUT) << call;
        }
    }
    pulse.resume();
    EXPECT_EQ(connection.serverInfo().defaultSinkName, "qv_out");
}

TEST(OtherProcessIsRunningOutput, CountsOnlyOtherProgramsThatPlay) {
    PulseDaemon pulse;
    PulseConnection connection;
    EXPECT_FALSE(otherProcessIsRunningOutput(connection)) << "an unconnected client knows of nobody";
    connection.connect();
    EXPECT_FALSE(otherProcessIsRunningOutput(connection));

    {
        auto other = pulse.playZeros("qv_out");
        EXPECT_TRUE(eventually([&] { return otherProcessIsRunningOutput(connection); }));
    }
    EXPECT_TRUE(eventually([&] { return !otherProcessIsRunningOutput(connection); }));

    // Our own playback does not count.
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 1};
    int error = 0;
    pa_simple* own = pa_simple_new(nullptr, "Quorvane", PA_STREAM_PLAYBACK, nullptr, "self", &spec, nullptr,
                                   nullptr, &error);
    ASSERT_NE(own, nullptr) << error;
    std::vector<float> zeros(48000 / 4);
    ASSERT_EQ(pa_simple_write(own, zeros.data(), zeros.size() * sizeof(float), &error), 0);
    ASSERT_TRUE(eventually([&] { return connection.sinkInputs().size() == 1; }));
    EXPECT_FALSE(connection.sinkInputs()[0].corked);
    EXPECT_FALSE(otherProcessIsRunningOutput(connection));
    pa_simple_free(own);
}

}  // namespace
}  // namespace quorvane::capture
