// Reads arbitrary bytes as a downloaded "tokenizer.json" and as a speaker reference record:
// every failure must be a refusal, a tokenizer that loads must encode text and lay out a prompt,
// and a reference that loads must hold codes of the codebook only and read back from its own
// record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/neu_tts/tokenizer/neu_tts_bpe_tokenizer.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

using kestrune::tts::NeuTtsBpeTokenizer;
namespace NeuTtsPrompt = kestrune::tts::NeuTtsPrompt;

void driveTokenizer(const std::filesystem::path& file, const std::string& bytes) {
    try {
        const NeuTtsBpeTokenizer tokenizer(file);
        std::vector<std::string> texts{"Hello world, 2024 'll\n<|TEXT_PROMPT_START|> w\u00F6rld \u4F60\u597D", ""};
        if (platform::unicode::isValidUtf8(bytes)) texts.push_back(bytes.substr(0, 256));
        for (const auto& text : texts) {
            for (const std::int64_t id : tokenizer.encode(text)) {
                bool known = false;
                for (const auto& [token, value] : tokenizer.vocab()) known = known || value == id;
                if (!known) std::abort();  // every id comes from the vocabulary
            }
        }
        const NeuTtsPrompt::SpeakerReference reference{{0, 1, 65535}, "Hi there."};
        for (const char* emotion : {"neutral", "happy"}) {
            try {
                const auto ids = NeuTtsPrompt::buildIds(tokenizer, texts.back(), reference, emotion);
                if (ids.size() > 768) std::abort();
                (void)NeuTtsPrompt::extractCodes(tokenizer, ids);
            } catch (const NeuTtsPrompt::PromptError&) {
            }
        }
    } catch (const NeuTtsBpeTokenizer::TokenizerError&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const platform::unicode::RegexError&) {
    }
}

void driveReference(const std::filesystem::path& file) {
    try {
        const auto reference = NeuTtsPrompt::SpeakerReference::load(file);
        for (const std::int64_t code : reference.codes)
            if (code < 0 || code > 65535) std::abort();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << reference.json();
        const auto again = NeuTtsPrompt::SpeakerReference::load(file);
        if (again.codes != reference.codes || again.text != reference.text) std::abort();
    } catch (const nlohmann::json::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::TemporaryFolder folder("kestrune-neu-tts-fuzz-");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = folder.path() / "tokenizer.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    driveTokenizer(file, bytes);
    driveReference(file);
    return 0;
}
