// Reads arbitrary bytes as the three downloaded tokenizer files, cut at the first two zero bytes
// into "vocab.json", "merges.txt" and "added_tokens.json": every failure must be a refusal, and a
// tokenizer that loads must encode text into ids of its own files only and check them against
// the embedding table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"
#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

using kestrune::tts::ChatterboxError;
using kestrune::tts::ChatterboxNanoTokenizer;

// The part of `bytes` before the next zero byte from `at`, moving `at` past it.
std::string_view nextPart(std::string_view bytes, std::size_t& at) {
    if (at > bytes.size()) return {};
    std::size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view part = bytes.substr(at, end - at);
    at = end + 1;
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::TemporaryFolder folder("kestrune-nano-tokenizer-fuzz-");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (const char* name : {"vocab.json", "merges.txt", "added_tokens.json"}) {
        const std::string_view part = nextPart(bytes, at);
        std::ofstream(folder.path() / name, std::ios::binary | std::ios::trunc)
            .write(part.data(), std::streamsize(part.size()));
    }
    try {
        const ChatterboxNanoTokenizer tokenizer(folder.path() / "vocab.json", folder.path() / "merges.txt",
                                                folder.path() / "added_tokens.json");
        std::set<std::int64_t> known;
        for (const auto& [token, id] : tokenizer.vocab()) known.insert(id);
        for (const auto& token : tokenizer.addedTokens()) known.insert(token.id);
        std::vector<std::string> texts{"Hello world, it's 2024 \u2014 w\u00F6rld\t\u4F60\u597D<|endoftext|>..."};
        if (platform::unicode::isValidUtf8(bytes)) texts.emplace_back(bytes.substr(0, 256));
        for (const auto& text : texts) {
            for (const std::int64_t id : tokenizer.encode(ChatterboxNanoTokenizer::puncNorm(text)))
                if (!known.contains(id)) std::abort();
        }
        try {
            tokenizer.validate(kestrune::tts::ChatterboxNanoConstants::textVocabSize);
            for (const std::int64_t id : known)
                if (id < 0 || id >= kestrune::tts::ChatterboxNanoConstants::textVocabSize) std::abort();
        } catch (const ChatterboxError&) {
        }
    } catch (const ChatterboxError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return 0;
}
