#include "kestrune/diarizer/nemotron3/nemotron3_config.hpp"

#include <stdexcept>
#include <utility>

namespace kestrune {

namespace {

Nemotron3Config row(int chunkLen, int right, int fifo, int period, const char* file, bool split) {
    return {chunkLen, 0, right, fifo, 264, period, std::string("Nemotron3Diarizer_") + file + ".mlmodelc", split};
}

// The lookup table, in the order names are compared.
const std::vector<std::pair<std::string, Nemotron3Config>>& presets() {
    static const std::vector<std::pair<std::string, Nemotron3Config>> table{
        {"offline", row(340, 40, 40, 300, "offline", false)},
        {"low", row(9, 4, 264, 222, "low", false)},
        {"verylow", row(6, 2, 264, 222, "verylow", false)},
        {"ultra", row(3, 1, 264, 222, "ultra", false)},
        {"fast", row(9, 4, 40, 40, "fast", false)},
        {"fast24", row(24, 4, 40, 40, "fast24", false)},
        {"fast32", row(32, 4, 40, 40, "fast32", false)},
        {"fast128", row(128, 4, 40, 40, "fast128", false)},
        {"efficient", row(48, 4, 264, 222, "efficient", false)},
        {"fast32-split", row(32, 4, 40, 40, "s32_split", true)},
        {"fast32-split-w8a8", row(32, 4, 40, 40, "s32_split_w8a8", true)},
        {"c128-split", row(128, 4, 40, 40, "c128_split", true)},
        {"c128-split-w8a8", row(128, 4, 40, 40, "c128_split_w8a8", true)},
        {"c192-split", row(192, 4, 40, 40, "c192_split", true)},
        {"c256-split", row(256, 4, 40, 40, "c256_split", true)},
    };
    return table;
}

const Nemotron3Config& named(const char* name) {
    for (const auto& [key, config] : presets())
        if (key == name) return config;
    throw std::logic_error("no Nemotron 3 preset named " + std::string(name));
}

}  // namespace

Nemotron3Config::Nemotron3Config(int chunkLen, int chunkLeftContext, int chunkRightContext, int fifoLen,
                                 int spkcacheLen, int spkcacheUpdatePeriod, std::string modelFileName, bool splitGraph)
    : chunkLen(chunkLen),
      chunkLeftContext(chunkLeftContext),
      chunkRightContext(chunkRightContext),
      fifoLen(fifoLen),
      spkcacheLen(spkcacheLen),
      spkcacheUpdatePeriod(spkcacheUpdatePeriod),
      modelFileName(std::move(modelFileName)),
      splitGraph(splitGraph) {}

const Nemotron3Config Nemotron3Config::offline = named("offline");
const Nemotron3Config Nemotron3Config::low = named("low");
const Nemotron3Config Nemotron3Config::veryLow = named("verylow");
const Nemotron3Config Nemotron3Config::ultraLow = named("ultra");
const Nemotron3Config Nemotron3Config::fast = named("fast");
const Nemotron3Config Nemotron3Config::efficient = named("efficient");
const Nemotron3Config Nemotron3Config::fast24 = named("fast24");
const Nemotron3Config Nemotron3Config::fast32 = named("fast32");
const Nemotron3Config Nemotron3Config::fast128 = named("fast128");

std::optional<Nemotron3Config> Nemotron3Config::preset(const std::string& name) {
    static const std::string suffix = "-int8";
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
        if (auto base = preset(name.substr(0, name.size() - suffix.size()))) {
            auto& file = base->modelFileName;
            for (auto at = file.find(".mlmodelc"); at != std::string::npos; at = file.find(".mlmodelc", at + 14))
                file.replace(at, 9, "_int8.mlmodelc");
            return base;
        }
    }
    for (const auto& [key, config] : presets())
        if (key == name) return config;
    return std::nullopt;
}

Nemotron3StreamingState::Nemotron3StreamingState(const Nemotron3Config& config)
    : spkcache(static_cast<std::size_t>(config.spkcacheLen) * config.preEncoderDims, 0.0f),
      spkcachePreds(static_cast<std::size_t>(config.spkcacheLen) * config.numSpeakers, 0.0f),
      fifo(static_cast<std::size_t>(config.fifoLen) * config.preEncoderDims, 0.0f),
      fifoPreds(static_cast<std::size_t>(config.fifoLen) * config.numSpeakers, 0.0f) {}

}  // namespace kestrune
