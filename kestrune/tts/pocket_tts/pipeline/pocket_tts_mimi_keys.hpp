// Which output of the PocketTTS Mimi decoder is the audio frame, and which
// output feeds each streaming-state input on the next frame.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/shared/described_error.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct PocketTtsMimiKeys {
    enum class DiscoveryFailure { unmatchedStateInput, missingAudioOutput };
    class DiscoveryError : public DescribedError<DiscoveryFailure> {
    public:
        using Kind = DiscoveryFailure;
        static DiscoveryError unmatchedStateInput(const std::string& input, const std::vector<int64_t>& shape);
        static DiscoveryError missingAudioOutput();

    private:
        using DescribedError::DescribedError;
    };

    struct StatePair {
        std::string input, output;
        bool operator==(const StatePair&) const = default;
    };

    std::string audioOutput;
    std::vector<StatePair> stateMapping;  // in canonical state order
    std::map<std::string, std::vector<int64_t>> stateShapes;  // every input but "latent"

    static const std::array<std::string_view, 24> canonicalStateOrder;

    static PocketTtsMimiKeys discover(const platform::ml::ModelDescription& description);
    static PocketTtsMimiKeys discover(const platform::ml::Model& model) { return discover(model.modelDescription()); }
};

}  // namespace kestrune::tts
