#include "app/transcript_export/transcript_export.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "app/transcription/engine_kind.hpp"
#include "platform/base/number_description.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/icu_text.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::storage {

namespace {

bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// "&amp;", "&#169;", "&#xA9;": what Markdown would show as the character it names.
bool startsEntity(std::string_view rest) {
    std::size_t at = 0;
    const auto runOf = [&](std::size_t limit, auto belongs) {
        const std::size_t from = at;
        while (at < rest.size() && at - from < limit && belongs(static_cast<unsigned char>(rest[at]))) ++at;
        return at > from;
    };
    bool named = false;
    if (rest.starts_with('#')) {
        at = 1;
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        if (hex) at = 2;
        named = hex ? runOf(6, [](unsigned char c) { return std::isxdigit(c) != 0; })
                    : runOf(7, [](unsigned char c) { return std::isdigit(c) != 0; });
    } else {
        named = runOf(32, [](unsigned char c) { return std::isalnum(c) != 0; });
    }
    return named && at < rest.size() && rest[at] == ';';
}

// A text on one line that Markdown shows as written: a backslash goes before
// each character that would start markup (emphasis, code, links, images, HTML,
// headings, strike-through) and before an entity's "&". Where the text begins
// a block (a list item's first words, a paragraph), its first character, or
// the dot of a leading number, is escaped too, so it cannot open a list, a
// quote or a rule.
std::string markdownText(std::string_view text, bool startsBlock) {
    const std::string line = TranscriptExport::clean(text);
    std::string shown;
    std::size_t at = 0;
    if (startsBlock && !line.empty()) {
        std::size_t digits = 0;
        while (digits < line.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        if (digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')')) {
            shown.append(line, 0, digits);
            at = digits;
            shown += '\\';
            shown += line[at++];
        } else if (std::string_view("-+>").find(line[0]) != std::string_view::npos) {
            shown += '\\';
            shown += line[at++];
        }
    }
    for (; at < line.size(); ++at) {
        const char c = line[at];
        const bool markup = std::string_view("\\`*_[]<#~").find(c) != std::string_view::npos;
        if (markup || (c == '&' && startsEntity(std::string_view(line).substr(at + 1)))) shown += '\\';
        shown += c;
    }
    return shown;
}

std::string engineName(const std::string& engineID) {
    const auto kind = transcription::engineKind(engineID);
    return kind ? std::string(transcription::displayName(*kind)) : engineID;
}

// Long date and short time in the given locale and zone ("March 3, 2026 at 7:05 AM").
std::string localDateTime(platform::Date date, const TranscriptExport::Presentation& presentation) {
    const icu::Locale locale =
        presentation.locale.empty() ? icu::Locale::getDefault() : icu::Locale(presentation.locale.c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort, locale));
    if (!format) return platform::formatIso8601(date);
    const std::string& zone = presentation.timeZone.identifier();
    format->adoptTimeZone(icu::TimeZone::createTimeZone(platform::unicode::toIcuText(zone)));
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(millis), text);
    return platform::unicode::fromIcuText(text);
}

struct FormatNames {
    std::string_view extension;
    std::string_view contentType;
    std::string_view nameFilter;  // the file dialog's
};

// A value outside the enumeration is named as plain text.
FormatNames namesOf(TranscriptExport::Format format) {
    using Format = TranscriptExport::Format;
    switch (format) {
    case Format::markdown: return {"md", "text/markdown", "Markdown (*.md)"};
    case Format::srt: return {"srt", "application/x-subrip", "Subtitles (*.srt)"};
    case Format::text: break;
    }
    return {"txt", "text/plain", "Plain Text (*.txt)"};
}

}  // namespace

std::string_view TranscriptExport::fileExtension(Format format) { return namesOf(format).extension; }

std::string_view TranscriptExport::contentType(Format format) { return namesOf(format).contentType; }

std::string_view TranscriptExport::nameFilter(Format format) { return namesOf(format).nameFilter; }

std::string TranscriptExport::fileName(std::string_view title, Format format) {
    std::string name(title);
    std::ranges::replace(name, '/', '-');
    std::ranges::replace(name, ':', '-');
    name = std::string(platform::unicode::trimmingSpacesAndTabs(name));
    if (name.empty()) name = "Transcript";
    const std::string extension = "." + std::string(fileExtension(format));
    // A folder takes names of at most 255 bytes: a longer title is cut between two characters.
    constexpr std::size_t nameLimit = 255;
    if (name.size() + extension.size() > nameLimit) {
        const auto boundaries = platform::unicode::graphemeBoundaries(name);
        const auto past = std::upper_bound(boundaries.begin(), boundaries.end(), nameLimit - extension.size());
        name.resize(*std::prev(past));
        name = std::string(platform::unicode::trimmingSpacesAndTabs(name));
        if (name.empty()) name = "Transcript";
    }
    return name + extension;
}

