// One Kokoro voice: 510 rows (one per phoneme count 1...510) of 256 32-bit floats, columns 0-127
// the timbre style and 128-255 the prosody style. Read from its binary file (522,240 bytes of
// little-endian floats, no header) or its JSON form (members "1" ... "510"). An immutable value.
//
//   auto pack = KokoroAneVoicePack::load(folder / "af_heart.bin");
//   auto [styleS, styleTimbre] = pack.slice(phonemeCount);
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::tts {

class KokoroAneVoicePack {
public:
    static constexpr std::size_t elementCount = 510 * 256;
    static constexpr std::size_t binarySize = elementCount * 4;

    // invalidVoicePack unless it holds exactly 130,560 values.
    explicit KokoroAneVoicePack(std::vector<float> storage);

    // voicePackMissing, invalidVoicePack, or the read error.
    static KokoroAneVoicePack load(const std::filesystem::path& file);
    // invalidVoicePack for a wrong shape; a JSON syntax error as the parser reports it.
    static KokoroAneVoicePack loadFromJSON(std::string_view json);

    // The binary form: 522,240 bytes.
    std::string binaryData() const;
    // (styleS, styleTimbre) of row clamp(count - 1, 0, 509).
    std::pair<std::vector<float>, std::vector<float>> slice(long long phonemeCount) const;

    const std::vector<float>& storage() const { return storage_; }

private:
    std::vector<float> storage_;
};

}  // namespace kestrune::tts
