#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/storage/recording_store.hpp"
#include "app/transcript_export/transcript_export.hpp"

namespace quorvane::library {
class Library;
}

namespace quorvane::ui {

// Where the user saves an export: a save dialog in the application, a
// scripted answer in tests. None when the user cancelled.
using SaveFilePicker = std::function<std::optional<std::filesystem::path>(
    const std::string& nameFilter, const std::string& suffix, const std::string& proposedName)>;

// A finished transcript leaving the application: saved in a format where the
// user picks, or copied as plain text. The document is read afresh each time,
// and only after the place is chosen. Failures come back as the text to show.
struct TranscriptSaving {
    using Format = storage::TranscriptExport::Format;
    using Entry = storage::RecordingStore::Entry;
    using Ref = storage::RecordingMeta::TranscriptRef;

    // The document in the format, with the people's tags when the library
    // database can give them. Throws when the document cannot be read.
    static std::string render(const library::Library& library, const Entry& entry, const Ref& ref, Format format);
    // Asks the picker, then writes the file whole, as an ordinary user file
    // (made to be shared, unlike the private recordings). The error text, if any.
    static std::optional<std::string> save(const library::Library& library, const Entry& entry, const Ref& ref,
                                           Format format, const SaveFilePicker& picker);
    // The plain-text form, or the error text; the caller fills the clipboard.
    static std::optional<std::string> plainText(const library::Library& library, const Entry& entry, const Ref& ref,
                                                std::string& text);
};

}  // namespace quorvane::ui
