#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/diagnostics/file_browser.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::diagnostics {
namespace {

namespace fs = std::filesystem;

// Runs in the death-test child: points PATH at a stand-in xdg-open that
// reports its arguments through a FIFO, and D-Bus at a bus that is not there.
int revealWithoutAFileManager() {
    const fs::path bin = platform::TemporaryFolder("qvn-open-").path();
    platform::createPrivateDirectories(bin);
    const fs::path fifo = bin / "arguments";
    ::mkfifo(fifo.c_str(), 0600);
    platform::writeFileAtomically(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + fifo.string() + "'\n", 0700);
    ::setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (bin / "no-bus").string()).c_str(), 1);

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (!showInFileBrowser("/home/someone/logs/Reports/Quorvane-Report-2026-12-15T06-55-03Z.zip")) return 2;
    std::string arguments;
    pollfd wait{};
    wait.fd = reader;
    wait.events = POLLIN;
    for (int round = 0; round < 100; ++round) {
        if (::poll(&wait, 1, 20'000) <= 0) break;  // nothing came for 20 s
        char buffer[512];
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count > 0) {
            arguments.append(buffer, static_cast<std::size_t>(count));
        } else if (wait.revents & POLLHUP) {
            break;  // the stand-in has finished
        }
    }
    fs::remove_all(bin);
    return arguments == "/home/someone/logs/Reports|" ? 0 : 1;
}

TEST(FileBrowserDeathTest, WithoutAFileManagerTheFolderIsOpened) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(revealWithoutAFileManager()), testing::ExitedWithCode(0), "");
}

// In the death-test child: no file manager, and no xdg-open on PATH.
int openWithNothingToOpenWith() {
    const platform::TemporaryFolder empty("qvn-no-open-");
    ::setenv("PATH", empty.path().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (empty.path() / "no-bus").string()).c_str(), 1);
    const bool shown = showInFileBrowser("/home/someone/Recordings/2026-12-15T06-55-03Z/mix.m4a");
    const bool opened = openWithDesktop("https://quorvane.app/terms/");
    return shown || opened ? 1 : 0;
}

TEST(FileBrowserDeathTest, WithNothingToOpenWithNothingClaimsToHaveOpened) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(openWithNothingToOpenWith()), testing::ExitedWithCode(0), "");
}

TEST(FileBrowser, AFailedOpenerIsToldByItsLastErrorLineOrElseByItsExitStatus) {
    const struct {
        int exitCode;
        const char* errors;
        const char* text;
    } cases[] = {
        {4, "xdg-open: no method available for opening '/r/a'\n",
         "xdg-open couldn't open /r/a: xdg-open: no method available for opening '/r/a'."},
        {2, "", "xdg-open couldn't open /r/a: the file doesn't exist."},
        {3, "  \n", "xdg-open couldn't open /r/a: a program it needs is not installed."},
        {4, "", "xdg-open couldn't open /r/a: no program could open it."},
        {1, "first\nGDBus.Error: no such interface.\n\n", "xdg-open couldn't open /r/a: GDBus.Error: no such interface."},
        {127, "", "xdg-open couldn't open /r/a: it failed with exit status 127."},
        {-1, "", "xdg-open couldn't open /r/a: it crashed."},
    };
    for (const auto& c : cases) EXPECT_EQ(openerFailureText("/r/a", c.exitCode, c.errors), c.text) << c.errors;
}

}  // namespace
}  // namespace quorvane::diagnostics
