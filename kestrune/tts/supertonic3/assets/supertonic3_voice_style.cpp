#include "kestrune/tts/supertonic3/assets/supertonic3_voice_style.hpp"

#include <cstring>
#include <stdexcept>

#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_json_member.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::tts {

namespace {

Supertonic3VoiceStyleData::Component component(const nlohmann::json& root, const char* key) {
    std::string where = "\"" + std::string(key) + "\"";
    const auto& c = supertonic3JsonMember(root, key, "the voice style");
    Supertonic3VoiceStyleData::Component out;
    const auto& data = supertonic3JsonMember(c, "data", where);
    if (!data.is_array()) throw std::runtime_error("'data' in " + where + " is not an array");
    for (const auto& outer : data) {
        if (!outer.is_array()) throw std::runtime_error("'data' in " + where + " is not three levels of arrays");
        auto& o = out.data.emplace_back();
        for (const auto& middle : outer) {
            if (!middle.is_array()) throw std::runtime_error("'data' in " + where + " is not three levels of arrays");
            auto& m = o.emplace_back();
            for (const auto& value : middle) {
                if (!value.is_number()) throw std::runtime_error("'data' in " + where + " holds a value that is not a number");
                m.push_back(value.get<float>());
            }
        }
    }
    const auto& dims = supertonic3JsonMember(c, "dims", where);
    if (!dims.is_array()) throw std::runtime_error("'dims' in " + where + " is not an array");
    for (const auto& d : dims) {
        if (!d.is_number_integer()) throw std::runtime_error("'dims' in " + where + " holds a value that is not an integer");
        out.dims.push_back(d.get<int64_t>());
    }
    const auto& type = supertonic3JsonMember(c, "type", where);
    if (!type.is_string()) throw std::runtime_error("'type' in " + where + " is not a string");
    out.type = type.get<std::string>();
    return out;
}

nlohmann::json encoded(const Supertonic3VoiceStyleData::Component& c) {
    return {{"data", c.data}, {"dims", c.dims}, {"type", c.type}};
}

// Innermost arrays in order; the length is not compared with the dims.
std::vector<float> flatten(const std::vector<std::vector<std::vector<float>>>& data, const std::vector<int64_t>& dims) {
    int64_t product = 1;
    for (int64_t d : dims) product *= d;
    std::vector<float> out;
    if (product > 0 && product < (int64_t(1) << 28)) out.reserve(size_t(product));
    for (const auto& outer : data) {
        for (const auto& inner : outer) out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

}  // namespace

Supertonic3VoiceStyleData Supertonic3VoiceStyleData::decode(const std::string& json) {
    nlohmann::json root;
    try {
        root = platform::parseJsonTree(json);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    Supertonic3VoiceStyleData d;
    d.styleTtl = component(root, "style_ttl");
    d.styleDp = component(root, "style_dp");
    return d;
}

std::string Supertonic3VoiceStyleData::encode() const {
    return nlohmann::json{{"style_ttl", encoded(styleTtl)}, {"style_dp", encoded(styleDp)}}.dump();
}

Supertonic3VoiceStyle Supertonic3VoiceStyle::load(const std::filesystem::path& file) {
    std::string text;
    try {
        text = platform::readTextFile(file);
    } catch (const platform::FileError& e) {
        throw Supertonic3Error::voiceStyleLoadFailed(file.string(), e.reason());
    }
    Supertonic3VoiceStyleData data;
    try {
        data = Supertonic3VoiceStyleData::decode(text);
    } catch (const std::exception& e) {
        throw Supertonic3Error::voiceStyleLoadFailed(file.string(), std::string("decode: ") + e.what());
    }
    using namespace Supertonic3Constants;
    const std::vector<int64_t> ttl = {1, ttlStyleTokens, ttlStyleDim}, dp = {1, dpStyleTokens, dpStyleDim};
    if (data.styleTtl.dims != ttl) throw Supertonic3Error::voiceStyleShapeMismatch("style_ttl", ttl, data.styleTtl.dims);
    if (data.styleDp.dims != dp) throw Supertonic3Error::voiceStyleShapeMismatch("style_dp", dp, data.styleDp.dims);
    Supertonic3VoiceStyle style;
    style.name = file.stem().string();
    style.ttlValues = flatten(data.styleTtl.data, data.styleTtl.dims);
    style.ttlDims = data.styleTtl.dims;
    style.dpValues = flatten(data.styleDp.data, data.styleDp.dims);
    style.dpDims = data.styleDp.dims;
    return style;
}

}  // namespace kestrune::tts
