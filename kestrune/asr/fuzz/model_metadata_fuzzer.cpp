// Reads arbitrary bytes as the "metadata.json" of an English and of a multilingual streaming model
// folder: every failure must be a refusal, and a configuration that reads must give a chunk whose
// samples are counted without overflow and prompt ids for any language code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/temporary_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::asr;
    static const platform::TemporaryFolder folder("kestrune-model-metadata-fuzz-");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder.path() / "metadata.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    try {
        const auto config = NemotronStreamingConfig::read(file);
        (void)config.chunkSamples();
    } catch (const kestrune::ASRError&) {
    } catch (const nlohmann::json::exception&) {
    }
    try {
        const auto config = NemotronMultilingualStreamingConfig::fromFile(file);
        (void)config.chunkSamples();
        for (const char* language : {"en_US", "PT-br", "zh-hans-CN", "auto", "-", ""})
            if (config.promptId(language) != config.defaultPromptId && config.promptDictionary.empty()) std::abort();
    } catch (const kestrune::ASRError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
