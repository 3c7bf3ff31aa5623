#pragma once

#include <QCoreApplication>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/library/tests/temporary_folder.hpp"
#include "app/library_model/library.hpp"
#include "app/storage/recording_meta.hpp"
#include "platform/base/date.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/preferences.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::library::testing_support {

using test_support::qt::ensureApplication;

// Runs the event loop until `done` holds (or fails the test after 20 s of real work).
inline bool runUntil(const std::function<bool()>& done) {
    return test_support::qt::processEventsUntil(done, std::chrono::seconds(20));
}

// The present of the model tests: the clocks they give the library read this.
inline const platform::Date now = *platform::parseIso8601("2026-03-10T12:00:00Z");

inline platform::Date daysAgo(platform::Date now, double days) {
    return now - std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(days * 86400));
}

// A recordings folder in a temporary place, private preferences, and
// documents written the way the capture leaves them.
struct RecordingsFixture {
    RecordingsFixture() {
        ensureApplication();
        // The Trash and the default folders of these tests live in the temporary folder.
        if (const char* old = getenv("XDG_DATA_HOME")) savedDataHome = old;
        setenv("XDG_DATA_HOME", (temporary / "data").c_str(), 1);
        preferences = std::make_shared<platform::Preferences>(temporary / "preferences.json");
    }
    ~RecordingsFixture() {
        if (savedDataHome) {
            setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    std::filesystem::path root() const { return temporary / "Recordings"; }
    storage::RecordingStore store() const { return storage::RecordingStore(root()); }

    static storage::RecordingMeta document(const platform::Uuid& id, platform::Date startedAt,
                                           storage::RecordingMeta::Status status,
                                           std::optional<std::string> group = std::nullopt) {
        storage::RecordingMeta meta;
        meta.id = id;
        meta.title = "Call";
        meta.startedAt = platform::wholeSeconds(startedAt);
        meta.status = status;
        meta.system = {48000, 1, {}, std::nullopt};
        meta.mic = {48000, 1, {}, std::nullopt};
        meta.group = std::move(group);
        return meta;
    }
    std::filesystem::path add(const std::string& name, const storage::RecordingMeta& meta) const {
        const auto folder = root() / name;
        std::filesystem::create_directories(folder);
        meta.write(folder);
        return folder;
    }
    // A folder whose meta.json a newer version wrote.
    std::filesystem::path addNewer(const std::string& name) const {
        const auto folder = root() / name;
        std::filesystem::create_directories(folder);
        platform::writeFileAtomically(folder / "meta.json", R"({"version": 2, "id": "not read"})");
        return folder;
    }

    TemporaryFolder temporary;
    std::shared_ptr<platform::Preferences> preferences;
    std::optional<std::string> savedDataHome;
};

}  // namespace quorvane::library::testing_support
