#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_loader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/safetensors_header.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts::PocketTtsConstantsLoader {

namespace {

static_assert(std::endian::native == std::endian::little, "float files are copied as stored, little-endian");

namespace fs = std::filesystem;

const AppLogger& pocketTtsConstantsLoaderLogger() {
    static const AppLogger l("PocketTtsConstantsLoader");
    return l;
}

std::vector<float> floatsOf(std::string_view bytes, size_t count) {
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data(), count * 4);
    return values;
}

enum class CountRule { exactly, wholeRows };

std::vector<float> readFloatFile(const fs::path& path, const std::string& name, CountRule rule, int64_t expected) {
    if (!fs::exists(path)) throw LoadError::fileNotFound(name);
    std::string bytes = platform::readRegularFile(path);
    int64_t n = int64_t(bytes.size() / 4);
    bool ok = rule == CountRule::exactly ? n == expected : (n > 0 && n % expected == 0);
    if (!ok) throw LoadError::invalidSize(name, expected, n);
    return floatsOf(bytes, size_t(n));
}

std::string listText(const std::vector<int64_t>& values) {
    std::string out = "[";
    for (size_t k = 0; k < values.size(); ++k) out += (k ? ", " : "") + std::to_string(values[k]);
    return out + "]";
}

struct SafetensorsTensor {
    std::string dtype;
    std::vector<int64_t> shape;
    int64_t byteOffset = 0;
    int64_t byteCount = 0;
};

// Numbers read as 64-bit integers; a fraction is dropped.
std::optional<int64_t> integer(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? std::nullopt
                                                                                                          : std::optional(v.get<int64_t>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!(d > -9.2e18 && d < 9.2e18)) return std::nullopt;
        return int64_t(d);
    }
    return std::nullopt;
}

std::map<std::string, SafetensorsTensor> parseSafetensors(std::string_view bytes, const std::string& label) {
    const std::string L = label + ".safetensors: ";
    int64_t size = int64_t(bytes.size());
    SafetensorsHeader header;
    try {
        header = readSafetensorsHeader(bytes, [&](SafetensorsHeaderProblem problem, uint64_t h) {
            switch (problem) {
                case SafetensorsHeaderProblem::truncated: throw LoadError::invalidSize(L + "too small", 8, size);
                case SafetensorsHeaderProblem::lengthBeyondInt64:
                    throw LoadError::invalidSize(L + "header length " + std::to_string(h) + " exceeds Int.max",
                                                 INT64_MAX, size);
                case SafetensorsHeaderProblem::lengthBeyondFile:
                    throw LoadError::invalidSize(L + "header overflow", size, int64_t(h));
                case SafetensorsHeaderProblem::notAnObject:
                    throw LoadError::malformed(L + "header is not a JSON object");
            }
        });
    } catch (const nlohmann::json::exception& e) {
        throw LoadError::malformed(L + "header JSON parse failed: " + e.what());
    }
    const int64_t H = header.dataStart - 8;
    std::map<std::string, SafetensorsTensor> tensors;
    for (const auto& [name, entry] : header.tensors.items()) {
        if (name == "__metadata__" || !entry.is_object()) continue;
        auto dtype = entry.find("dtype");
        auto shape = entry.find("shape");
        auto offsets = entry.find("data_offsets");
        if (dtype == entry.end() || !dtype->is_string() || shape == entry.end() || !shape->is_array() ||
            offsets == entry.end() || !offsets->is_array() || offsets->size() != 2) {
            throw LoadError::malformed(L + "malformed entry '" + name + "'");
        }
        SafetensorsTensor t;
        t.dtype = dtype->get<std::string>();
        for (const auto& d : *shape) {
            auto v = integer(d);
            if (!v) throw LoadError::malformed(L + "bad shape for '" + name + "'");
            t.shape.push_back(*v);
        }
        auto begin = integer((*offsets)[0]), end = integer((*offsets)[1]);
        if (!begin || !end) throw LoadError::malformed(L + "bad offsets for '" + name + "'");
        if (*begin < 0) throw LoadError::invalidSize(L + "negative offset for '" + name + "'", 0, *begin);
        if (*end < *begin) throw LoadError::invalidSize(L + "negative span for '" + name + "'", *begin, *end);
        // last = 8 + H + end; 8 + H is within the file, so only end can overflow it.
        bool overflow = *end > INT64_MAX - (8 + H);
        int64_t last = overflow ? INT64_MAX : 8 + H + *end;
        if (overflow || last > size) throw LoadError::invalidSize(L + "tensor '" + name + "' overflows file", size, last);
        int64_t count = *end - *begin;
        t.byteOffset = 8 + H + *begin;
        t.byteCount = count;
        tensors[name] = std::move(t);
    }
    return tensors;
}

