// Reads arbitrary bytes as a recording document and as a transcript, from the bytes and from a
// recording folder as the store reads it. Whatever reads must encode, and its encoding must read
// back equal: a file we accept is a file we can write again without losing anything. A file the
// store refuses is refused naming it, and what of it still reads is written again whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/storage/recording_meta.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/surviving_members.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/uuid.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

namespace {

using quorvane::storage::RecordingMeta;
using quorvane::storage::RecordingStore;
using quorvane::storage::Transcript;

template <typename Document>
void roundTrip(const platform::JsonValue& json) {
    Document document;
    try {
        document = Document::fromJson(json);
    } catch (const platform::JsonError&) {
        return;
    }
    std::string bytes;
    try {
        bytes = document.encoded();
    } catch (const platform::JsonError&) {
        return;  // a non-finite number is refused, never written
    }
    if (!(Document::fromJson(platform::parseJson(bytes)) == document)) std::abort();
}

// The store's reading of the same bytes as meta.json: the document fromJson gives, or an error
// that names the file.
void readAsStored(std::string_view bytes) {
    static const std::filesystem::path folder = test_support::fuzz::scratchFolder() / "recording";
    static const platform::Uuid transcriptId = platform::Uuid::random();
    platform::createPrivateDirectories(folder);
    platform::writeFileAtomically(folder / "meta.json", bytes);
    platform::writeFileAtomically(folder / Transcript::fileName(transcriptId), bytes);
    const std::string metaPath = (folder / "meta.json").string();
    try {
        RecordingStore::readMeta(folder);
    } catch (const RecordingStore::NewerFormat&) {
    } catch (const platform::JsonError& error) {
        if (std::string_view(error.what()).find(metaPath) == std::string_view::npos) std::abort();
    }
    try {
        Transcript::read(folder, transcriptId);
    } catch (const platform::JsonError&) {
    }
}

// What a damaged document keeps is an object whose salvage writes and reads back whole.
void salvage(std::string_view bytes) {
    const platform::JsonValue members = quorvane::storage::survivingMembers(bytes);
    if (!members.isObject()) std::abort();
    const RecordingMeta meta = RecordingMeta::salvaged(members, RecordingMeta{});
    std::string encoded;
    try {
        encoded = meta.encoded();
    } catch (const platform::JsonError&) {
        return;
    }
    if (!(RecordingMeta::fromJson(platform::parseJson(encoded)) == meta)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readAsStored(text);
    salvage(text);
    platform::JsonValue json;
    try {
        json = platform::parseJson(text);
    } catch (const platform::JsonError&) {
        return 0;
    }
    roundTrip<RecordingMeta>(json);
    roundTrip<Transcript>(json);
    return 0;
}
