#include "osmilune/utilities/signposts.hpp"

#include <string>

namespace osmilune {

const Signposter& Signposts::AudioEncoding::signposter() {
    static const Signposter value(std::string(subsystem), "AudioEncoding");
    return value;
}

const Signposter& Signposts::FeatureExtractor::signposter() {
    static const Signposter value(std::string(subsystem), "FeatureExtractor");
    return value;
}

const Signposter& Signposts::TranscribeTask::signposter() {
    static const Signposter value(std::string(subsystem), "TranscribeTask");
    return value;
}

}  // namespace osmilune
