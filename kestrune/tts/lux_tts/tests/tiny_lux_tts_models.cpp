#include "kestrune/tts/lux_tts/tests/tiny_lux_tts_models.hpp"

#include <fstream>
#include <vector>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::TinyLuxTts {

namespace fs = std::filesystem;
using namespace test_support::ml;

namespace {

std::vector<std::string> symbols() {
    std::vector<std::string> table = {"_", "a", " ", ",", ".", ";", ":", "!", "?", "-"};
    for (char letter = 'b'; letter <= 'z'; ++letter) table.emplace_back(1, letter);
    for (const char* ipa : {"\u02C8", "\u02CC", "\u0259", "\u026A", "\u028A", "\u025B", "\u00E6", "\u0251", "\u0254",
                            "\u028C", "\u025C", "\u0279", "\u014B", "\u03B8", "\u00F0", "\u0283", "\u0292", "\u02D0",
                            "\u027E", "\u025A", "\u1D7B", "\u0250", "\u0294", "\u0261", "\u02A4", "\u02A7"})
        table.emplace_back(ipa);
    return table;
}

bool silent(std::int64_t id) { return id == pad || (id >= space && id < 10); }

}  // namespace

void writeRepository(const fs::path& repository, const std::string& variant, const std::string& embedType) {
    const auto table = symbols();
    const auto vocabulary = static_cast<std::int64_t>(table.size());
    {
        ModelBuilder builder("TextEncoder");
        auto& f = builder.function("main");
        f.input("tokens", {"int32", {1, 256}});
        f.input("padding_mask", {"fp32", {1, 256}});
        std::vector<double> rows(static_cast<std::size_t>(vocabulary * 100), 0.0);
        for (std::int64_t id = 0; id < vocabulary; ++id)
            for (std::int64_t d = 0; d < 100; ++d)
                rows[id * 100 + d] = silent(id) ? 0.0 : 0.01 + 0.0001 * static_cast<double>((id * 7 + d) % 41);
        f.weight("embedding", {"fp32", {vocabulary, 100}}, rows);
        f.op("gather", {{"x", var("embedding")}, {"indices", var("tokens")}, {"axis", i32(0)}},
             {"fp32", {1, 256, 100}}, "embeds");
        f.op("cast", {{"x", var("embeds")}, {"dtype", str(embedType)}}, {embedType, {1, 256, 100}}, "token_embeds");
        f.output("token_embeds");
        fs::create_directories(repository / variant);
        builder.write(repository / variant);
    }
    {
        // v = (c + 0.1·c·x − x) / (1 − t): every step's x0 is the target itself.
        ModelBuilder builder("FmDecoder");
        auto& f = builder.function("main");
        const TensorType frames{"fp32", {1, 1024, 100}};
        f.input("t", {"fp32", {1}});
        f.input("x", frames);
        f.input("text_condition", frames);
        f.input("speech_condition", frames);
        f.input("guidance_scale", {"fp32", {1}});
        f.input("padding_mask", {"fp32", {1, 1024}});
        f.op("add", {{"x", var("text_condition")}, {"y", var("speech_condition")}}, frames, "c");
        f.op("mul", {{"x", var("c")}, {"y", var("x")}}, frames, "cx");
        f.op("mul", {{"x", var("cx")}, {"y", f32(0.1)}}, frames, "spread");
        f.op("add", {{"x", var("c")}, {"y", var("spread")}}, frames, "target");
        f.op("sub", {{"x", var("target")}, {"y", var("x")}}, frames, "towards");
        f.op("sub", {{"x", f32(1.0)}, {"y", var("t")}}, {"fp32", {1}}, "remaining");
        f.op("real_div", {{"x", var("towards")}, {"y", var("remaining")}}, frames, "v");
        f.output("v");
        builder.write(repository / variant);
    }
    fs::create_directories(repository / "vocoder");
    for (const int bucket : {282, 555}) {
        ModelBuilder builder("Vocoder" + std::to_string(bucket));
        auto& f = builder.function("main");
        f.input("mel", {"fp32", {1, 100, bucket}});
        f.weight("kernel", {"fp32", {100, 1, 512}}, std::vector<double>(100 * 512, 0.03));
        f.op("conv_transpose",
             {{"x", var("mel")}, {"weight", var("kernel")}, {"strides", i32s({512})}, {"pad_type", str("valid")},
              {"pad", i32s({0, 0})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
             {"fp32", {1, 1, std::int64_t(bucket) * 512}}, "audio");
        f.output("audio");
        builder.write(repository / "vocoder");
    }
    std::ofstream tokens(repository / "tokens.txt", std::ios::binary);
    for (std::size_t id = 0; id < table.size(); ++id) tokens << table[id] << '\t' << id << '\n';
    std::ofstream(repository / "config.json") << "{}";
}

}  // namespace kestrune::tts::TinyLuxTts
