#include "kestrune/diarizer/ls-eend/lseend_metadata.hpp"

#include <cstdint>

#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/base/json_tree.hpp"

namespace kestrune {

namespace {

// hop_length -> hopLength.
std::string fromSnakeCase(const std::string& key) {
    std::string converted;
    bool upper = false;
    for (const char c : key) {
        if (c == '_') {
            upper = true;
            continue;
        }
        converted += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return converted;
}

template <class Visit>
void eachField(Visit&& visit, auto& metadata) {
    visit("chunkSize", metadata.chunkSize);
    visit("frameDurationSeconds", metadata.frameDurationSeconds);
    visit("maxSpeakers", metadata.maxSpeakers);
    visit("sampleRate", metadata.sampleRate);
    visit("maxNspks", metadata.maxNspks);
    visit("hopLength", metadata.hopLength);
    visit("winLength", metadata.winLength);
    visit("nMels", metadata.nMels);
    visit("contextSize", metadata.contextSize);
    visit("subsampling", metadata.subsampling);
    visit("convDelay", metadata.convDelay);
    visit("nUnits", metadata.nUnits);
    visit("nHeads", metadata.nHeads);
    visit("encNLayers", metadata.encNLayers);
    visit("decNLayers", metadata.decNLayers);
    visit("convKernelSize", metadata.convKernelSize);
}

}  // namespace

std::int64_t LSEENDMetadata::nFFT() const {
    std::int64_t size = 1;
    while (size < winLength && size <= INT64_MAX / 2) size <<= 1;
    return size;
}

LSEENDMetadata LSEENDMetadata::fromJson(const std::string& text) {
    const auto parsed = platform::parseJsonTree(text);
    nlohmann::json converted = nlohmann::json::object();
    for (const auto& [key, value] : parsed.items()) converted[fromSnakeCase(key)] = value;
    LSEENDMetadata metadata;
    eachField([&](const char* name, auto& field) { field = converted.at(name).template get<std::remove_reference_t<decltype(field)>>(); },
              metadata);
    return metadata;
}

std::string LSEENDMetadata::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    eachField([&](const char* name, const auto& field) { json[name] = field; }, *this);
    return json.dump();
}

}  // namespace kestrune
