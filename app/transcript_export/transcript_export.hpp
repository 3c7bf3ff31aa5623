#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage/transcript.hpp"
#include "platform/base/date.hpp"
#include "platform/base/time_zone.hpp"

namespace quorvane::storage {

// Renders a transcript as Markdown, plain text or SubRip subtitles, and names
// the file it is saved under. Pure: reads the transcript and header, returns
// text. In Markdown, titles, names, tags and phrases show as written: what
// would be markup in them is escaped.
class TranscriptExport {
public:
    TranscriptExport() = delete;

    enum class Format { markdown, text, srt };
    static constexpr std::array<Format, 3> allFormats{Format::markdown, Format::text, Format::srt};

    // What the header of a Markdown or text export shows.
    struct Header {
        std::string title;
        platform::Date startedAt;
        std::optional<double> durationSec;
        std::string engine;  // the engine id stored with the transcript
    };

    // Person tags of the named participants, by participant number.
    using Tags = std::map<std::int64_t, std::vector<std::string>>;

    // Where the date in the details line is shown: the user's locale and zone
    // unless a caller (a test) fixes them. `locale` is an ICU id; empty means
    // the process's locale.
    struct Presentation {
        std::string locale;
        platform::TimeZone timeZone = platform::TimeZone::current();
    };

    static std::string_view fileExtension(Format format);
    // The registered MIME type of the format; plain text where there is none.
    static std::string_view contentType(Format format);
    // The save dialog's filter, e.g. "Markdown (*.md)".
    static std::string_view nameFilter(Format format);

    // The title with "/" and ":" made "-", trimmed of spaces and tabs, or
    // "Transcript" when nothing is left, and the format's extension.
    static std::string fileName(std::string_view title, Format format);

    // The whole document, its date shown as the user expects. Never fails.
    static std::string render(const Transcript& transcript, const Header& header, Format format, const Tags& tags);
    static std::string render(const Transcript& transcript, const Header& header, Format format, const Tags& tags,
                              const Presentation& presentation);

    // "01:02:05,400": hours unbounded, milliseconds rounded half away from
    // zero, negative times as 0.
    static std::string srtTime(double seconds);
    // "0:05", "12:07" below an hour, "1:02:03" from an hour on; whole seconds.
    static std::string clockTime(double seconds);
    // A phrase on one line: line breaks become single spaces, outer spaces
    // and tabs go.
    static std::string clean(std::string_view text);

private:
    static std::string details(const Header& header, const Presentation& presentation);
    // In Markdown, the names and tags are escaped to show as written.
    static std::string participants(const Transcript& transcript, const Tags& tags, bool markdown);
};

}  // namespace quorvane::storage
