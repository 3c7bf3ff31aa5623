#pragma once

#include <httplib.h>

#include <atomic>
#include <thread>

namespace quorvane::app::testing_support {

// Serves a bound httplib server on a thread of its own until destroyed.
// httplib's stop() does nothing before the server has started serving, and
// the thread would then wait on accept for ever: the destructor waits until
// it serves (or gave up) before stopping it.
class ServerThread {
public:
    explicit ServerThread(httplib::Server& server);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

private:
    httplib::Server& server_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace quorvane::app::testing_support
