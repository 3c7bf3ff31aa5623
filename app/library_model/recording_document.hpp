// A recording's meta.json as the library's edits and processing read it.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/storage/recording_store.hpp"

namespace quorvane::library {

// The document when it can be read and is not of a newer version. A newer version's
// document is never rewritten (`newer`); one that cannot be read says why (`failure`: a
// folder moved or renamed in the file manager since the list was read, a broken file).
struct RecordingDocument {
    std::optional<storage::RecordingMeta> meta;
    bool newer = false;
    std::optional<std::string> failure;
};

inline RecordingDocument readRecordingDocument(const std::filesystem::path& folder) {
    try {
        return {storage::RecordingStore::readMeta(folder), false, std::nullopt};
    } catch (const storage::RecordingStore::NewerFormat&) {
        return {std::nullopt, true, std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, false, error.what()};
    }
}

}  // namespace quorvane::library
