#include "kestrune/tts/supertonic3/assets/supertonic3_config.hpp"

#include <stdexcept>

#include "kestrune/tts/supertonic3/assets/supertonic3_json_member.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

const Supertonic3Config Supertonic3Config::defaults{};

namespace {

// Each value sizes a division or an array: from 1 to `most`, so that none divides by zero,
// none gives a negative size and their products stay countable.
int64_t integer(const nlohmann::json& object, const char* key, const std::string& where, int64_t most) {
    const auto& v = supertonic3JsonMember(object, key, where);
    if (!v.is_number_integer()) throw std::runtime_error("'" + std::string(key) + "' in " + where + " is not an integer");
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(most))
        throw std::runtime_error("'" + std::string(key) + "' in " + where + " is not from 1 to " + std::to_string(most));
    const int64_t value = v.get<int64_t>();
    if (value < 1 || value > most)
        throw std::runtime_error("'" + std::string(key) + "' in " + where + " is not from 1 to " + std::to_string(most));
    return value;
}

}  // namespace

Supertonic3Config Supertonic3Config::decode(const std::string& json) {
    nlohmann::json root;
    try {
        root = platform::parseJsonTree(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    Supertonic3Config c;
    const auto& ae = supertonic3JsonMember(root, "ae", "tts.json");
    c.ae.sampleRate = integer(ae, "sample_rate", "\"ae\"", 768000);
    c.ae.baseChunkSize = integer(ae, "base_chunk_size", "\"ae\"", 1 << 16);
    const auto& ttl = supertonic3JsonMember(root, "ttl", "tts.json");
    c.ttl.chunkCompressFactor = integer(ttl, "chunk_compress_factor", "\"ttl\"", 1 << 10);
    c.ttl.latentDim = integer(ttl, "latent_dim", "\"ttl\"", 1 << 12);
    return c;
}

std::string Supertonic3Config::encode() const {
    nlohmann::json root = {
        {"ae", {{"sample_rate", ae.sampleRate}, {"base_chunk_size", ae.baseChunkSize}}},
        {"ttl", {{"chunk_compress_factor", ttl.chunkCompressFactor}, {"latent_dim", ttl.latentDim}}},
    };
    return root.dump();
}

}  // namespace kestrune::tts
