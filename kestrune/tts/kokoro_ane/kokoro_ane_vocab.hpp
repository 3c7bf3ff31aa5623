// The Kokoro phoneme alphabet: each symbol's token id, read from "vocab.json", and the encoder
// that turns a phoneme string into the first stage's ids (0 before and after, at most 510
// Unicode scalars in between). A plain value; any thread may use it.
//
//   auto vocab = KokoroAneVocab::load(folder / "vocab.json");
//   std::vector<std::int32_t> ids = vocab.encode("həlˈoʊ");   // {0, ..., 0}
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

class KokoroAneVocab {
public:
    // Keys are single characters; canonically equivalent forms are one key.
    explicit KokoroAneVocab(std::unordered_map<std::string, std::int32_t> map);

    // vocabMissing, vocabParseFailed, or the file's read or parse error. Members whose name is not
    // one character, or whose value is not a 32-bit integer as written (3.0 is not), are ignored.
    static KokoroAneVocab load(const std::filesystem::path& file);
    // Unicode scalars, the measure the encoder's limit applies to.
    static std::size_t phonemeLength(std::string_view phonemes);

    // phonemeSequenceTooLong past 510 scalars; scalars without an id are skipped.
    std::vector<std::int32_t> encode(std::string_view phonemes) const;

    const std::unordered_map<std::string, std::int32_t>& map() const { return map_; }

private:
    std::unordered_map<std::string, std::int32_t> map_;
};

}  // namespace kestrune::tts
