// Reads arbitrary bytes as each recognizer's downloaded "vocab.json" (transducer and Canary,
// Paraformer and SenseVoice, Cohere) and turns the ids it names back into text. The pieces are
// JSON strings and the byte pieces are decoded leniently, so every text must be UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/asr/parakeet/streaming/tokenizer.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

// The vocabulary's first ids, its last and a few the input names, each repeated to join pieces.
template <class Map>
std::vector<std::int64_t> someIds(const Map& vocabulary, const std::string& bytes) {
    std::vector<std::int64_t> ids;
    for (const auto& [id, piece] : vocabulary) {
        if (ids.size() == 64) break;
        ids.push_back(id);
        ids.push_back(id);
    }
    for (std::size_t k = 0; k + 1 < bytes.size() && k < 16; k += 2) ids.push_back(std::int8_t(bytes[k]));
    return ids;
}

void checkText(const std::string& text) {
    if (!platform::unicode::isValidUtf8(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::asr;
    static const platform::TemporaryFolder folder("kestrune-asr-vocabulary-fuzz-");
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::fault);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder.path() / "vocab.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    try {
        const Tokenizer tokenizer(file);
        std::vector<std::int64_t> ids;
        for (const auto& [id, piece] : tokenizer.idToToken()) {
            if (ids.size() == 64) break;
            ids.push_back(id);
        }
        checkText(tokenizer.decode(ids));
    } catch (const nlohmann::json::exception&) {
    } catch (const kestrune::ASRError&) {  // ids no model takes, or one id given two pieces
    }
    try {
        const auto vocabulary = readIdVocabulary(file);
        checkText(CoherePipeline::convertTokensToText(someIds(vocabulary, bytes), vocabulary));
    } catch (const std::exception&) {
    }
    try {
        const auto vocabulary = CoherePipeline::loadVocabulary(folder.path());
        checkText(CoherePipeline::convertTokensToText(someIds(vocabulary, bytes), vocabulary));
    } catch (const std::exception&) {
    }
    return 0;
}