std::string TranscriptExport::srtTime(double seconds) {
    // Beyond this the hours no longer fit; no recording is that long.
    constexpr double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2000);
    const double clamped = std::isnan(seconds) ? 0 : std::clamp(seconds, 0.0, limit);
    const auto ms = static_cast<std::int64_t>(std::llround(clamped * 1000));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3'600'000),
                  static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::string TranscriptExport::clockTime(double seconds) { return platform::durationText(seconds); }

std::string TranscriptExport::clean(std::string_view text) {
    std::vector<std::string> pieces(1);
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        const char32_t c = platform::unicode::decodeNext(text, position);
        if (isLineBreak(c)) {
            pieces.emplace_back();
        } else {
            pieces.back().append(text.substr(start, position - start));
        }
    }
    std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
    return std::string(platform::unicode::trimmingSpacesAndTabs(joined(pieces, " ")));
}

std::string TranscriptExport::details(const Header& header, const Presentation& presentation) {
    std::vector<std::string> parts{localDateTime(header.startedAt, presentation)};
    if (header.durationSec) parts.push_back(clockTime(*header.durationSec));
    parts.push_back(engineName(header.engine));
    return joined(parts, " \u00B7 ");
}

std::string TranscriptExport::participants(const Transcript& transcript, const Tags& tags, bool markdown) {
    std::vector<Transcript::Speaker> seen;
    std::vector<std::string> lines{"Participants:"};
    for (const auto& segment : transcript.segments) {
        if (segment.dropped || std::ranges::find(seen, segment.speaker) != seen.end()) continue;
        seen.push_back(segment.speaker);
        const std::string label = transcript.label(segment.speaker);
        std::string line = "- " + (markdown ? markdownText(label, true) : label);
        if (segment.speaker.isParticipant()) {
            const auto found = tags.find(segment.speaker.number());
            if (found != tags.end() && !found->second.empty()) {
                std::vector<std::string> shown = found->second;
                if (markdown) {
                    for (auto& tag : shown) tag = markdownText(tag, false);
                }
                line += " \u2014 " + joined(shown, ", ");
            }
        }
        lines.push_back(std::move(line));
    }
    return joined(lines, "\n");
}

std::string TranscriptExport::render(const Transcript& transcript, const Header& header, Format format,
                                     const Tags& tags) {
    return render(transcript, header, format, tags, Presentation{});
}

std::string TranscriptExport::render(const Transcript& transcript, const Header& header, Format format,
                                     const Tags& tags, const Presentation& presentation) {
    const std::vector<Transcript::Segment> visible = transcript.visibleSegments();
    switch (format) {
    case Format::markdown: {
        std::vector<std::string> blocks{"# " + markdownText(header.title, false),
                                        markdownText(details(header, presentation), true),
                                        participants(transcript, tags, true)};
        for (const auto& segment : visible) {
            blocks.push_back("**[" + clockTime(segment.start) + "] " + markdownText(transcript.label(segment.speaker), false) +
                             ":** " + markdownText(segment.text, false));
        }
        return joined(blocks, "\n\n") + "\n";
    }
    case Format::text: {
        std::vector<std::string> lines{header.title, details(header, presentation), participants(transcript, tags, false)};
        // The empty line only separates the phrases; without any the document
        // would end in a blank line.
        if (!visible.empty()) lines.emplace_back();
        for (const auto& segment : visible) {
            lines.push_back("[" + clockTime(segment.start) + "] " + transcript.label(segment.speaker) + ": " +
                            clean(segment.text));
        }
        return joined(lines, "\n") + "\n";
    }
    case Format::srt: {
        std::vector<std::string> cues;
        for (const auto& segment : visible) {
            cues.push_back(std::to_string(cues.size() + 1) + "\n" + srtTime(segment.start) + " --> " +
                           srtTime(std::max(segment.start, segment.end)) + "\n" + transcript.label(segment.speaker) +
                           ": " + clean(segment.text) + "\n");
        }
        return joined(cues, "\n");
    }
    }
    return {};
}

}  // namespace quorvane::storage
