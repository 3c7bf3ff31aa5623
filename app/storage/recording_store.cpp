#include "app/storage/recording_store.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include "app/storage/document_fields.hpp"
#include "app/storage/surviving_members.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/text_compare.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::storage {

namespace fs = std::filesystem;

RecordingStore::NewerFormat::NewerFormat(std::int64_t version)
    : std::runtime_error("meta.json version " + std::to_string(version) + " is newer than this app reads."),
      version_(version) {}

fs::path RecordingStore::defaultRoot() { return platform::xdg::applicationSupportFolder(); }

RecordingStore RecordingStore::configured(const platform::Preferences& defaults) {
    // An empty or relative path would depend on the working folder: use the default instead.
    if (const auto folder = defaults.string(recordingsFolderKey); folder && fs::path(*folder).is_absolute()) {
        return RecordingStore(*folder);
    }
    return RecordingStore(defaultRoot() / "Recordings");
}

fs::path RecordingStore::createSessionFolder(platform::Date startedAt) const {
    platform::createPrivateDirectories(recordingsURL_);
    std::string base = platform::formatIso8601(startedAt);
    std::replace(base.begin(), base.end(), ':', '-');
    fs::path candidate = recordingsURL_ / base;
    std::error_code error;
    for (int counter = 2; fs::exists(fs::symlink_status(candidate, error)); ++counter) {
        candidate = recordingsURL_ / (base + "-" + std::to_string(counter));
    }
    // Fails rather than reuses a folder that appeared since the test above.
    platform::createPrivateDirectory(candidate);
    return candidate;
}

namespace {

bool holdsAudio(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return false;
        const auto extension = it->path().extension();
        if ((extension == ".caf" || extension == ".m4a") && it->is_regular_file(error)) return true;
    }
    return false;
}

// "2026-03-03T06-05-09Z" (or "…Z-2") as createSessionFolder names it.
std::optional<platform::Date> folderStart(const std::string& name) {
    if (name.size() < 20) return std::nullopt;
    std::string text = name.substr(0, 20);
    if (text[13] != '-' || text[16] != '-') return std::nullopt;
    text[13] = text[16] = ':';
    return platform::parseIso8601(text);
}

// The transcripts in `folder` whose files read, oldest first, for a document that
// lost its list of them.
std::vector<RecordingMeta::TranscriptRef> transcriptFiles(const fs::path& folder) {
    std::vector<RecordingMeta::TranscriptRef> refs;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return refs;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "transcript-", suffix = ".json";
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
        const auto id = platform::Uuid::parse(
            std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
        if (!id || Transcript::fileName(*id) != name) continue;
        try {
            const Transcript transcript = Transcript::read(folder, *id);
            if (transcript.id != *id) continue;
            refs.push_back({.id = *id,
                            .engine = transcript.engine,
                            .createdAt = transcript.createdAt,
                            .status = RecordingMeta::TranscriptRef::Status::done,
                            .locale = transcript.locale,
                            .error = std::nullopt});
        } catch (const std::exception&) {
        }
    }
    std::sort(refs.begin(), refs.end(), [](const auto& a, const auto& b) {
        return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id.toString() < b.id.toString();
    });
    return refs;
}

