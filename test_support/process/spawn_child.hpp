// Starts a program a test needs (a daemon, a player, a command whose output it reads) as a
// child that dies with the test process (PR_SET_PDEATHSIG), so nothing outlives a crashed test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// Where each standard stream of the child goes: the test's own, /dev/null, or a descriptor.
struct ChildStreams {
    static constexpr int inherited = -1;
    static constexpr int devNull = -2;
    int in = inherited;
    int out = inherited;
    int err = inherited;
};

// `extraEnv` ("NAME=value") is added to the test's own environment.
inline pid_t spawnChild(const std::vector<std::string>& args, ChildStreams streams = {},
                        const std::vector<std::string>& extraEnv = {}) {
    // Everything the child needs is built before fork: after it, only async-signal-safe calls.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);  // the test died before the line above took effect
        const int null = open("/dev/null", O_RDWR);
        const int wanted[3] = {streams.in, streams.out, streams.err};
        for (int fd = 0; fd < 3; ++fd) {
            if (wanted[fd] == ChildStreams::devNull) dup2(null, fd);
            else if (wanted[fd] >= 0) dup2(wanted[fd], fd);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// What a command printed on its standard output, run to its end (its errors keep the
// test's stream unless `err` says otherwise).
struct ChildOutput {
    std::string text;
    bool succeeded = false;  // exited with status 0
};

inline ChildOutput runChild(const std::vector<std::string>& args, int err = ChildStreams::inherited) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = spawnChild(args, {ChildStreams::inherited, fds[1], err});
    close(fds[1]);
    ChildOutput output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) output.text.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    output.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

}  // namespace test_support
