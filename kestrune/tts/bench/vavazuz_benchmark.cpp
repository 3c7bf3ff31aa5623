// Vavazuz: English text to audio through the whole host path (phonemizer with the generated
// lexicon, symbols, encoder, noise expansion, the 2048-frame synthesizer, fade) on stand-in
// models of the micro size with random weights. Reports seconds of work per second of audio.
//
// Stand-ins (C = 192): encoder = embedding 178 x 192, 4 layers of single-head attention over
// the 512 tokens and a 768-wide feed-forward block, projections to the statistics and the
// durations (every token held for ceil(3.5) = 4 frames, so a full 240-character chunk lands in
// the 2048 bucket); synthesizer = a HiFi-GAN-shaped decoder: conv 192 -> 256 (k7), four
// upsampling stages x8, x8, x2, x2 (256 -> 128 -> 64 -> 32 -> 16 channels, each with a k3
// residual conv), conv 16 -> 1 (k7) and tanh: 9.2 GMAC for 2048 frames (21.8 s of audio).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/bench/real_time_factor.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/shared/tts_cache_directory.hpp"
#include "kestrune/tts/vavazuz/vavazuz_manager.hpp"
#include "kestrune/tts/vavazuz/vavazuz_symbols.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "test_support/hub/fake_model_hub.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/paths/beside_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace test_support::ml;
using kestrune::tts::VavazuzManager;

constexpr std::int64_t channels = 192, tokens = 512, hidden = 192, feedForward = 768;

std::vector<double> weights(std::size_t count, std::int64_t fanIn, std::uint32_t seed) {
    return randomValues(count, seed, std::sqrt(3.0 / double(fanIn)));
}

std::string linear(FunctionBuilder& f, const std::string& x, const std::string& name, std::int64_t in,
                   std::int64_t out, std::int64_t rows, std::uint32_t seed) {
    f.weight(name + "_w", {"fp32", {out, in}}, weights(std::size_t(out * in), in, seed));
    f.weight(name + "_b", {"fp32", {out}}, std::vector<double>(std::size_t(out), 0.0));
    return f.op("linear", {{"x", var(x)}, {"weight", var(name + "_w")}, {"bias", var(name + "_b")}},
                {"fp32", {1, rows, out}}, name);
}

void writeEncoder(const fs::path& folder) {
    ModelBuilder builder("encoder");
    auto& f = builder.function("main");
    f.input("tokens", {"int32", {1, tokens}});
    f.input("x_mask", {"fp32", {1, 1, tokens}});
    f.weight("embedding", {"fp32", {178, hidden}}, weights(178 * hidden, hidden, 1));
    std::string h = f.op("gather", {{"x", var("embedding")}, {"indices", var("tokens")}, {"axis", i32(0)}},
                         {"fp32", {1, tokens, hidden}}, "h0");
    for (int layer = 0; layer < 4; ++layer) {
        const std::string p = "l" + std::to_string(layer) + "_";
        const auto seed = std::uint32_t(10 + layer * 10);
        const auto q = linear(f, h, p + "q", hidden, hidden, tokens, seed);
        const auto k = linear(f, h, p + "k", hidden, hidden, tokens, seed + 1);
        const auto v = linear(f, h, p + "v", hidden, hidden, tokens, seed + 2);
        f.op("scaled_dot_product_attention", {{"query", var(q)}, {"key", var(k)}, {"value", var(v)}},
             {"fp32", {1, tokens, hidden}}, p + "att");
        const auto o = linear(f, p + "att", p + "o", hidden, hidden, tokens, seed + 3);
        h = f.op("add", {{"x", var(h)}, {"y", var(o)}}, {"fp32", {1, tokens, hidden}}, p + "h1");
        const auto up = linear(f, h, p + "up", hidden, feedForward, tokens, seed + 4);
        f.op("relu", {{"x", var(up)}}, {"fp32", {1, tokens, feedForward}}, p + "act");
        const auto down = linear(f, p + "act", p + "down", feedForward, hidden, tokens, seed + 5);
        h = f.op("add", {{"x", var(h)}, {"y", var(down)}}, {"fp32", {1, tokens, hidden}}, p + "h2");
    }
    linear(f, h, "stats", hidden, 2 * channels, tokens, 90);
    f.op("transpose", {{"x", var("stats")}, {"perm", i32s({0, 2, 1})}}, {"fp32", {1, 2 * channels, tokens}}, "stats_t");
    f.op("slice_by_size", {{"x", var("stats_t")}, {"begin", i32s({0, 0, 0})}, {"size", i32s({1, channels, tokens})}},
         {"fp32", {1, channels, tokens}}, "m_p");
    f.op("slice_by_size",
         {{"x", var("stats_t")}, {"begin", i32s({0, channels, 0})}, {"size", i32s({1, channels, tokens})}},
         {"fp32", {1, channels, tokens}}, "logs_raw");
    f.op("mul", {{"x", var("logs_raw")}, {"y", f32(0.1)}}, {"fp32", {1, channels, tokens}}, "logs_p");
    linear(f, h, "duration", hidden, 1, tokens, 91);
    f.op("mul", {{"x", var("duration")}, {"y", f32(0)}}, {"fp32", {1, tokens, 1}}, "duration_zero");
    f.op("add", {{"x", var("duration_zero")}, {"y", f32(std::log(3.5))}}, {"fp32", {1, tokens, 1}}, "duration_log");
    f.op("reshape", {{"x", var("duration_log")}, {"shape", i32s({1, 1, tokens})}}, {"fp32", {1, 1, tokens}}, "logw");
    f.output("m_p").output("logs_p").output("logw");
    builder.write(folder);
}