// A document for `folder` in place of its damaged meta.json: what of it still
// reads, the rest from the folder's audio. The damaged file is kept aside first so
// nothing the user had is lost. None, and nothing moved, when there is no audio and
// neither the document's id, title nor group reads, or when what
// reads says a newer version wrote it (`newer` is then set).
std::optional<RecordingMeta> rebuildMeta(const fs::path& folder, RecordingStore::Repair& repair, bool& newer) {
    const platform::Date now = std::chrono::system_clock::now();
    const fs::path file = folder / "meta.json";
    platform::JsonValue members = platform::JsonValue::object();
    bool whole = false;  // the document parses; a member of it is of the wrong type
    try {
        const std::string text = platform::readTextFile(file);
        members = survivingMembers(text);
        try {
            whole = platform::parseJson(text).isObject();
        } catch (const platform::JsonError&) {
        }
    } catch (const std::exception&) {
        // Not a file that reads (a folder, too large): nothing of it survives.
    }
    try {
        if (members.member("version").asInt64() > 1) {
            newer = true;
            return std::nullopt;
        }
    } catch (const platform::JsonError&) {
    }

    RecordingMeta base;
    base.id = platform::Uuid::random();
    const auto named = folderStart(folder.filename().string());
    base.startedAt = named.value_or(platform::wholeSeconds(now));
    if (!named) {
        try {
            base.startedAt = readDate(members.member("startedAt"));
        } catch (const platform::JsonError&) {
        }
    }
    base.title = RecordingMeta::defaultTitle(base.startedAt, platform::TimeZone::current());
    base.system.segments = RecordingStore::segmentFiles("system", folder);
    base.mic.segments = RecordingStore::segmentFiles("mic", folder);
    RecordingMeta meta = RecordingMeta::salvaged(members, base);
    const auto reads = [&](std::string_view key, bool (platform::JsonValue::*kind)() const) {
        const platform::JsonValue* member = members.optionalMember(key);
        return member && (member->*kind)();
    };
    repair.kept = {.title = reads("title", &platform::JsonValue::isString),
                   .group = meta.group.has_value(),
                   .length = meta.durationSec.has_value(),
                   .transcripts = reads("transcripts", &platform::JsonValue::isArray)};
    // A member a whole document does not hold was never there; in a cut one, the
    // members are written in the order of their keys, so one whose key comes after
    // the last that survived was lost with the cut.
    std::string_view lastKey;
    for (const auto& [key, value] : members.asObject()) lastKey = std::max<std::string_view>(lastKey, key);
    const auto unread = [&](bool kept, std::string_view key) {
        if (kept) return false;
        if (const platform::JsonValue* member = members.find(key)) return !member->isNull();
        return !whole && key > lastKey;
    };
    repair.unread = {.title = unread(repair.kept.title, "title"),
                     .group = unread(repair.kept.group, "group"),
                     .length = unread(repair.kept.length, "durationSec"),
                     .transcripts = unread(repair.kept.transcripts, "transcripts")};
    // The folder's name is the start as the recorder wrote it.
    meta.startedAt = base.startedAt;
    auto found = transcriptFiles(folder);
    for (auto& ref : found) {
        const auto listed = [&](const auto& known) { return known.id == ref.id; };
        if (!meta.transcripts) meta.transcripts.emplace();
        if (std::none_of(meta.transcripts->begin(), meta.transcripts->end(), listed)) {
            meta.transcripts->push_back(std::move(ref));
            repair.transcriptFilesListed = true;
        }
    }
    // Without audio the document itself must still name the recording; transcript files
    // beside a document of which nothing reads are left as they are.
    const bool listable = meta.id != base.id || meta.title != base.title || meta.group;
    if (!holdsAudio(folder) && !listable) return std::nullopt;

    const fs::path kept = platform::damagedCopyName(file, now);
    std::error_code error;
    fs::rename(file, kept, error);
    if (error) {
        repair.error = "couldn't keep it aside as " + kept.filename().string() + ": " + error.message();
        return std::nullopt;
    }
    repair.keptCopy = kept;
    // Raw segments without a mix are exported again by the launch recovery.
    const bool unmixed = !fs::exists(folder / "mix.m4a", error) &&
                         !(meta.system.segments.empty() && meta.mic.segments.empty());
    meta.version = 1;
    meta.status = unmixed ? RecordingMeta::Status::processing : RecordingMeta::Status::done;
    try {
        meta.write(folder);
    } catch (const std::exception& failure) {
        repair.error = failure.what();
        return std::nullopt;
    }
    return meta;
}

}  // namespace

RecordingStore::ScanResult RecordingStore::scan() const {
    ScanResult result;
    std::error_code error;
    fs::directory_iterator it(recordingsURL_, error);
    if (error) return result;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path folder = it->path();
        if (folder.filename().string().starts_with('.')) continue;
        try {
            result.entries.push_back({folder, readMeta(folder)});
        } catch (const NewerFormat&) {
            ++result.newer;
        } catch (const std::exception& damage) {
            // Without a document the folder is not a recording.
            if (!fs::exists(fs::symlink_status(folder / "meta.json", error))) continue;
            Repair repair;
            repair.folder = folder;
            repair.reason = damage.what();
            bool newer = false;
            auto meta = rebuildMeta(folder, repair, newer);
            if (newer) ++result.newer;
            if (meta) result.entries.push_back({folder, std::move(*meta)});
            if (meta || repair.error) result.repairs.push_back(std::move(repair));
        }
    }
    std::stable_sort(result.entries.begin(), result.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.meta.startedAt > b.meta.startedAt; });
    return result;
}

