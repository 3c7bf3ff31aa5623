// Reads arbitrary bytes as an ARPA file; whatever loads must score any word without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrune/asr/parakeet/sliding_window/ctc/arpa_language_model.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (test_support::fuzz::scratchFolder() / "model.arpa").string();
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::fault);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto model = kestrune::asr::ARPALanguageModel::load(path);
    for (const auto& [word, entry] : model.unigrams) {
        (void)model.score(word, std::nullopt);
        (void)model.score("unknown", word);
    }
    return 0;
}
