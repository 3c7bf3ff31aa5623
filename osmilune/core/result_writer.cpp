#include "osmilune/core/result_writer.hpp"

#include "osmilune/core/extensions.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/file_io.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace osmilune {

namespace fs = std::filesystem;

namespace {

// Writes the bytes to `to` + extension in the folder, or says why not.
ResultWriteOutcome writeFile(const std::string& outputDir, const std::string& to, const std::string& extension,
                             const std::function<std::string()>& content) {
    try {
        if (to == "." || to == ".." || to.find('/') != std::string::npos || to.find('\0') != std::string::npos) {
            throw std::invalid_argument("Invalid file name: " + to);
        }
        const fs::path path = fs::path(outputDir) / (to + extension);
        // Result files are the user's transcripts: private to the user.
        platform::writeFileAtomically(path, content(), 0600);
        return {fileURLString(path), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

bool allNumbersFinite(const Json& json) {
    if (json.is_number_float()) return std::isfinite(json.get<double>());
    if (json.is_structured()) {
        for (const auto& element : json) {
            if (!allNumbersFinite(element)) return false;
        }
    }
    return true;
}

// The cues of a result: per word for a segment with words, else per segment.
template <typename AppendCue>
void forEachCue(const TranscriptionResult& result, AppendCue&& appendCue) {
    for (const TranscriptionSegment& segment : result.segments()) {
        if (segment.words && !segment.words->empty()) {
            for (const WordTiming& word : *segment.words) appendCue(word.start, word.end, word.word);
        } else {
            appendCue(segment.start, segment.end, segment.text);
        }
    }
}

}  // namespace

std::string ResultWriteOutcome::errorDescription() const { return error ? platform::describe(error) : ""; }

std::string ResultWriting::formatTime(float seconds, bool alwaysIncludeHours, const std::string& decimalMarker) {
    // Undefined inputs are clamped before any integer conversion; the largest time keeps
    // the hour count well inside 64 bits.
    constexpr float largest = 3.0e22f;
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (seconds > largest) seconds = largest;
    const auto hours = static_cast<long long>(seconds / 3600.0f);
    const auto minutes = static_cast<long long>(std::fmod(seconds, 3600.0f) / 60.0f);
    const auto wholeSeconds = static_cast<long long>(std::fmod(seconds, 60.0f));
    const auto milliseconds = static_cast<long long>((seconds - std::floor(seconds)) * 1000.0f);
    char text[96];
    if (!alwaysIncludeHours && hours < 1) {
        std::snprintf(text, sizeof text, "%02lld:%02lld%s%03lld", minutes, wholeSeconds, decimalMarker.c_str(),
                      milliseconds);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%s%03lld", hours, minutes, wholeSeconds,
                      decimalMarker.c_str(), milliseconds);
    }
    return text;
}

std::string ResultWriting::formatSegment(std::int64_t index, float start, float end, const std::string& text) {
    return std::to_string(index) + "\n" + formatTime(start, true, ",") + " --> " + formatTime(end, true, ",") + "\n" +
           text + "\n\n";
}

std::string ResultWriting::formatTiming(float start, float end, const std::string& text) {
    return formatTime(start, false, ".") + " --> " + formatTime(end, false, ".") + "\n" + text + "\n\n";
}

ResultWriteOutcome WriteJSON::write(const TranscriptionResult& result, const std::string& to,
                                    const std::map<std::string, Json>&) const {
    return writeFile(outputDir_, to, ".json", [&] {
        const Json json = result.toJson();
        if (!allNumbersFinite(json)) {
            throw std::invalid_argument("The result holds a number that JSON cannot express");
        }
        return json.dump(2);
    });
}

ResultWriteOutcome WriteSRT::write(const TranscriptionResult& result, const std::string& to,
                                   const std::map<std::string, Json>&) const {
    return writeFile(outputDir_, to, ".srt", [&] {
        std::string content;
        std::int64_t index = 1;
        forEachCue(result, [&](float start, float end, const std::string& text) {
            content += formatSegment(index++, start, end, text);
        });
        return content;
    });
}

ResultWriteOutcome WriteVTT::write(const TranscriptionResult& result, const std::string& to,
                                   const std::map<std::string, Json>&) const {
    return writeFile(outputDir_, to, ".vtt", [&] {
        std::string content = "WEBVTT\n\n";
        forEachCue(result, [&](float start, float end, const std::string& text) {
            content += formatTiming(start, end, text);
        });
        return content;
    });
}

}  // namespace osmilune
