// Reads arbitrary bytes as a multilingual streaming variant's "metadata.json" and "tokenizer.json",
// cut at the first zero byte: every failure must be a refusal, and the tagged vocabulary that
// loads must turn ids into UTF-8 text without its language tags, and find the tags it holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/nemotron_multilingual_tokenizer.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

using namespace kestrune::asr;

void checkText(const std::string& text) {
    if (!platform::unicode::isValidUtf8(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::TemporaryFolder folder("kestrune-multilingual-vocabulary-fuzz-");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = std::min(bytes.find('\0'), bytes.size());
    const std::string_view metadata = bytes.substr(0, cut);
    const std::string_view vocabulary = cut < bytes.size() ? bytes.substr(cut + 1) : std::string_view();

    NemotronMultilingualStreamingConfig config;
    try {
        config = NemotronMultilingualStreamingConfig::fromJsonText(metadata);
        for (const char* language : {"pt_BR", "EN-us", "de", "-", ""}) (void)config.promptId(language);
    } catch (const kestrune::ASRError&) {
    } catch (const nlohmann::json::exception&) {
    }
    if (config.langTagTokenIds.empty()) config.langTagTokenIds = {0, 1, 2, -1};

    const auto file = folder.path() / "tokenizer.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(vocabulary.data(), std::streamsize(vocabulary.size()));
    try {
        const NemotronMultilingualTokenizer tokenizer(file, config.langTagTokenIds);
        std::vector<std::int64_t> ids;
        for (const auto& [id, piece] : tokenizer.base().idToToken()) {
            if (ids.size() == 64) break;
            ids.push_back(id);
        }
        ids.insert(ids.end(), config.langTagTokenIds.begin(), config.langTagTokenIds.end());
        for (std::size_t k = 0; k < vocabulary.size() && k < 16; ++k) ids.push_back(std::int8_t(vocabulary[k]));
        const auto decoded = tokenizer.decode(ids);
        checkText(decoded.text);
        if (decoded.detectedLanguage) checkText(*decoded.detectedLanguage);
        for (const std::int64_t id : ids) {
            if (!tokenizer.isLanguageTag(id)) continue;
            if (const auto piece = tokenizer.rawToken(id)) {
                const auto tag = tokenizer.langTagTokenId(NemotronMultilingualTokenizer::stripAngleBrackets(*piece));
                // Only a piece in angle brackets names a language, and then some tag has it.
                if (piece->size() >= 2 && piece->front() == '<' && piece->back() == '>' &&
                    (!tag || tokenizer.rawToken(*tag) != *piece))
                    std::abort();
            }
        }
    } catch (const kestrune::ASRError&) {  // ids no model takes, or one id given two pieces
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