// "3", "03" and "+3" name layer 3.
std::optional<int64_t> layerIndex(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t k = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') negative = text[k++] == '-';
    if (k == text.size()) return std::nullopt;
    int64_t value = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        int digit = text[k] - '0';
        if (value > (INT64_MAX - digit) / 10) {
            // INT64_MIN is the one value past INT64_MAX's magnitude.
            if (negative && k + 1 == text.size() && value == INT64_MAX / 10 && digit == 8) return INT64_MIN;
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

PocketTtsVoiceCacheSnapshot loadVoiceSnapshot(const fs::path& file, const std::string& voiceName) {
    const std::string V = voiceName + ".safetensors: ";
    std::string bytes = platform::readRegularFile(file);
    auto tensors = parseSafetensors(bytes, voiceName);
    std::map<int64_t, const SafetensorsTensor*> caches, offsets;
    const std::string prefix = "transformer.layers.";
    for (const auto& [name, tensor] : tensors) {
        if (name.rfind(prefix, 0) != 0) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) continue;
        auto index = layerIndex(rest.substr(0, dot));
        if (!index) continue;
        auto tail = rest.substr(dot);
        if (tail == ".self_attn/cache") {
            caches[*index] = &tensor;
        } else if (tail == ".self_attn/offset") {
            offsets[*index] = &tensor;
        }
    }
    if (caches.empty()) throw LoadError::invalidSize(V + "no transformer.layers.*.self_attn/cache entries", 1, 0);
    std::vector<int64_t> cacheIndices, offsetIndices;
    for (const auto& [i, t] : caches) cacheIndices.push_back(i);
    for (const auto& [i, t] : offsets) offsetIndices.push_back(i);
    if (cacheIndices != offsetIndices) {
        throw LoadError::malformed(V + "cache/offset layer indices differ (caches: " + listText(cacheIndices) +
                                   ", offsets: " + listText(offsetIndices) + ")");
    }
    for (size_t i = 0; i < cacheIndices.size(); ++i) {
        if (cacheIndices[i] != int64_t(i)) {
            throw LoadError::invalidSize(V + "layer indices not contiguous (gap at " + std::to_string(i) + ")", int64_t(i),
                                         cacheIndices[i]);
        }
    }
    const auto& reference = caches[0]->shape;
    if (reference.size() != 5 || reference[0] != 2 || reference[1] != 1 || reference[3] != 16 || reference[4] != 64) {
        throw LoadError::malformed(V + "unexpected cache shape " + listText(reference));
    }
    PocketTtsVoiceCacheSnapshot snapshot;
    for (int64_t i = 0; i < int64_t(cacheIndices.size()); ++i) {
        const auto& cache = *caches[i];
        const auto& offset = *offsets[i];
        if (cache.shape != reference) {
            throw LoadError::malformed(V + "cache shape mismatch at layer " + std::to_string(i) + " (" + listText(cache.shape) +
                                       " vs " + listText(reference) + ")");
        }
        if (cache.dtype != "F32") {
            throw LoadError::malformed(V + "layer " + std::to_string(i) + " cache dtype " + cache.dtype + " (want F32)");
        }
        if (offset.dtype != "I64" || offset.shape != std::vector<int64_t>{1}) {
            throw LoadError::malformed(V + "layer " + std::to_string(i) + " offset shape/dtype unexpected (" +
                                       listText(offset.shape) + ", " + offset.dtype + ")");
        }
        if (offset.byteCount < 8) {
            throw LoadError::invalidSize(V + "layer " + std::to_string(i) + " offset holds fewer than 8 bytes", 8, offset.byteCount);
        }
        PocketTtsVoiceCacheSnapshot::LayerCache layer;
        layer.cache = floatsOf(std::string_view(bytes).substr(size_t(cache.byteOffset)), size_t(cache.byteCount / 4));
        std::memcpy(&layer.offset, bytes.data() + offset.byteOffset, 8);
        snapshot.layers.push_back(std::move(layer));
    }
    snapshot.cacheSeqLen = reference[2];
    return snapshot;
}

const char* kindName(LoadError::Kind kind) {
    switch (kind) {
        case LoadError::Kind::fileNotFound: return "file not found";
        case LoadError::Kind::invalidSize: return "invalid size";
        case LoadError::Kind::malformed: return "malformed";
        case LoadError::Kind::tokenizerLoadFailed: return "tokenizer load failed";
    }
    return "load failed";
}

}  // namespace

