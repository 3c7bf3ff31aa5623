#include "app/transcription/transcription_error.hpp"

#include "app/postprocess/cancellation_error.hpp"
#include "platform/base/error_description.hpp"

#include <cmath>
#include <cstdio>

namespace quorvane::transcription {
namespace {

// "m:ss", or "h:mm:ss" from an hour on, of whole seconds on the track.
std::string clockText(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

UntranscribedSpeechError::UntranscribedSpeechError(std::vector<Range> lost)
    : TranscriptionError(std::nullopt), ranges(std::move(lost)) {
    errorDescription = describeFor("The");
}

std::string UntranscribedSpeechError::placesText() const {
    std::string text;
    for (const auto& range : ranges) {
        if (!text.empty()) text += " and ";
        text += "from " + clockText(range.start) + " to " + clockText(range.end);
    }
    return text;
}

std::string UntranscribedSpeechError::describeFor(std::string_view whose) const {
    return std::string(whose) + " speech " + placesText() + " couldn't be transcribed.";
}

std::string describe(const std::exception_ptr& error) {
    return platform::describe(error, "The operation couldn't be completed.");
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const postprocess::CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvane::transcription
