#include "app/transcription/transcription_error.hpp"

#include "app/transcription/cancellation_error.hpp"
#include "platform/base/error_description.hpp"
#include "platform/base/number_description.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::transcription {
namespace {

// The whole seconds reached on the track: a place is named by the second it falls in.
double wholeSeconds(double seconds) { return std::max(0.0, std::floor(seconds)); }

}  // namespace

UntranscribedSpeechError::UntranscribedSpeechError(std::vector<Range> lost)
    : TranscriptionError(std::nullopt), ranges(std::move(lost)) {
    errorDescription = describeFor("The");
}

std::string UntranscribedSpeechError::placesText() const {
    std::string text;
    for (const auto& range : ranges) {
        if (!text.empty()) text += " and ";
        text += "from " + platform::durationText(wholeSeconds(range.start)) + " to " +
                platform::durationText(wholeSeconds(range.end));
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
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace quorvane::transcription
