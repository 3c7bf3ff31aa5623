// Reads arbitrary bytes as the LuxTts lexicon (first byte % 3 == 0: the compressed file as is;
// 1: lexicon text, compressed here) or as the auxiliary JSON file (2), each beside a good copy
// of the other file: every failure must be a refusal, and a converter that loads must look up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/lux_tts/g2p/raw_deflate.hpp"
#include "kestrune/tts/lux_tts/lux_tts_error.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrune::tts;
    if (size == 0) return 0;
    const std::filesystem::path& folder = test_support::fuzz::scratchFolder();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto lexicon = folder / LuxTtsG2p::lexiconFileName;
    const auto aux = folder / LuxTtsG2p::auxFileName;
    const std::string goodAux = R"({"phrases":{},"homographs":{},"flag_sets":{},"letters":{"a":"ˈeɪ"}})";
    switch (data[0] % 3) {
        case 0: write(lexicon, bytes); write(aux, goodAux); break;
        case 1: write(lexicon, raw_deflate::deflate(bytes)); write(aux, goodAux); break;
        default: write(lexicon, raw_deflate::deflate("a\tə\n")); write(aux, bytes); break;
    }
    try {
        const LuxTtsG2p g2p(lexicon, aux);
        (void)g2p.lookup("a");
        (void)g2p.lookup("Don\u2019t");
        (void)g2p.phrase("a b");
    } catch (const LuxTtsError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
