// Reads arbitrary bytes as a SentencePiece model (first byte even) or as a built-in voice
// file (odd): every failure must be a refusal, and a model that loads must encode text.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_loader.hpp"
#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::fault);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        try {
            kestrune::tts::SentencePieceTokenizer tokenizer(bytes);
            (void)tokenizer.encode("Hello w\u00F6rld  \t\u4F60\u597D");
        } catch (const kestrune::tts::SentencePieceProto::ParseFailure&) {
        }
        return 0;
    }
    const std::filesystem::path& pack = test_support::fuzz::scratchFolder();
    std::filesystem::create_directories(pack / "constants_bin");
    std::ofstream(pack / "constants_bin" / "v.safetensors", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    try {
        (void)kestrune::tts::PocketTtsConstantsLoader::loadVoice("v", pack);
    } catch (const kestrune::tts::PocketTtsConstantsLoader::LoadError&) {
    }
    return 0;
}
