#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_voice_pack.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include <nlohmann/json.hpp>

#include "kestrune/shared/item_exists.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {
namespace {

static_assert(std::endian::native == std::endian::little, "voice packs are stored little-endian");

constexpr std::size_t columns = 256;

}  // namespace

KokoroAneVoicePack::KokoroAneVoicePack(std::vector<float> storage) : storage_(std::move(storage)) {
    if (storage_.size() != elementCount) {
        throw KokoroAneError::invalidVoicePack("expected 130560 fp32 elements, got " + std::to_string(storage_.size()));
    }
}

KokoroAneVoicePack KokoroAneVoicePack::load(const std::filesystem::path& file) {
    if (!itemExists(file)) {
        throw KokoroAneError::voicePackMissing(file);
    }
    const std::string bytes = platform::readRegularFile(file);
    if (bytes.size() % 4 != 0) {
        throw KokoroAneError::invalidVoicePack("file size " + std::to_string(bytes.size()) +
                                               " is not a multiple of sizeof(Float)=4");
    }
    std::vector<float> values(bytes.size() / 4);
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
    return KokoroAneVoicePack(std::move(values));
}

KokoroAneVoicePack KokoroAneVoicePack::loadFromJSON(std::string_view json) {
    const nlohmann::json document = platform::parseJsonTree(json);
    if (!document.is_object()) throw KokoroAneError::invalidVoicePack("JSON voice pack is not an object");
    std::vector<float> values;
    values.reserve(elementCount);
    for (int row = 1; row <= 510; ++row) {
        const auto found = document.find(std::to_string(row));
        const bool usable = found != document.end() && found->is_array() && found->size() == columns &&
                            std::all_of(found->begin(), found->end(), [](const auto& v) { return v.is_number(); });
        if (!usable) {
            throw KokoroAneError::invalidVoicePack("JSON voice pack row " + std::to_string(row) +
                                                   " missing or not 256 numbers");
        }
        for (const auto& value : *found) values.push_back(value.get<float>());
    }
    return KokoroAneVoicePack(std::move(values));
}

std::string KokoroAneVoicePack::binaryData() const {
    std::string bytes(binarySize, '\0');
    std::memcpy(bytes.data(), storage_.data(), binarySize);
    return bytes;
}

std::pair<std::vector<float>, std::vector<float>> KokoroAneVoicePack::slice(long long phonemeCount) const {
    const auto row = static_cast<std::size_t>(std::clamp<long long>(phonemeCount - 1, 0, 509));
    const auto start = storage_.begin() + std::ptrdiff_t(row * columns);
    return {std::vector<float>(start + 128, start + 256), std::vector<float>(start, start + 128)};
}

}  // namespace kestrune::tts
