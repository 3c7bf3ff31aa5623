// Feeds arbitrary bytes to the description-file loader as tokenizer.json (and, from the
// first line, tokenizer_config.json), then tokenizes a little text with what was built.
// Any failure must be an exception, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tarvenic/config/bom_preserving_json.hpp"
#include "tarvenic/tokenizers/pre_trained_tokenizer.hpp"

using namespace tarvenic;

namespace {

hub::Config parse(std::string_view bytes, const char* fallback) {
    try {
        return hub::Config::convertToBinaryDistinctKeys(hub::bomPreservingJsonObject(bytes));
    } catch (const hub::JsonReadError&) {
        return hub::Config::convertToBinaryDistinctKeys(hub::bomPreservingJsonObject(fallback));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view configBytes = newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view dataBytes = newline == std::string_view::npos ? input : input.substr(newline + 1);
    const hub::Config config = parse(configBytes, R"({"tokenizer_class": "GPT2Tokenizer"})");
    hub::Config description;
    try {
        description = hub::Config::convertToBinaryDistinctKeys(hub::bomPreservingJsonObject(dataBytes));
    } catch (const hub::JsonReadError&) {
        return 0;
    }
    try {
        const tokenizers::PreTrainedTokenizer tokenizer(config, description, false);
        for (const char* text : {"Hello world, it's 2024!", "caf\xC3\xA9 e\xCC\x81 \xF0\x9F\x98\x80", "", "a  b\n"}) {
            const auto ids = tokenizer.encode(text);
            (void)tokenizer.decode(ids, true);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
