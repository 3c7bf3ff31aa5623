// Titles, groups, the Trash and the recordings folder.
#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "app/library/library_log.hpp"
#include "app/library_model/library.hpp"
#include "app/library_model/recording_document.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/text_compare.hpp"
#include "platform/base/trash.hpp"
#include "platform/base/xdg_folders.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::library {

namespace {

namespace fs = std::filesystem;
using diagnostics::publicValue;
using storage::RecordingMeta;
using storage::RecordingStore;

bool sameGroup(const std::optional<std::string>& group, std::string_view name) {
    return group && platform::caseInsensitiveEquals(*group, name);
}

}  // namespace

std::optional<std::string> Library::rename(const Entry& entry, std::string_view title) {
    const std::string trimmed(platform::unicode::trimmingWhiteSpace(title));
    if (trimmed.empty()) return std::nullopt;
    auto [meta, newer, failure] = readRecordingDocument(entry.folder);
    if (failure) {
        libraryLog().error({"rename failed: ", publicValue(*failure)});
        reload();
        return failure;
    }
    if (!meta || meta->title == trimmed) return std::nullopt;
    meta->title = trimmed;
    try {
        meta->write(entry.folder);
        emit recordingRenamed(meta->id, meta->title);
    } catch (const std::exception& error) {
        libraryLog().error({"rename failed: ", publicValue(error)});
        failure = error.what();
    }
    reload();
    return failure;
}

std::optional<std::string> Library::existingGroup(std::string_view name) const {
    for (const auto& group : groups_) {
        if (platform::caseInsensitiveEquals(group, name)) return group;
    }
    return std::nullopt;
}

Library::GroupChange Library::createGroup(std::string_view name) {
    const std::string trimmed(platform::unicode::trimmingWhiteSpace(name));
    if (trimmed.empty()) return {};
    if (auto existing = existingGroup(trimmed)) return {existing, std::nullopt};
    auto groups = groups_;
    groups.push_back(trimmed);
    if (auto failure = saveGroups(groups)) return {std::nullopt, failure};
    return {trimmed, std::nullopt};
}

Library::GroupChange Library::renameGroup(std::string_view old, std::string_view name) {
    const std::string trimmed(platform::unicode::trimmingWhiteSpace(name));
    if (trimmed.empty()) return {};
    std::string target = trimmed;
    bool merges = false;
    if (auto existing = existingGroup(trimmed); existing && !platform::caseInsensitiveEquals(*existing, old)) {
        target = *existing;
        merges = true;
    }
    std::vector<Entry> members;
    for (const auto& entry : entries_) {
        if (sameGroup(entry.meta.group, old)) members.push_back(entry);
    }
    auto failure = updateMeta(members, [&](RecordingMeta& meta) { meta.group = target; });

    std::vector<std::string> groups;
    for (const auto& group : groups_) {
        if (group != old) {
            groups.push_back(group);
        } else if (!merges) {
            groups.push_back(target);
        }
    }
    auto saved = saveGroups(groups);
    return {target, failure ? failure : saved};
}

std::optional<std::string> Library::deleteGroup(std::string_view name) {
    std::vector<Entry> members;
    for (const auto& entry : entries_) {
        if (sameGroup(entry.meta.group, name)) members.push_back(entry);
    }
    auto failure = updateMeta(members, [](RecordingMeta& meta) { meta.group.reset(); });
    auto groups = groups_;
    std::erase(groups, std::string(name));
    auto saved = saveGroups(groups);
    return failure ? failure : saved;
}

std::optional<std::string> Library::setGroup(const std::optional<std::string>& group,
                                             const std::set<platform::Uuid>& ids) {
    std::optional<std::string> target;
    if (group) target = existingGroup(*group).value_or(*group);
    std::vector<Entry> selected;
    for (const auto& entry : entries_) {
        // A running capture rewrites its own meta.json: it is never regrouped.
        if (ids.contains(entry.meta.id) && entry.meta.status != RecordingMeta::Status::recording) {
            selected.push_back(entry);
        }
    }
    auto failure = updateMeta(selected, [&](RecordingMeta& meta) { meta.group = target; });
    if (target && !existingGroup(*target)) {
        auto groups = groups_;
        groups.push_back(*target);
        auto saved = saveGroups(groups);
        return failure ? failure : saved;
    }
    reload();
    return failure;
}

std::optional<std::string> Library::updateMeta(const std::vector<Entry>& entries,
                                               const std::function<void(RecordingMeta&)>& change) const {
    std::optional<std::string> failure;
    for (const auto& entry : entries) {
        auto [meta, newer, unreadable] = readRecordingDocument(entry.folder);
        if (unreadable) {
            libraryLog().error({"couldn't read meta.json for ", publicValue(entry.folder.filename().string()), ": ",
                                publicValue(*unreadable)});
            if (!failure) failure = unreadable;
            continue;
        }
        if (!meta) continue;
        change(*meta);
        try {
            meta->write(entry.folder);
        } catch (const std::exception& error) {
            libraryLog().error({"couldn't write meta.json for ", publicValue(entry.folder.filename().string()), ": ",
                                publicValue(error)});
            if (!failure) failure = error.what();
        }
    }
    return failure;
}

std::optional<std::string> Library::saveGroups(const std::vector<std::string>& groups) {
    std::optional<std::string> failure;
    try {
        store_.writeGroups(groups);
    } catch (const std::exception& error) {
        libraryLog().error({"couldn't write groups.json: ", publicValue(error)});
        failure = error.what();
    }
    reload();
    return failure;
}

void Library::moveToTrash(const std::set<platform::Uuid>& ids) {
    std::vector<const Entry*> going;
    std::set<platform::Uuid> goingIDs;
    for (const auto& entry : entries_) {
        if (!ids.contains(entry.meta.id) || entry.meta.status == RecordingMeta::Status::recording ||
            processing_.contains(entry.meta.id)) {
            continue;
        }
        going.push_back(&entry);
        goingIDs.insert(entry.meta.id);
    }
    if (!goingIDs.empty()) emit trashing(goingIDs);
    std::exception_ptr first;
    for (const auto* entry : going) {
        try {
            platform::moveToTrash(entry->folder);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    reload();
    if (first) std::rethrow_exception(first);
}

bool Library::showInFinder(const Entry& entry, diagnostics::OpenFailed failed) {
    const fs::path mix = entry.folder / "mix.m4a";
    std::error_code ignored;
    return reveal_(fs::exists(mix, ignored) ? mix : entry.folder, std::move(failed));
}

void Library::setRecordingsFolder(const std::optional<fs::path>& folder) {
    if (folder) {
        preferences_->set(RecordingStore::recordingsFolderKey, folder->string());
    } else {
        preferences_->remove(RecordingStore::recordingsFolderKey);
    }
    useStore(RecordingStore::configured(*preferences_));
}

void Library::adoptStoredFolder() {
    auto stored = RecordingStore::configured(*preferences_);
    if (stored.recordingsURL() == store_.recordingsURL()) return;
    useStore(std::move(stored));
}

void Library::useStore(storage::RecordingStore store) {
    store_ = std::move(store);
    emit storeChanged();
    libraryLog().notice({"recordings folder: ", publicValue(platform::xdg::abbreviatingHome(store_.recordingsURL()))});
    reload();
}

}  // namespace quorvane::library
