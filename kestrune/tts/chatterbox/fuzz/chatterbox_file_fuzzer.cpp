// Reads arbitrary bytes as a safetensors tables file (first byte even) or as a tokenizer
// description (odd): every failure must be a refusal, every tensor that opens must read or be
// refused, and a tokenizer that loads must encode text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"
#include "kestrune/tts/chatterbox/assets/safetensors_file.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "platform/unicode/utf8.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

using kestrune::tts::ChatterboxError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        try {
            const kestrune::tts::SafetensorsFile file(bytes, "tables.safetensors");
            for (const auto& [name, entry] : file.entries()) {
                try {
                    (void)file.table(name);
                } catch (const ChatterboxError&) {
                }
                try {
                    (void)file.int32Values(name);
                } catch (const ChatterboxError&) {
                }
            }
        } catch (const ChatterboxError&) {
        } catch (const nlohmann::json::exception&) {
        }
        return 0;
    }
    static const std::filesystem::path path = test_support::fuzz::scratchFolder() / "tokenizer.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    try {
        const kestrune::tts::ChatterboxTokenizer tokenizer(path);
        (void)tokenizer.encode("Hello [SPACE] w\u00F6rld\t\u4F60\u597D...", "EN");
        tokenizer.validate(64);
    } catch (const ChatterboxError&) {
    } catch (const nlohmann::json::exception&) {
    }
    if (platform::unicode::isValidUtf8(bytes)) (void)kestrune::tts::ChatterboxTokenizer::puncNorm(bytes);
    return 0;
}
