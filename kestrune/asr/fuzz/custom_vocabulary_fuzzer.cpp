// Reads arbitrary bytes as a custom vocabulary file of either format; a file that loads must
// hold only terms with text and clamped similarities.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "test_support/fuzz/scratch_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrune::asr::CustomVocabularyContext;
    static const std::string path = (test_support::fuzz::scratchFolder() / "vocabulary").string();
    kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::fault);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    try {
        const auto vocabulary = CustomVocabularyContext::loadVocabularyFile(path);
        for (const auto& term : vocabulary.terms) {
            if (term.text.empty()) std::abort();
            if (term.minSimilarity && !(*term.minSimilarity >= 0 && *term.minSimilarity <= 1)) std::abort();
        }
    } catch (const nlohmann::json::exception&) {
    } catch (const kestrune::asr::VocabularyDecodingError&) {
    } catch (const std::runtime_error&) {  // text that is not UTF-8
    }
    return 0;
}