RecordingMeta RecordingStore::readMeta(const fs::path& folder) {
    const fs::path file = folder / "meta.json";
    const std::string bytes = platform::readTextFile(file);
    std::optional<platform::JsonValue> json;
    try {
        json = platform::parseJson(bytes);
    } catch (const platform::JsonError& error) {
        throw platform::JsonError("couldn't read " + file.string() + ": " + error.what());
    }
    // The version probe: only when "version" reads as an integer does it decide.
    try {
        if (json->isObject()) {
            if (const platform::JsonValue* version = json->optionalMember("version")) {
                const std::int64_t number = version->asInt64();
                if (number > 1) throw NewerFormat(number);
            }
        }
    } catch (const platform::JsonError&) {
        // The probe failed; the full decoding below decides.
    }
    try {
        return RecordingMeta::fromJson(*json);
    } catch (const platform::JsonError& error) {
        throw platform::JsonError("couldn't read " + file.string() + ": " + error.what());
    }
}

void RecordingStore::writeGroups(const std::vector<std::string>& groups) const {
    platform::createPrivateDirectories(recordingsURL_);
    platform::JsonValue names = platform::JsonValue::array();
    for (const auto& name : groups) names.push(name);
    platform::JsonValue file = platform::JsonValue::object();
    file.set("version", 1).set("groups", std::move(names));
    platform::writeFileAtomically(recordingsURL_ / "groups.json",
                                  platform::writeJson(file, platform::JsonWriteOptions::documents()));
}

std::vector<std::string> RecordingStore::readGroups() const {
    try {
        const platform::JsonValue file = platform::parseJson(platform::readTextFile(recordingsURL_ / "groups.json"));
        file.member("version").asInt64();  // required, its value ignored
        std::vector<std::string> groups;
        for (const auto& name : file.member("groups").asArray()) groups.push_back(name.asString());
        return groups;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> RecordingStore::groupNames(const std::vector<std::string>& saved,
                                                    const std::vector<Entry>& entries) {
    std::vector<std::string> result;
    const auto add = [&](const std::string& name) {
        if (name.empty()) return;
        for (const auto& existing : result) {
            if (platform::caseInsensitiveEquals(existing, name)) return;
        }
        result.push_back(name);
    };
    for (const auto& name : saved) add(name);
    std::vector<std::string> carried;
    for (const auto& entry : entries) {
        if (entry.meta.group) carried.push_back(*entry.meta.group);
    }
    std::stable_sort(carried.begin(), carried.end(), [](const std::string& a, const std::string& b) {
        return platform::localizedStandardCompare(a, b) < 0;
    });
    for (const auto& name : carried) add(name);
    return result;
}

namespace {

// The digits of "base-NNN.caf", or nullopt for any other name.
std::optional<std::string_view> segmentNumber(std::string_view name, std::size_t prefixLength) {
    std::string_view middle = name.substr(prefixLength, name.size() - prefixLength - 4);
    if (middle.empty() || !std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return middle;
}

// Compares digit strings by value without converting them (they may be long).
int compareNumbers(std::string_view a, std::string_view b) {
    const auto strip = [](std::string_view digits) {
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

std::vector<std::string> RecordingStore::segmentFiles(std::string_view base, const fs::path& folder) {
    const std::string first = std::string(base) + ".caf";
    const std::string prefix = std::string(base) + "-";
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (name == first ||
            (name.size() >= prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".caf"))) {
            names.push_back(name);
        }
    }
    // The first segment, then the numbered ones by value (plain text order
    // would put mic-1000 before mic-101), then any other names by code point.
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        if (a == first || b == first) return a == first && b != first;
        const auto numberA = segmentNumber(a, prefix.size());
        const auto numberB = segmentNumber(b, prefix.size());
        if (numberA && numberB) {
            if (const int order = compareNumbers(*numberA, *numberB); order != 0) return order < 0;
            return a < b;
        }
        if (numberA || numberB) return numberA.has_value();
        return a < b;
    });
    return names;
}

}  // namespace quorvane::storage
