#include "test_support/pulse/pulse_daemon.hpp"
#include "test_support/process/spawn_child.hpp"
#include "test_support/process/stop_child.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test_support::pulse {
namespace {

// stdoutFd/stderrFd of -1 keep the test's own; stdin is /dev/null.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            int stdoutFd, int stderrFd) {
    return spawnChild(args, {ChildStreams::devNull, stdoutFd, stderrFd}, extraEnv);
}

void stopProcess(pid_t pid) { stopChild(pid, 200, std::chrono::milliseconds(10)); }

bool socketAccepts(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string moduleScript(const DaemonOptions& options) {
    std::ostringstream pa;
    pa << "load-module module-native-protocol-unix auth-anonymous=1\n";
    for (const auto& sink : options.sinks) {
        pa << "load-module module-null-sink sink_name=" << sink.name << " rate=" << sink.rate
           << " channels=" << sink.channels << " sink_properties=device.description=" << sink.name
           << "\n";
    }
    for (const auto& source : options.sources) {
        if (source.kind == SourceSpec::Kind::null) {
            pa << "load-module module-null-source source_name=" << source.name
               << " rate=" << source.rate << " channels=" << source.channels
               << " description=" << source.name << "\n";
        } else {
            pa << "load-module module-null-sink sink_name=" << source.name << "_feed rate="
               << source.rate << " channels=" << source.channels << "\n"
               << "load-module module-remap-source source_name=" << source.name
               << " master=" << source.name << "_feed.monitor rate=" << source.rate
               << " channels=" << source.channels
               << " source_properties=device.description=" << source.name << "\n";
        }
    }
    std::string defaultSink = options.defaultSink;
    if (defaultSink.empty() && !options.sinks.empty()) defaultSink = options.sinks.front().name;
    if (!defaultSink.empty()) pa << "set-default-sink " << defaultSink << "\n";
    std::string defaultSource = options.defaultSource;
    if (defaultSource.empty() && !options.sources.empty())
        defaultSource = options.sources.front().name;
    if (!defaultSource.empty()) pa << "set-default-source " << defaultSource << "\n";
    return pa.str();
}

}  // namespace

Player::Player(Player&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

Player& Player::operator=(Player&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        other.pid_ = -1;
    }
    return *this;
}

Player::~Player() { stop(); }

void Player::stop() {
    stopProcess(pid_);
    pid_ = -1;
}

PulseDaemon::PulseDaemon(DaemonOptions options) {
    char pattern[] = "/tmp/quorvane-pulse-XXXXXX";  // mkdtemp makes it 0700
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    const auto runtime = folder_ / "runtime";
    std::filesystem::create_directories(runtime / "pulse");
    std::filesystem::create_directories(folder_ / "home");
    std::filesystem::create_directories(folder_ / "state");
    {
        std::ofstream script(folder_ / "test.pa");
        script << moduleScript(options);
    }
    const auto socketPath = (runtime / "pulse" / "native").string();
    server_ = "unix:" + socketPath;

    try {
        start();
    } catch (...) {
        std::filesystem::remove_all(folder_);
        throw;
    }

    if (const char* previous = std::getenv("PULSE_SERVER")) {
        hadPreviousServer_ = true;
        previousServer_ = previous;
    }
    setenv("PULSE_SERVER", server_.c_str(), 1);
}

void PulseDaemon::start() {
    const auto runtime = folder_ / "runtime";
    const auto socketPath = (runtime / "pulse" / "native").string();
    const auto logPath = folder_ / "daemon.log";
    int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                  "--realtime=no", "--high-priority=no", "--use-pid-file=no",
                  "--log-target=stderr", "-F", (folder_ / "test.pa").string()},
                 {"XDG_RUNTIME_DIR=" + runtime.string(), "HOME=" + (folder_ / "home").string(),
                  "PULSE_RUNTIME_PATH=" + (runtime / "pulse").string(),
                  "PULSE_STATE_PATH=" + (folder_ / "state").string(),
                  "XDG_CONFIG_HOME=" + (folder_ / "home").string()},
                 logFd, logFd);
    close(logFd);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!socketAccepts(socketPath)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_ ||
            std::chrono::steady_clock::now() > deadline) {
            const auto log = readFile(logPath);
            stopProcess(pid_);
            pid_ = -1;
            throw std::runtime_error("pulseaudio did not start:\n" + log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PulseDaemon::restart() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    std::error_code ignored;
    std::filesystem::remove(folder_ / "runtime" / "pulse" / "native", ignored);
    start();
}

void PulseDaemon::pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void PulseDaemon::resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

PulseDaemon::~PulseDaemon() {
    resume();  // a paused daemon would not take its SIGTERM
    stopProcess(pid_);
    if (hadPreviousServer_)
        setenv("PULSE_SERVER", previousServer_.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Player PulseDaemon::playTone(const std::string& sink, ToneOptions tone) {
    const auto path = folder_ / ("tone-" + std::to_string(++toneCounter_) + ".raw");
    {
        const auto frames = static_cast<long>(tone.seconds * tone.rate);
        std::vector<float> samples(static_cast<size_t>(frames) * tone.channels);
        for (long i = 0; i < frames; ++i) {
            const float value = static_cast<float>(
                tone.amplitude * std::sin(2 * M_PI * tone.frequency * i / tone.rate));
            for (int c = 0; c < tone.channels; ++c) samples[i * tone.channels + c] = value;
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    return Player(spawn({"pacat", "--playback", "--raw", "--format=float32le",
                         "--rate=" + std::to_string(tone.rate),
                         "--channels=" + std::to_string(tone.channels), "--device=" + sink,
                         path.string()},
                        {}, -1, -1));
}

Player PulseDaemon::playZeros(const std::string& sink, int rate, int channels) {
    return Player(spawn({"pacat", "--playback", "--raw", "--format=float32le",
                         "--rate=" + std::to_string(rate),
                         "--channels=" + std::to_string(channels), "--device=" + sink,
                         "/dev/zero"},
                        {}, -1, -1));
}

Player PulseDaemon::playIntoSource(const std::string& source, ToneOptions tone) {
    return playTone(source + "_feed", tone);
}

std::string PulseDaemon::pactlOutput(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto output = runChild(argv);
    if (!output.succeeded) {
        std::string command = "pactl";
        for (const auto& a : args) command += " " + a;
        throw std::runtime_error(command + " failed");
    }
    return std::move(output.text);
}

int PulseDaemon::clientRecordStreams() {
    std::istringstream lines(pactlOutput({"list", "short", "source-outputs"}));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // index, source, client ("-" for a module's own stream), driver, format
        std::istringstream columns(line);
        std::string index, source, client;
        std::getline(columns, index, '\t');
        std::getline(columns, source, '\t');
        std::getline(columns, client, '\t');
        if (client != "-") ++count;
    }
    return count;
}

void PulseDaemon::pactl(const std::vector<std::string>& args) { pactlOutput(args); }

}  // namespace test_support::pulse
