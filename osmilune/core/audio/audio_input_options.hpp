// How a multi-channel file becomes mono, and whether it is loaded whole or piece by piece.
#pragma once

#include "osmilune/core/json_coding.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace osmilune {

struct AudioInputOptions {
    struct ChannelMode {
        enum class Kind { specificChannel, sumChannels };
        Kind kind = Kind::sumChannels;
        std::int64_t channel = 0;                         // specificChannel: zero-based index
        std::optional<std::vector<std::int64_t>> channels;  // sumChannels: absent or empty = all

        static ChannelMode specificChannel(std::int64_t channel) { return {Kind::specificChannel, channel, {}}; }
        static ChannelMode sumChannels(std::optional<std::vector<std::int64_t>> channels = std::nullopt) {
            return {Kind::sumChannels, 0, std::move(channels)};
        }

        bool operator==(const ChannelMode& other) const {
            return kind == other.kind && (kind == Kind::specificChannel ? channel == other.channel
                                                                        : channels == other.channels);
        }
        std::size_t hash() const;
        // {"specificChannel": {"_0": 2}}, {"sumChannels": {"_0": [0, 1]}}, {"sumChannels": {}}.
        Json toJson() const;
        static ChannelMode fromJson(const Json& json);
    };

    struct AudioLoadingMode {
        enum class Kind { incremental, fullFile };
        Kind kind = Kind::fullFile;
        double chunkDurationSeconds = defaultChunkDurationSeconds;
        std::int64_t maxBufferedChunks = 2;

        static constexpr double defaultChunkDurationSeconds = 120.0;
        static AudioLoadingMode incrementalMode(double chunkDurationSeconds = defaultChunkDurationSeconds,
                                                std::int64_t maxBufferedChunks = 2) {
            return {Kind::incremental, chunkDurationSeconds, maxBufferedChunks};
        }
        static AudioLoadingMode fullFile() { return {}; }
        bool operator==(const AudioLoadingMode&) const = default;
    };

    ChannelMode channelMode = ChannelMode::sumChannels();
    AudioLoadingMode audioLoadingMode = AudioLoadingMode::fullFile();

    bool operator==(const AudioInputOptions&) const = default;
};

}  // namespace osmilune
