#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/assets/chatterbox_tables.hpp"
#include "kestrune/tts/chatterbox/assets/safetensors_file.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_error_text.hpp"
#include "platform/ml/float16.hpp"
#include "test_support/ml/model_builder.hpp"

using kestrune::tts::ChatterboxError;
using kestrune::tts::chatterbox_test::malformedText;
using kestrune::tts::ChatterboxTable;
using kestrune::tts::ChatterboxTables;
using kestrune::tts::SafetensorsFile;

namespace {

struct Tensor {
    std::string name, dtype;
    std::vector<int64_t> shape;
    std::string bytes;
};

template <class T> std::string bytesOf(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::string halfBytes(const std::vector<float>& values) {
    std::vector<uint16_t> halves;
    for (float v : values) halves.push_back(platform::ml::floatToHalfBits(v));
    return bytesOf(halves);
}

std::vector<float> ramp(size_t n, float scale = 0.5f) {
    std::vector<float> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = float(k) * scale - 3.0f;
    return out;
}

std::string withHeader(const std::string& header, const std::string& data) {
    uint64_t length = header.size();
    return std::string(reinterpret_cast<const char*>(&length), 8) + header + data;
}

std::string safetensors(const std::vector<Tensor>& tensors) {
    nlohmann::json header = {{"__metadata__", {{"format", "pt"}}}};
    std::string data;
    for (const auto& t : tensors) {
        header[t.name] = {{"dtype", t.dtype}, {"shape", t.shape}, {"data_offsets", {data.size(), data.size() + t.bytes.size()}}};
        data += t.bytes;
    }
    return withHeader(header.dump(), data);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SafetensorsFile, RefusesBrokenFilesWithTheirMessages) {
    const std::string P = "Chatterbox asset is malformed: tables.safetensors: ";
    const std::string eightBytes(8, 'x');
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string(7, '\0'), P + "truncated header"},
        {withHeader("[1, 2]", ""), P + "bad JSON header"},
        {withHeader("{}", ""), "(no error)"},
        {std::string("\xff\xff\xff\xff\xff\xff\xff\xff{}", 10), P + "bad JSON header"},  // top bit set
        {std::string("\x40\x00\x00\x00\x00\x00\x00\x00{}", 10), P + "bad JSON header"},   // longer than the file
        {withHeader(R"({"w": {"dtype": "F32", "shape": [2], "data_offsets": [0, 10]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": "F32", "shape": [2], "data_offsets": [4, 2]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": "F32", "shape": [2], "data_offsets": [-1, 2]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": "F32", "shape": [2], "data_offsets": [0, 4, 8]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": "F32", "shape": [-2], "data_offsets": [0, 8]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": "F32", "shape": [2.5], "data_offsets": [0, 8]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"dtype": 7, "shape": [2], "data_offsets": [0, 8]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": {"shape": [2], "data_offsets": [0, 8]}})", eightBytes), P + "entry w"},
        {withHeader(R"({"w": [1]})", eightBytes), P + "entry w"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(malformedText([&] { SafetensorsFile(c.bytes, "tables.safetensors"); }), c.text)
            << testing::PrintToString(c.bytes);
    }
}

TEST(SafetensorsFile, EmptyHeaderFailsInTheJsonParser) {
    EXPECT_THROW(SafetensorsFile(withHeader("", "abc"), "t.safetensors"), nlohmann::json::parse_error);
}

TEST(SafetensorsFile, MetadataOnlyOpensEmptyAndEveryReadNamesTheMissingTensor) {
    SafetensorsFile file(withHeader(R"({"__metadata__": [1, "x"]})", ""), "v.safetensors");
    EXPECT_TRUE(file.entries().empty());
    EXPECT_EQ(malformedText([&] { file.floatValues("text_emb"); }),
              "Chatterbox asset is malformed: missing tensor 'text_emb'");
    EXPECT_EQ(malformedText([&] { file.table("embedding"); }),
              "Chatterbox asset is malformed: missing tensor 'embedding'");
}

TEST(SafetensorsFile, ReadsFloatsHalvesAndIntegersAtUnalignedOffsets) {
    const auto floats = ramp(6);
    const std::vector<int32_t> tokens{7, -2, 6561};
    // The leading byte tensor shifts every later range off 4-byte alignment.
    SafetensorsFile file(safetensors({{"pad", "U8", {1}, "z"},
                                      {"f32", "F32", {2, 3}, bytesOf(floats)},
                                      {"f16", "F16", {1, 6}, halfBytes(floats)},
                                      {"tok", "I32", {3}, bytesOf(tokens)},
                                      {"none", "F32", {0}, ""}}),
                         "x.safetensors");
    EXPECT_EQ(file.floatValues("f32"), floats);
    EXPECT_EQ(file.floatValues("f16"), floats);  // the ramp's values are exact in half precision
    EXPECT_EQ(file.int32Values("tok"), tokens);
    EXPECT_TRUE(file.floatValues("none").empty());
    EXPECT_EQ(file.entry("tok").shape, (std::vector<int64_t>{3}));
}

TEST(SafetensorsFile, RefusesTensorsItCannotRead) {
    const std::string P = "Chatterbox asset is malformed: ";
    SafetensorsFile file(safetensors({{"text_emb", "F32", {2}, std::string(6, '\0')},
                                      {"odd_bf16", "BF16", {2}, std::string(3, '\0')},
                                      {"even_f64", "F64", {1}, std::string(8, '\0')},
                                      {"prompt_token", "I64", {1}, std::string(8, '\0')},
                                      {"short_i32", "I32", {2}, std::string(6, '\0')},
                                      {"wrong_count", "F32", {2, 3}, std::string(20, '\0')},
                                      {"huge", "F32", {4294967296, 4294967296}, ""}}),
                         "x.safetensors");
    struct Case {
        std::function<void()> read;
        std::string text;
    } cases[] = {
        {[&] { file.floatValues("text_emb"); }, P + "tensor 'text_emb': 6 bytes not 4-aligned"},
        {[&] { file.floatValues("odd_bf16"); }, P + "tensor 'odd_bf16': 3 bytes not 2-aligned"},
        {[&] { file.floatValues("even_f64"); }, P + "tensor 'even_f64': unsupported dtype F64"},
        {[&] { file.int32Values("prompt_token"); }, P + "tensor 'prompt_token': expected I32, got I64"},
        {[&] { file.int32Values("short_i32"); }, P + "tensor 'short_i32': 6 bytes not 4-aligned"},
        {[&] { file.table("wrong_count"); }, P + "tensor 'wrong_count' shape/data mismatch"},
        {[&] { file.table("huge"); }, P + "tensor 'huge': shape overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(malformedText(c.read), c.text);
}

TEST(SafetensorsFile, TablesDropLeadingUnitDimensions) {
    struct Case {
        std::vector<int64_t> shape;
        int64_t rows, cols;
    } cases[] = {
        {{1, 4, 3}, 4, 3}, {{4, 3}, 4, 3}, {{12}, 1, 12}, {{1, 1, 12}, 1, 12}, {{2, 2, 3}, 4, 3}, {{}, 1, 1},
        {{1, 1}, 1, 1},
    };
    for (const auto& c : cases) {
        const size_t count = size_t(c.rows * c.cols);
        SafetensorsFile file(safetensors({{"t", "F16", c.shape, halfBytes(ramp(count))}}), "x.safetensors");
        const ChatterboxTable table = file.table("t");
        EXPECT_EQ(table.rows, c.rows) << testing::PrintToString(c.shape);
        EXPECT_EQ(table.cols, c.cols) << testing::PrintToString(c.shape);
        EXPECT_EQ(table.values, ramp(count));
    }
}

// A table set and voice that pass every bound; tests change one field.
ChatterboxTable dims(int64_t rows, int64_t cols) { return {rows, cols, {}}; }

ChatterboxTables goodTables() { return {dims(2454, 1024), dims(8194, 1024), dims(256, 1024), dims(1024, 1024)}; }

ChatterboxTables::Voice goodVoice() {
    return {dims(34, 1024), std::vector<int32_t>(75, 1), dims(150, 80), std::vector<float>(192)};
}

TEST(ChatterboxTables, ValidateChecksTheTablesBeforeTheVoice) {
    const std::string tablesBad = "Chatterbox asset is malformed: tables dimensions mismatch";
    const std::string voiceBad = "Chatterbox asset is malformed: voice dimensions mismatch";
    struct Case {
        const char* what;
        std::function<void(ChatterboxTables&, ChatterboxTables::Voice&)> change;
        std::string text;
    } cases[] = {
        {"as loaded", [](auto&, auto&) {}, "(no error)"},
        {"more rows than needed", [](auto& t, auto&) { t.speechEmb.rows = 9000; t.textEmb.rows = 3000; }, "(no error)"},
        {"speech_emb of the Nano size", [](auto& t, auto&) { t.speechEmb.rows = 6563; }, tablesBad},
        {"text_emb short", [](auto& t, auto&) { t.textEmb.rows = 2453; }, tablesBad},
        {"text_pos short", [](auto& t, auto&) { t.textPos.rows = 255; }, tablesBad},
        {"speech_pos short", [](auto& t, auto&) { t.speechPos.rows = 1023; }, tablesBad},
        {"text_pos narrow", [](auto& t, auto&) { t.textPos.cols = 768; }, tablesBad},
        {"both bad", [](auto& t, auto& v) { t.speechPos.cols = 1; v.embedding.pop_back(); }, tablesBad},
        {"76 prompt tokens for 150 frames", [](auto&, auto& v) { v.promptTokens.push_back(1); }, voiceBad},
        {"1000 frames", [](auto&, auto& v) { v.promptFeat.rows = 1000; v.promptTokens.resize(500); }, "(no error)"},
        {"1002 frames", [](auto&, auto& v) { v.promptFeat.rows = 1002; v.promptTokens.resize(501); }, voiceBad},
        {"mel width", [](auto&, auto& v) { v.promptFeat.cols = 81; }, voiceBad},
        {"conditioning width", [](auto&, auto& v) { v.condEmb.cols = 768; }, voiceBad},
        {"193 embedding values", [](auto&, auto& v) { v.embedding.push_back(0); }, voiceBad},
    };
    for (const auto& c : cases) {
        auto tables = goodTables();
        auto voice = goodVoice();
        c.change(tables, voice);
        EXPECT_EQ(malformedText([&] { ChatterboxTables::validate(tables, voice); }), c.text) << c.what;
    }
}

TEST(ChatterboxTables, LoadsTablesAndVoiceFromFiles) {
    test_support::ml::TempDir dir;
    const auto tablesPath = dir.path() / "tables.safetensors";
    const auto voicePath = dir.path() / "voice-default.safetensors";
    writeFile(tablesPath, safetensors({{"text_emb", "F16", {1, 2454, 1024}, halfBytes(ramp(2454 * 1024, 0.0f))},
                                       {"speech_emb", "F32", {3, 2}, bytesOf(ramp(6))},
                                       {"text_pos_emb", "F32", {1, 2}, bytesOf(ramp(2))},
                                       {"speech_pos_emb", "F16", {2}, halfBytes(ramp(2))}}));
    const auto tables = ChatterboxTables::load(tablesPath);
    EXPECT_EQ(tables.textEmb.rows, 2454);
    EXPECT_EQ(tables.textEmb.cols, 1024);
    EXPECT_EQ(tables.textEmb.values.size(), 2454u * 1024u);
    EXPECT_EQ(tables.speechEmb.values, ramp(6));
    EXPECT_EQ(tables.textPos.rows, 1);
    EXPECT_EQ(tables.speechPos.values, ramp(2));

    for (const std::vector<int64_t>& embeddingShape : {std::vector<int64_t>{1, 192}, std::vector<int64_t>{192}}) {
        writeFile(voicePath, safetensors({{"t3_cond_emb", "F32", {1, 2, 3}, bytesOf(ramp(6))},
                                          {"prompt_feat", "F16", {1, 4, 2}, halfBytes(ramp(8))},
                                          {"prompt_token", "I32", {1, 2}, bytesOf(std::vector<int32_t>{5, 6})},
                                          {"embedding", "F32", embeddingShape, bytesOf(ramp(192))}}));
        const auto voice = ChatterboxTables::loadVoice(voicePath);
        EXPECT_EQ(voice.condEmb.rows, 2);
        EXPECT_EQ(voice.promptFeat.rows, 4);
        EXPECT_EQ(voice.promptFeat.values, ramp(8));
        EXPECT_EQ(voice.promptTokens, (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(voice.embedding, ramp(192));
    }

    // A file without one of the tables stops the load at it.
    writeFile(tablesPath, safetensors({{"text_emb", "F32", {1}, bytesOf(ramp(1))}}));
    EXPECT_EQ(malformedText([&] { ChatterboxTables::load(tablesPath); }),
              "Chatterbox asset is malformed: missing tensor 'speech_emb'");
    writeFile(tablesPath, std::string(7, '\0'));
    EXPECT_EQ(malformedText([&] { ChatterboxTables::load(tablesPath); }),
              "Chatterbox asset is malformed: tables.safetensors: truncated header");
}

}  // namespace