LoadError::LoadError(Kind kind, std::string text, int64_t expected, int64_t actual)
    : kind_(kind), text_(std::move(text)), expected_(expected), actual_(actual) {
    description_ = std::string("PocketTTS constants ") + kindName(kind_) + ": " + text_;
    if (kind_ == Kind::invalidSize) {
        description_ += " (expected " + std::to_string(expected_) + ", got " + std::to_string(actual_) + ")";
    }
}

PocketTtsConstantsBundle load(const fs::path& directory) {
    fs::path c = directory / "constants_bin";
    auto bos = readFloatFile(c / "bos_emb.bin", "bos_emb", CountRule::exactly, 32);
    auto table = readFloatFile(c / "text_embed_table.bin", "text_embed_table", CountRule::wholeRows, 1024);
    fs::path tokenizerPath = c / "tokenizer.model";
    if (!fs::exists(tokenizerPath)) throw LoadError::fileNotFound("tokenizer.model");
    std::string model = platform::readRegularFile(tokenizerPath);
    std::optional<SentencePieceTokenizer> tokenizer;
    try {
        tokenizer.emplace(model);
    } catch (const SentencePieceProto::ParseFailure& e) {
        throw LoadError::tokenizerLoadFailed(e.what());
    }
    std::optional<std::vector<float>> bosBeforeVoice;
    fs::path before = c / "bos_before_voice.bin";
    if (!fs::exists(before)) {
        pocketTtsConstantsLoaderLogger().debug(
            "PocketTTS constants_bin/bos_before_voice.bin not present; cloned-voice v1 prefill will fail until the language "
            "pack is updated");
    } else {
        bosBeforeVoice = readFloatFile(before, "bos_before_voice", CountRule::exactly, 1024);
    }
    pocketTtsConstantsLoaderLogger().info("Loaded PocketTTS constants from " + directory.filename().string());
    return {std::move(bos), std::move(table), std::move(*tokenizer), std::move(bosBeforeVoice)};
}

std::string sanitizedVoiceName(std::string_view voiceName) {
    std::string sanitized;
    for (size_t position = 0; position < voiceName.size();) {
        size_t start = position;
        char32_t c = platform::unicode::decodeNext(voiceName, position);
        auto category = platform::unicode::generalCategory(c);
        using G = platform::unicode::GeneralCategory;
        bool keep = c == U'_' || (category >= G::Lu && category <= G::Lo) || (category >= G::Nd && category <= G::No);
        if (keep) sanitized.append(voiceName.substr(start, position - start));
    }
    return sanitized;
}

PocketTtsVoiceData loadVoice(std::string_view voiceName, const fs::path& directory) {
    const std::string sanitized = sanitizedVoiceName(voiceName);
    if (sanitized.empty()) throw LoadError::fileNotFound("invalid voice name: " + std::string(voiceName));
    std::string fileName = sanitized + ".safetensors";
    fs::path file = directory / "constants_bin" / fileName;
    if (!fs::exists(file)) throw LoadError::fileNotFound(fileName);
    auto snapshot = loadVoiceSnapshot(file, sanitized);
    pocketTtsConstantsLoaderLogger().info("Loaded PocketTTS voice '" + sanitized + "' from safetensors (" + std::to_string(snapshot.layers.size()) +
                  " layers, seq=" + std::to_string(snapshot.cacheSeqLen) + ")");
    PocketTtsVoiceData voice;
    voice.cacheSnapshot = std::move(snapshot);
    return voice;
}

}  // namespace kestrune::tts::PocketTtsConstantsLoader
