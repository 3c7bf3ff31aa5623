#include "osmilune/core/audio/audio_input_options.hpp"

#include <functional>

namespace osmilune {

std::size_t AudioInputOptions::ChannelMode::hash() const {
    std::size_t seed = std::hash<int>{}(static_cast<int>(kind));
    auto mix = [&](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    if (kind == Kind::specificChannel) {
        mix(std::hash<std::int64_t>{}(channel));
    } else {
        mix(channels ? 1 : 0);
        if (channels)
            for (auto index : *channels) mix(std::hash<std::int64_t>{}(index));
    }
    return seed;
}

Json AudioInputOptions::ChannelMode::toJson() const {
    Json payload = Json::object();
    if (kind == Kind::specificChannel) {
        payload["_0"] = channel;
        return Json{{"specificChannel", payload}};
    }
    if (channels) payload["_0"] = *channels;
    return Json{{"sumChannels", payload}};
}

AudioInputOptions::ChannelMode AudioInputOptions::ChannelMode::fromJson(const Json& source) {
    const Json& json = json::object(source, "ChannelMode");
    auto specific = json.find("specificChannel");
    auto sum = json.find("sumChannels");
    if ((specific == json.end()) == (sum == json.end()))
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    if (specific != json.end())
        return specificChannel(json::required<std::int64_t>(json::object(*specific, "specificChannel"), "_0"));
    return sumChannels(json::optional<std::vector<std::int64_t>>(json::object(*sum, "sumChannels"), "_0"));
}

}  // namespace osmilune
