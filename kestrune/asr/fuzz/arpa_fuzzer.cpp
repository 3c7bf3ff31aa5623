// Reads arbitrary bytes as an ARPA file; whatever loads must score any word without failing.
// An input whose first byte is 1 is the rest repeated past a mebibyte, so that lines longer
// than the reader keeps are reached too.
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
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes.front() == '\x01' && bytes.size() > 1) {
        const std::string piece = bytes.substr(1);
        bytes.clear();
        while (bytes.size() <= (std::size_t(1) << 20)) bytes += piece;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    const auto model = kestrune::asr::ARPALanguageModel::load(path);
    for (const auto& [word, entry] : model.unigrams) {
        (void)model.score(word, std::nullopt);
        (void)model.score("unknown", word);
    }
    return 0;
}
