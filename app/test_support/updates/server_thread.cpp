#include "app/test_support/updates/server_thread.hpp"

#include <chrono>

namespace quorvane::app::testing_support {

ServerThread::ServerThread(httplib::Server& server)
    : server_(server), thread_([this] {
          server_.listen_after_bind();
          ended_ = true;
      }) {}

ServerThread::~ServerThread() {
    while (!server_.is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
}

}  // namespace quorvane::app::testing_support
