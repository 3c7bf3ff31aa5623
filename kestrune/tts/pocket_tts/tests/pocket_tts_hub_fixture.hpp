// The fake model hub serving "Ambrevo/pocket-tts-coreml": tiny language packs in the real
// format below "v2.1/<language>", files of any content, and the cache folder the tests use.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/pocket_tts/tests/pocket_tts_error_text.hpp"
#include "kestrune/tts/pocket_tts/tests/tiny_pocket_tts_models.hpp"
#include "test_support/hub/hub_folder.hpp"

namespace kestrune::tts::testing {

inline constexpr const char* pocketRepo = "Ambrevo/pocket-tts-coreml";

class PocketTtsHubFixture : public kestrune::testing::HubFixture {
protected:
    // The base folder handed to the engine; the repository lies in base / "Models" / "pocket-tts".
    std::filesystem::path base() const { return temp.path() / "base"; }
    std::filesystem::path repository() const { return base() / "Models" / "pocket-tts"; }
    std::filesystem::path languageRoot(const std::string& language) const { return repository() / "v2.1" / language; }

    void servePack(const std::string& language, const tiny_pocket_tts::PackOptions& options = {}) {
        const auto folder = temp.path() / ("served-" + language + "-" + std::to_string(served_++));
        tiny_pocket_tts::writePack(folder, options);
        test_support::addFolder(hub, pocketRepo, folder, "v2.1/" + language + "/");
    }
    void serve(const std::string& path, std::string content) { hub.addFile(pocketRepo, path, std::move(content)); }

    bool logged(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::vector<std::string> loggedStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& message : captured.log().messages()) {
            if (message.rfind(prefix, 0) == 0) found.push_back(message);
        }
        return found;
    }
    static std::string failure(const std::function<void()>& action) { return testing::failure(action); }

private:
    int served_ = 0;
};

}  // namespace kestrune::tts::testing
