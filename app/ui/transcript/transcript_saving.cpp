#include "app/ui/transcript/transcript_saving.hpp"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/library_model/library.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::ui {

namespace {

// 0666 less the process's umask, read without changing it (another thread
// may create files meanwhile).
mode_t sharedFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

}  // namespace

std::string TranscriptSaving::render(const library::Library& library, const Entry& entry, const Ref& ref,
                                     Format format) {
    const storage::Transcript transcript = storage::Transcript::read(entry.folder, ref.id);
    const storage::TranscriptExport::Header header{entry.meta.title, entry.meta.startedAt, entry.meta.durationSec,
                                                   ref.engine};
    storage::TranscriptExport::Tags tags;
    if (const auto& database = library.database()) {
        try {
            tags = database->participantTags(transcript);
        } catch (const std::exception&) {
            // The export goes on without tags.
        }
    }
    return storage::TranscriptExport::render(transcript, header, format, tags);
}

std::optional<std::string> TranscriptSaving::save(const library::Library& library, const Entry& entry, const Ref& ref,
                                                  Format format, const SaveFilePicker& picker) {
    const auto place = picker(std::string(storage::TranscriptExport::nameFilter(format)),
                              std::string(storage::TranscriptExport::fileExtension(format)),
                              storage::TranscriptExport::fileName(entry.meta.title, format));
    if (!place) return std::nullopt;
    try {
        platform::writeFileAtomically(*place, render(library, entry, ref, format), sharedFileMode());
    } catch (...) {
        return platform::describe(std::current_exception());
    }
    return std::nullopt;
}

std::optional<std::string> TranscriptSaving::plainText(const library::Library& library, const Entry& entry,
                                                       const Ref& ref, std::string& text) {
    try {
        text = render(library, entry, ref, Format::text);
    } catch (...) {
        return platform::describe(std::current_exception());
    }
    return std::nullopt;
}

}  // namespace quorvane::ui
