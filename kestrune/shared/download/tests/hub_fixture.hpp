// A fake hub on 127.0.0.1 that the registry points at, a scratch models root, a recorded log
// and retry waits that are recorded instead of slept.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "kestrune/shared/download/file_downloader.hpp"
#include "kestrune/shared/download/hub_client.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace kestrune::testing {

class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HUB_TOKEN", "MODEL_HUB_TOKEN", "MODELHUB_API_TOKEN", "MODEL_REGISTRY_URL"}) {
            unsetenv(name);
        }
        setenv("REGISTRY_URL", hub.endpoint().c_str(), 1);
        previousSleep = FileDownloader::setRetrySleep([this](std::chrono::nanoseconds wait) {
            std::lock_guard guard(waitLock);
            waits.push_back(std::chrono::duration<double>(wait).count());
        });
        HubClient::setOfflineMode(false);
    }
    void TearDown() override {
        unsetenv("REGISTRY_URL");
        unsetenv("HUB_TOKEN");
        FileDownloader::setRetrySleep(previousSleep);
        HubClient::setOfflineMode(false);
    }

    std::vector<double> recordedWaits() {
        std::lock_guard guard(waitLock);
        return waits;
    }
    // Requests whose target contains `part`.
    std::vector<test_support::FakeModelHub::RecordedRequest> requestsFor(const std::string& part) const {
        std::vector<test_support::FakeModelHub::RecordedRequest> found;
        for (const auto& request : hub.requests()) {
            if (request.target.find(part) != std::string::npos) found.push_back(request);
        }
        return found;
    }

    static test_support::FakeModelHub::ScriptedAnswer answer(
        int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
        test_support::FakeModelHub::ScriptedAnswer scripted;
        scripted.status = status;
        scripted.body = std::move(body);
        scripted.headers = std::move(headers);
        return scripted;
    }
    void pageSize(std::size_t size) {
        test_support::FakeModelHub::TreeOptions options;
        options.pageSize = size;
        options.resumableFiles = true;
        hub.setTreeOptions(options);
    }

    test_support::FakeModelHub hub;
    platform::TemporaryFolder temp{"kestrune-download-"};
    CapturedLog captured;
    std::mutex waitLock;
    std::vector<double> waits;
    RetryPolicy::Sleep previousSleep;
};

}  // namespace kestrune::testing
