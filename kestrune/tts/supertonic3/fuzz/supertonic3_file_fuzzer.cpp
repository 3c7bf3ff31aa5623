// Reads arbitrary bytes as each downloaded Supertonic3 JSON file: the acoustic configuration, a
// voice style and the unicode indexer. Whatever decodes must survive its own encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "kestrune/tts/supertonic3/assets/supertonic3_config.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_unicode_indexer.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice_style.hpp"
#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "platform/base/temporary_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::tts;
    static const platform::TemporaryFolder folder("kestrune-supertonic3-fuzz-");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder.path() / "F1.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    try {
        const auto config = Supertonic3Config::decode(bytes);
        if (Supertonic3Config::decode(config.encode()) != config) std::abort();
        // Its sizes divide and lay out the latent: a decoded one is a size.
        if (config.samplesPerLatentFrame() < 1 || config.latentChannels() < 1 || config.ae.sampleRate < 1) std::abort();
    } catch (const std::runtime_error&) {
    }
    try {
        const auto style = Supertonic3VoiceStyleData::decode(bytes);
        const std::string encoded = style.encode();
        if (Supertonic3VoiceStyleData::decode(encoded).encode() != encoded) std::abort();
    } catch (const std::runtime_error&) {
    }
    try {
        const auto style = Supertonic3VoiceStyle::load(file);
        using namespace Supertonic3Constants;
        if (style.ttlDims != std::vector<int64_t>{1, ttlStyleTokens, ttlStyleDim} ||
            style.dpDims != std::vector<int64_t>{1, dpStyleTokens, dpStyleDim})
            std::abort();
    } catch (const Supertonic3Error&) {
    }
    try {
        readSupertonic3UnicodeIndexer(file);
    } catch (const Supertonic3Error&) {
    }
    return 0;
}
