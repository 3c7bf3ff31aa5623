#pragma once

// A private PulseAudio daemon for tests that need a real sound server.
//
// The daemon runs in its own runtime folder with only the modules the test asks
// for (null sinks, null sources, sources fed through a hidden sink), loads no
// configuration of the user, accepts clients on a private socket only and is
// killed when the object goes away, also when the test fails or the test
// process dies. The constructor points PULSE_SERVER of this process at it, so
// libpulse clients and the pactl/pacat children reach it without arguments.
//
// Example:
//   using namespace test_support::pulse;
//   PulseDaemon pulse({{{"qv_out", 48000, 2}, {"qv_alt", 44100, 2}},
//                      {{"qv_mic", 44100, 2, SourceSpec::Kind::fed}, {"qv_spare"}}});
//   auto tone = pulse.playTone("qv_out", ToneOptions(440, 5));  // 440 Hz for 5 s
//   pulse.pactl({"set-default-sink", "qv_alt"});
//   auto voice = pulse.playIntoSource("qv_mic", ToneOptions(300, 5, 44100, 2));
//   bool muted = pulse.pactlOutput({"get-source-mute", "qv_mic"}) == "Mute: yes\n";

#include <filesystem>
#include <utility>
#include <string>
#include <sys/types.h>
#include <vector>

namespace test_support::pulse {

struct SinkSpec {
    SinkSpec(std::string name, int rate = 48000, int channels = 2)
        : name(std::move(name)), rate(rate), channels(channels) {}
    std::string name;
    int rate = 48000;
    int channels = 2;
};

struct SourceSpec {
    // null: a source that delivers silence. fed: a real (not monitor) source whose
    // audio is whatever is played into its hidden sink "<name>_feed"; it delivers
    // audio only while something plays into it, so a recorder of an idle fed source
    // sees a stall.
    enum class Kind { null, fed };
    SourceSpec(std::string name, int rate = 44100, int channels = 2, Kind kind = Kind::null)
        : name(std::move(name)), rate(rate), channels(channels), kind(kind) {}
    std::string name;
    int rate = 44100;
    int channels = 2;
    Kind kind = Kind::null;
};

struct DaemonOptions {
    DaemonOptions(std::vector<SinkSpec> sinks = {SinkSpec{"qv_out"}}, std::vector<SourceSpec> sources = {})
        : sinks(std::move(sinks)), sources(std::move(sources)) {}
    std::vector<SinkSpec> sinks;
    std::vector<SourceSpec> sources;
    std::string defaultSink;    // empty: the first sink
    std::string defaultSource;  // empty: the first source, if any
};

struct ToneOptions {
    ToneOptions(double frequency = 440, double seconds = 10, int rate = 48000, int channels = 1,
                double amplitude = 0.5)
        : frequency(frequency), amplitude(amplitude), seconds(seconds), rate(rate), channels(channels) {}
    double frequency = 440;  // Hz; 0 plays zeros
    double amplitude = 0.5;  // full scale 1.0
    double seconds = 10;     // length of the played sound
    int rate = 48000;
    int channels = 1;
};

// A pacat process playing into the daemon; stopped on destruction.
class Player {
public:
    Player() = default;
    explicit Player(pid_t pid) : pid_(pid) {}
    Player(Player&& other) noexcept;
    Player& operator=(Player&& other) noexcept;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player();

    pid_t pid() const { return pid_; }
    void stop();

private:
    pid_t pid_ = -1;
};

class PulseDaemon {
public:
    // Starts the daemon and waits until it accepts clients; throws std::runtime_error
    // with the daemon's log when it does not come up.
    explicit PulseDaemon(DaemonOptions options = {});
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    // "unix:<socket>", the value put into PULSE_SERVER.
    const std::string& server() const { return server_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Plays a sine (or zeros) into a sink from a separate process.
    Player playTone(const std::string& sink, ToneOptions tone = {});
    // Plays zeros into a sink until stopped.
    Player playZeros(const std::string& sink, int rate = 48000, int channels = 1);
    // Plays a sine into a fed source (through its hidden sink).
    Player playIntoSource(const std::string& source, ToneOptions tone = {});

    // Runs pactl with these arguments; throws std::runtime_error when it fails.
    void pactl(const std::vector<std::string>& args);
    std::string pactlOutput(const std::vector<std::string>& args);

    // Stops the daemon where it stands (SIGSTOP): clients stay connected and get no
    // answer, as from a server that hangs, until resume() (or the destructor).
    void pause();
    void resume();
    // Kills the daemon (SIGKILL, as a crash) and starts a new one with the same devices on
    // the same socket, as a restarted sound server: clients lose their streams and players.
    void restart();

    // Record streams that clients hold open (those of the daemon's own modules, such
    // as the fed sources, are left out): 0 once a capture has let go of every device.
    int clientRecordStreams();

private:
    void start();

    std::filesystem::path folder_;
    std::string server_;
    std::string previousServer_;
    bool hadPreviousServer_ = false;
    pid_t pid_ = -1;
    int toneCounter_ = 0;
};

}  // namespace test_support::pulse
