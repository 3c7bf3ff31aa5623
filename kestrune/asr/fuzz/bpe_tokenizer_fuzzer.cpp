// Reads arbitrary bytes as a tokenizer description and, when they are none, encodes them as text
// with a small fixed tokenizer; neither may fail other than with the tokenizer's or the JSON reader's error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/bpe_tokenizer.hpp"

namespace {

const char* const fixedTokenizer =
    R"({"model": {"type": "BPE", "vocab": {"<unk>": 0, "\u2581": 1, "a": 2, "b": 3, "ab": 4, "\u2581ab": 5},)"
    R"( "merges": ["a b", "\u2581 ab"]}, "added_tokens": [{"id": 7, "content": "<pad>"}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrune::asr::BpeTokenizer;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto tokenizer = BpeTokenizer::parse(bytes);
        (void)tokenizer->encode("ab a\u00e9b", true, true);
    } catch (const nlohmann::json::exception&) {
        static const auto fixed = BpeTokenizer::parse(fixedTokenizer);
        (void)fixed->encode(bytes, true, true);
    } catch (const BpeTokenizer::Error&) {
        static const auto fixed = BpeTokenizer::parse(fixedTokenizer);
        (void)fixed->encode(bytes, true, true);
        (void)fixed->encode(bytes, false, false);
    }
    return 0;
}
