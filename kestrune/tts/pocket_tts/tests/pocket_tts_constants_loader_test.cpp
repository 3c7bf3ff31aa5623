#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "kestrune/tts/pocket_tts/assets/pocket_tts_constants_loader.hpp"
#include "kestrune/tts/pocket_tts/tests/sentence_piece_model_writer.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;
using test_support::ml::TempDir;
using Error = PocketTtsConstantsLoader::LoadError;

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string floatBytes(size_t count, float first = 0.f) {
    std::vector<float> v(count);
    for (size_t k = 0; k < count; ++k) v[k] = first + float(k);
    return std::string(reinterpret_cast<const char*>(v.data()), count * 4);
}

// A language pack with the given files; each may be left out.
struct Pack {
    TempDir dir;
    fs::path c = dir.path() / "constants_bin";
    Pack(bool bos = true, bool table = true, bool tokenizer = true) {
        fs::create_directories(c);
        if (bos) writeBytes(c / "bos_emb.bin", floatBytes(32, 1.f));
        if (table) writeBytes(c / "text_embed_table.bin", floatBytes(3 * 1024));
        if (tokenizer) writeBytes(c / "tokenizer.model", testing::characterModel());
    }
};

Error loadError(const fs::path& directory) {
    try {
        PocketTtsConstantsLoader::load(directory);
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "loaded";
    return Error::malformed("");
}

TEST(PocketTtsConstantsLoader, LoadsAPack) {
    Pack pack;
    auto bundle = PocketTtsConstantsLoader::load(pack.dir.path());
    EXPECT_EQ(bundle.bosEmbedding.size(), 32u);
    EXPECT_EQ(bundle.bosEmbedding[31], 32.f);
    EXPECT_EQ(bundle.textEmbedTable.size(), 3u * 1024u);
    EXPECT_EQ(bundle.tokenizer.pieces().size(), 95u);
    EXPECT_FALSE(bundle.bosBeforeVoice);
    writeBytes(pack.c / "bos_before_voice.bin", floatBytes(1024));
    EXPECT_EQ(PocketTtsConstantsLoader::load(pack.dir.path()).bosBeforeVoice->size(), 1024u);
}

TEST(PocketTtsConstantsLoader, RefusesPacksInStepOrder) {
    struct Case {
        const char* name;
        std::function<void(Pack&)> damage;
        Error::Kind kind;
        std::string text;
        int64_t expected, actual;
    };
    std::vector<Case> cases = {
        {"NothingButTheTokenizer", [](Pack& p) { fs::remove(p.c / "bos_emb.bin"); fs::remove(p.c / "text_embed_table.bin"); },
         Error::Kind::fileNotFound, "bos_emb", 0, 0},
        {"ShortBosWithTrailingBytes", [](Pack& p) { writeBytes(p.c / "bos_emb.bin", floatBytes(31) + "xyz"); },
         Error::Kind::invalidSize, "bos_emb", 32, 31},
        {"PartialRow", [](Pack& p) { writeBytes(p.c / "text_embed_table.bin", floatBytes(1000)); }, Error::Kind::invalidSize,
         "text_embed_table", 1024, 1000},
        {"EmptyTable", [](Pack& p) { writeBytes(p.c / "text_embed_table.bin", "ab"); }, Error::Kind::invalidSize,
         "text_embed_table", 1024, 0},
        {"NoTokenizer", [](Pack& p) { fs::remove(p.c / "tokenizer.model"); }, Error::Kind::fileNotFound, "tokenizer.model", 0, 0},
        {"BrokenTokenizer", [](Pack& p) { writeBytes(p.c / "tokenizer.model", testing::tag(1, 2) + testing::varint(50)); },
         Error::Kind::tokenizerLoadFailed, "The tokenizer model ends unexpectedly.", 0, 0},
        {"ShortBosBeforeVoice", [](Pack& p) { writeBytes(p.c / "bos_before_voice.bin", floatBytes(1023)); },
         Error::Kind::invalidSize, "bos_before_voice", 1024, 1023},
    };
    for (const auto& c : cases) {
        Pack pack;
        c.damage(pack);
        auto e = loadError(pack.dir.path());
        EXPECT_EQ(e.kind(), c.kind) << c.name;
        EXPECT_EQ(e.text(), c.text) << c.name;
        EXPECT_EQ(e.expected(), c.expected) << c.name;
        EXPECT_EQ(e.actual(), c.actual) << c.name;
    }
}

// A safetensors file: the 8-byte header length, the JSON header, the data.
struct Tensor {
    std::string name, dtype;
    std::vector<int64_t> shape;
    std::string bytes;
};

std::string safetensors(const std::vector<Tensor>& tensors, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json header = extra;
    header["__metadata__"] = {{"format", "pt"}};
    std::string data;
    for (const auto& t : tensors) {
        header[t.name] = {{"dtype", t.dtype}, {"shape", t.shape}, {"data_offsets", {data.size(), data.size() + t.bytes.size()}}};
        data += t.bytes;
    }
    std::string h = header.dump();
    uint64_t length = h.size();
    return std::string(reinterpret_cast<const char*>(&length), 8) + h + data;
}

std::string rawFile(uint64_t headerLength, const std::string& rest) {
    return std::string(reinterpret_cast<const char*>(&headerLength), 8) + rest;
}

std::string int64Bytes(int64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

std::vector<Tensor> voiceLayers(int layers, int64_t s, std::string cacheType = "F32") {
    std::vector<Tensor> out;
    for (int l = 0; l < layers; ++l) {
        std::string prefix = "transformer.layers." + std::to_string(l) + ".self_attn/";
        out.push_back({prefix + "cache", cacheType, {2, 1, s, 16, 64}, floatBytes(size_t(2 * s * 1024), float(l))});
        out.push_back({prefix + "offset", "I64", {1}, int64Bytes(10 + l)});
    }
    return out;
}

TEST(PocketTtsConstantsLoader, LoadsAVoiceSnapshot) {
    Pack pack;
    auto tensors = voiceLayers(2, 3);
    tensors.push_back({"other.weight", "BF16", {2}, "abcd"});
    tensors[2].name = "transformer.layers.+1.self_attn/cache";  // "+1" names layer 1 too
    writeBytes(pack.c / "alba.safetensors", safetensors(tensors));
    auto voice = PocketTtsConstantsLoader::loadVoice("../alba", pack.dir.path());
    ASSERT_TRUE(voice.cacheSnapshot);
    EXPECT_EQ(voice.promptLength, 0);
    EXPECT_TRUE(voice.audioPrompt.empty());
    EXPECT_EQ(voice.cacheSnapshot->cacheSeqLen, 3);
    ASSERT_EQ(voice.cacheSnapshot->layers.size(), 2u);
    EXPECT_EQ(voice.cacheSnapshot->layers[1].cache.size(), 2u * 3u * 1024u);
    EXPECT_EQ(voice.cacheSnapshot->layers[1].cache[0], 1.f);
    EXPECT_EQ(voice.cacheSnapshot->layers[1].offset, 11);
}

Error voiceError(const std::string& file, const std::string& name = "v") {
    Pack pack;
    writeBytes(pack.c / (name + ".safetensors"), file);
    try {
        PocketTtsConstantsLoader::loadVoice(name, pack.dir.path());
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "loaded";
    return Error::malformed("");
}

TEST(PocketTtsConstantsLoader, VoiceNames) {
    Pack pack;
    for (auto [name, text] : {std::pair{"../-", "invalid voice name: ../-"}, std::pair{"alba-2", "alba2.safetensors"}}) {
        try {
            PocketTtsConstantsLoader::loadVoice(name, pack.dir.path());
            ADD_FAILURE() << name;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::fileNotFound);
            EXPECT_EQ(e.text(), text);
        }
    }
}

TEST(PocketTtsConstantsLoader, RefusesDamagedVoiceFiles) {
    auto entry = [](nlohmann::json value) {
        std::string h = nlohmann::json{{"t", value}}.dump();
        return rawFile(h.size(), h + "12345678");
    };
    auto layers = voiceLayers(2, 3);
    auto withoutOffset1 = layers;
    withoutOffset1.pop_back();
    auto gap = voiceLayers(3, 3);
    gap.erase(gap.begin() + 2, gap.begin() + 4);
    auto wrongShape = voiceLayers(1, 3);
    wrongShape[0].shape = {2, 1, 3, 8, 128};
    auto mismatch = voiceLayers(2, 3);
    mismatch[2].shape[2] = 4;
    mismatch[2].bytes = floatBytes(2 * 4 * 1024);
    auto badOffset = voiceLayers(1, 3);
    badOffset[1].shape = {2};
    auto shortOffset = voiceLayers(1, 3);
    shortOffset[1].bytes = "1234";
    struct Case {
        std::string file;
        Error::Kind kind;
        std::string text;
        int64_t expected = 0, actual = 0;
    };
    const std::string L = "v.safetensors: ";
    std::vector<Case> cases = {
        {"1234567", Error::Kind::invalidSize, L + "too small", 8, 7},
        {rawFile(uint64_t(1) << 63, ""), Error::Kind::invalidSize, L + "header length 9223372036854775808 exceeds Int.max",
         INT64_MAX, 8},
        {rawFile(100, "{}"), Error::Kind::invalidSize, L + "header overflow", 10, 100},
        {rawFile(2, "[]"), Error::Kind::malformed, L + "header is not a JSON object"},
        {entry({{"dtype", "F32"}, {"shape", {1}}}), Error::Kind::malformed, L + "malformed entry 't'"},
        {entry({{"dtype", "F32"}, {"shape", {"x"}}, {"data_offsets", {0, 4}}}), Error::Kind::malformed, L + "bad shape for 't'"},
        {entry({{"dtype", "F32"}, {"shape", {1}}, {"data_offsets", {0, "4"}}}), Error::Kind::malformed, L + "bad offsets for 't'"},
        {entry({{"dtype", "F32"}, {"shape", {1}}, {"data_offsets", {4, 2}}}), Error::Kind::invalidSize, L + "negative span for 't'", 4, 2},
        {entry({{"dtype", "F32"}, {"shape", {1}}, {"data_offsets", {-4, 2}}}), Error::Kind::invalidSize, L + "negative offset for 't'", 0, -4},
        {entry({{"dtype", "F32"}, {"shape", {1}}, {"data_offsets", {0, 9}}}), Error::Kind::invalidSize, L + "tensor 't' overflows file"},
        {entry({{"dtype", "F32"}, {"shape", {1}}, {"data_offsets", {0, INT64_MAX}}}), Error::Kind::invalidSize,
         L + "tensor 't' overflows file"},
        {safetensors({}), Error::Kind::invalidSize, L + "no transformer.layers.*.self_attn/cache entries", 1, 0},
        {safetensors(withoutOffset1), Error::Kind::malformed, L + "cache/offset layer indices differ (caches: [0, 1], offsets: [0])"},
        {safetensors(gap), Error::Kind::invalidSize, L + "layer indices not contiguous (gap at 1)", 1, 2},
        {safetensors(wrongShape), Error::Kind::malformed, L + "unexpected cache shape [2, 1, 3, 8, 128]"},
        {safetensors(mismatch), Error::Kind::malformed, L + "cache shape mismatch at layer 1 ([2, 1, 4, 16, 64] vs [2, 1, 3, 16, 64])"},
        {safetensors(voiceLayers(1, 3, "F16")), Error::Kind::malformed, L + "layer 0 cache dtype F16 (want F32)"},
        {safetensors(badOffset), Error::Kind::malformed, L + "layer 0 offset shape/dtype unexpected ([2], I64)"},
        {safetensors(shortOffset), Error::Kind::invalidSize, L + "layer 0 offset holds fewer than 8 bytes", 8, 4},
    };
    for (const auto& c : cases) {
        auto e = voiceError(c.file);
        EXPECT_EQ(e.kind(), c.kind) << c.text;
        EXPECT_EQ(e.text(), c.text);
        if (c.kind == Error::Kind::invalidSize && (c.expected != 0 || c.actual != 0)) {
            EXPECT_EQ(e.expected(), c.expected) << c.text;
            EXPECT_EQ(e.actual(), c.actual) << c.text;
        }
    }
    auto json = voiceError(rawFile(3, "{x:"));
    EXPECT_EQ(json.text().rfind(L + "header JSON parse failed: ", 0), 0u) << json.text();
    EXPECT_STREQ(Error::invalidSize("bos_emb", 32, 31).what(), "PocketTTS constants invalid size: bos_emb (expected 32, got 31)");
}

}  // namespace
}  // namespace kestrune::tts