std::string conv(FunctionBuilder& f, const std::string& x, const std::string& name, std::int64_t in, std::int64_t out,
                 std::int64_t kernel, std::int64_t length, std::uint32_t seed) {
    f.weight(name + "_w", {"fp32", {out, in, kernel}}, weights(std::size_t(out * in * kernel), in * kernel, seed));
    const std::int64_t pad = kernel / 2;
    return f.op("conv",
                {{"x", var(x)}, {"weight", var(name + "_w")}, {"strides", i32s({1})}, {"pad_type", str("custom")},
                 {"pad", i32s({pad, pad})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
                {"fp32", {1, out, length}}, name);
}

void writeSynthesizer(const fs::path& folder, int bucket) {
    ModelBuilder builder("synthesizer_f" + std::to_string(bucket));
    auto& f = builder.function("main");
    f.input("z_p", {"fp32", {1, channels, bucket}});
    f.input("y_mask", {"fp32", {1, 1, bucket}});
    std::int64_t length = bucket;
    std::string x = conv(f, "z_p", "pre", channels, 256, 7, length, 100);
    const struct {
        std::int64_t in, out, kernel, stride;
    } stages[] = {{256, 128, 16, 8}, {128, 64, 16, 8}, {64, 32, 4, 2}, {32, 16, 4, 2}};
    std::uint32_t seed = 200;
    for (const auto& stage : stages) {
        const std::string p = "up" + std::to_string(seed) + "_";
        f.op("leaky_relu", {{"x", var(x)}, {"alpha", f32(0.1)}}, {"fp32", {1, stage.in, length}}, p + "act");
        f.weight(p + "w", {"fp32", {stage.in, stage.out, stage.kernel}},
                 weights(std::size_t(stage.in * stage.out * stage.kernel), stage.in * stage.kernel / stage.stride, seed));
        length *= stage.stride;
        const std::int64_t pad = (stage.kernel - stage.stride) / 2;
        x = f.op("conv_transpose",
                 {{"x", var(p + "act")}, {"weight", var(p + "w")}, {"strides", i32s({stage.stride})},
                  {"pad_type", str("custom")}, {"pad", i32s({pad, pad})}, {"dilations", i32s({1})}, {"groups", i32(1)}},
                 {"fp32", {1, stage.out, length}}, p + "up");
        f.op("leaky_relu", {{"x", var(x)}, {"alpha", f32(0.1)}}, {"fp32", {1, stage.out, length}}, p + "ract");
        const auto residual = conv(f, p + "ract", p + "res", stage.out, stage.out, 3, length, seed + 1);
        x = f.op("add", {{"x", var(x)}, {"y", var(residual)}}, {"fp32", {1, stage.out, length}}, p + "sum");
        seed += 10;
    }
    f.op("leaky_relu", {{"x", var(x)}, {"alpha", f32(0.1)}}, {"fp32", {1, 16, length}}, "post_act");
    conv(f, "post_act", "post", 16, 1, 7, length, 300);
    f.op("tanh", {{"x", var("post")}}, {"fp32", {1, 1, length}}, "audio");
    f.output("audio");
    builder.write(folder);
}

// About 240 phoneme characters: one chunk, 4 frames a token, the 2048-frame bucket.
constexpr const char* sentence =
    "The recorder keeps every call on this machine, writes the words down while people speak, and shows who "
    "said what, so nobody has to take notes by hand until the meeting is over, and then it puts the text away.";

struct VavazuzBench {
    platform::TemporaryFolder temp{"kestrune-tts-bench-"};
    test_support::FakeModelHub hub;
    std::unique_ptr<VavazuzManager> manager;
    std::string phonemes;

    VavazuzBench() {
        kestrune::AppLogger::setMinimumLevel(kestrune::AppLogger::Level::error);
        ::setenv("HOME", temp.path().c_str(), 1);
        ::setenv("REGISTRY_URL", hub.endpoint().c_str(), 1);
        test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
        // A grapheme-to-phoneme model that knows no word: the benchmark text is all in the lexicon.
        const fs::path g2p = temp.path() / "g2p";
        ModelBuilder encoder("G2PEncoder");
        auto& e = encoder.function("main");
        e.input("input_ids", {"int32", {1, -1}}, {{1, 1}, {1, -1}});
        e.op("cast", {{"x", var("input_ids")}, {"dtype", str("fp32")}}, {"fp32", {1, -1}}, "encoder_hidden_states");
        e.output("encoder_hidden_states");
        encoder.write(g2p);
        ModelBuilder decoder("G2PDecoder");
        auto& d = decoder.function("main");
        d.input("decoder_input_ids", {"int32", {1, -1}}, {{1, 1}, {1, -1}});
        d.op("mul", {{"x", var("decoder_input_ids")}, {"y", i32(0)}}, {"int32", {1, -1}}, "zero");
        d.op("add", {{"x", var("zero")}, {"y", i32(2)}}, {"int32", {1, -1}}, "end");
        d.op("one_hot", {{"indices", var("end")}, {"one_hot_vector_size", i32(4)}, {"axis", i32(-1)},
                         {"on_value", f32(1)}, {"off_value", f32(0)}},
             {"fp32", {1, -1, 4}}, "logits");
        d.output("logits");
        decoder.write(g2p);
        std::ofstream(g2p / "g2p_vocab.json") << R"({"grapheme_to_id": {}, "id_to_phoneme": {}})";
        test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", g2p);

        const fs::path repository = temp.path() / "root" / "vavazuz-v2-coreml" / "micro";
        writeEncoder(repository);
        for (int bucket : kestrune::VavazuzConstants::frameBuckets) writeSynthesizer(repository, bucket);
        manager = std::make_unique<VavazuzManager>(kestrune::VavazuzVariant::micro, temp.path() / "root",
                                                   platform::ml::ComputeUnits::cpuOnly, 0.667f, 1.0f);
        manager->initialize();
    }
};

VavazuzBench& fixture() {
    static VavazuzBench bench;
    return bench;
}

void BM_VavazuzTextToAudio(benchmark::State& state) {
    auto& bench = fixture();
    const std::size_t samples = kestrune::tts::bench::samplesOfSeededRuns(
        state, [&](std::uint64_t seed) { return bench.manager->synthesizeText(sentence, seed); });
    const double audioSeconds = double(samples) / VavazuzManager::sampleRate;
    const std::size_t frames = samples / 256;
    if (frames <= 1024 || frames > 2048) state.SkipWithError("the text did not land in the 2048-frame bucket");
    state.counters["frames"] = double(frames);
    kestrune::tts::bench::reportAudioSeconds(state, audioSeconds);
}
BENCHMARK(BM_VavazuzTextToAudio)->Unit(benchmark::kMillisecond)->UseRealTime();

// The front end alone (normalizer, word split, lexicon), for its share of the path above.
void BM_VavazuzFrontEnd(benchmark::State& state) {
    fixture();
    kestrune::tts::LexiconAssetCache cache;
    std::set<std::string, std::less<>> allowed;
    for (char32_t symbol : kestrune::tts::VavazuzSymbols::symbols()) {
        std::string text;
        platform::unicode::appendUtf8(text, symbol);
        allowed.insert(text);
    }
    cache.ensureLoaded(kestrune::tts::defaultCacheRoot() / "kokoro", allowed);
    auto [word, caseSensitive] = cache.lexicons();
    const kestrune::tts::StyleTTS2Phonemizer phonemizer(std::move(word), std::move(caseSensitive));
    std::size_t characters = 0;
    for (auto _ : state) {
        const std::string phonemes = phonemizer.phonemize(sentence);
        characters = platform::unicode::graphemeCount(phonemes);
        benchmark::DoNotOptimize(phonemes.data());
    }
    state.counters["phoneme_chars"] = double(characters);
}
BENCHMARK(BM_VavazuzFrontEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
