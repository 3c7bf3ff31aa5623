// The whole engine path on Whisper-shaped models of the engine's contract with random fp16
// weights, at two shapes: Whisper-base and large-v3-turbo (the model the application downloads
// by default). One 30 s window through Osmilune::transcribe (224 tokens, fallbacks off, the end
// token kept from winning by a filter), and the three stages on their own. The window's figure
// is its real-time factor (audio seconds per second of work); its decoder time per token comes
// as a ratio to the interpreter's decoder step of the same shape with the cross-attention keys
// and values passed in, timed in the same run (before and after the window).
//
// Memory: the models are written by a child process, so the process's own high-water mark
// (`process_peak_MB`) is that of loading and running them. `first_window_peak_MB` is the
// resident high-water mark during the engine's first window, `window_peak_MB` during the
// window measured after it (every weight resident, the kept values of the window before),
// each also as a ratio to the size of the three model folders.
//
// The decoder gets no cross-attention cache from the contract: "encoder_output_embeds" is
// passed to every step, and the interpreter takes the keys and values it gave at the step
// before instead of computing them again.
#include "osmilune/bench/bench_tokenizer.hpp"
#include "osmilune/core/audio/audio_processor.hpp"
#include "osmilune/core/audio_encoder.hpp"
#include "osmilune/core/feature_extractor.hpp"
#include "osmilune/core/osmilune.hpp"
#include "osmilune/core/text/logits_filtering.hpp"
#include "osmilune/core/text_decoder.hpp"
#include "platform/ml/model.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"
#include "test_support/ml/whisper_models.hpp"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace osmilune;
using namespace test_support::ml;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr std::int64_t samples = 480000, bins = 201, melFrames = 3000, frames = 1500, S = 224;
constexpr double windowSeconds = 30.0;

struct WhisperShape {
    const char* name;
    std::int64_t mels, d, heads;
    int encoderLayers, decoderLayers;
    std::int64_t vocabulary;
};
constexpr WhisperShape base{"base", 80, 512, 8, 6, 6, 51865};
constexpr WhisperShape largeV3Turbo{"large-v3-turbo", 128, 1280, 20, 32, 4, 51866};

using bench::BenchTokenizer;

// Keeps the end token from winning, so that the window decodes its whole context.
class NeverEnd : public LogitsFiltering {
public:
    MultiArray filterLogits(const MultiArray& logits, const std::vector<std::int64_t>&) const override {
        const std::int64_t end = SpecialTokens{}.endToken;
        suppressTokenRange(logits, end, end + 1);
        return logits;
    }
};

// A short-time DFT as a strided convolution (400-sample frames every 160 samples), power,
// the mel bands as a 1 x 1 convolution, log10.
void writeMelSpectrogram(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t mels = shape.mels;
    ModelBuilder builder("MelSpectrogram");
    auto& f = builder.function("main");
    f.input("audio", {"fp32", {samples}});
    f.op("reshape", {{"x", var("audio")}, {"shape", i32s({1, 1, samples})}}, {"fp32", {1, 1, samples}}, "signal");
    std::vector<double> dft(size_t(2 * bins * 400));
    for (std::int64_t k = 0; k < bins; ++k) {
        for (std::int64_t n = 0; n < 400; ++n) {
            const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(n) / 400.0);
            dft[size_t(k * 400 + n)] = window * std::cos(2 * M_PI * double(k * n) / 400.0);
            dft[size_t((bins + k) * 400 + n)] = -window * std::sin(2 * M_PI * double(k * n) / 400.0);
        }
    }
    const auto basis = f.weight("dft", {"fp16", {2 * bins, 1, 400}}, dft);
    f.op("conv",
         {{"x", var("signal")}, {"weight", var(basis)}, {"strides", i32s({160})}, {"pad_type", str("custom")},
          {"pad", i32s({200, 200})}},
         {"fp32", {1, 2 * bins, melFrames + 1}}, "spectrum");
    f.op("square", {{"x", var("spectrum")}}, {"fp32", {1, 2 * bins, melFrames + 1}}, "squares");
    f.op("slice_by_index", {{"x", var("squares")}, {"begin", i32s({0, 0, 0})}, {"end", i32s({1, bins, melFrames})}},
         {"fp32", {1, bins, melFrames}}, "real");
    f.op("slice_by_index",
         {{"x", var("squares")}, {"begin", i32s({0, bins, 0})}, {"end", i32s({1, 2 * bins, melFrames})}},
         {"fp32", {1, bins, melFrames}}, "imaginary");
    f.op("add", {{"x", var("real")}, {"y", var("imaginary")}}, {"fp32", {1, bins, melFrames}}, "power");
    const auto filters = f.weight("mel_filters", {"fp16", {mels, bins, 1}},
                                  randomValues(size_t(mels * bins), 11, 0.05));
    f.op("conv", {{"x", var("power")}, {"weight", var(filters)}}, {"fp32", {1, mels, melFrames}}, "bands");
    f.op("abs", {{"x", var("bands")}}, {"fp32", {1, mels, melFrames}}, "magnitude");
    f.op("add", {{"x", var("magnitude")}, {"y", f32(1e-10)}}, {"fp32", {1, mels, melFrames}}, "floored");
    f.op("log", {{"x", var("floored")}}, {"fp32", {1, mels, melFrames}}, "natural");
    f.op("mul", {{"x", var("natural")}, {"y", f32(1.0 / std::log(10.0))}}, {"fp32", {1, mels, melFrames}}, "decimal");
    f.op("reshape", {{"x", var("decimal")}, {"shape", i32s({1, mels, 1, melFrames})}}, {"fp32", {1, mels, 1, melFrames}},
         "laid_out");
    f.op("cast", {{"x", var("laid_out")}, {"dtype", str("fp16")}}, {"fp16", {1, mels, 1, melFrames}},
         "melspectrogram_features");
    f.output("melspectrogram_features");
    builder.write(parent);
}

// Two convolutions (the second halving the frames), positions, the layers, a final norm.
void writeAudioEncoder(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t mels = shape.mels, d = shape.d;
    ModelBuilder builder("AudioEncoder");
    auto& f = builder.function("main");
    Names n;
    f.input("melspectrogram_features", half({1, mels, 1, melFrames}));
    f.op("reshape", {{"x", var("melspectrogram_features")}, {"shape", i32s({1, mels, melFrames})}},
         half({1, mels, melFrames}), "mel");
    const auto w1 = f.weight("conv1", half({d, mels, 3}), randomValues(size_t(d * mels * 3), 21, 0.05));
    f.op("conv", {{"x", var("mel")}, {"weight", var(w1)}, {"pad_type", str("custom")}, {"pad", i32s({1, 1})}},
         half({1, d, melFrames}), "stem1");
    f.op("gelu", {{"x", var("stem1")}, {"mode", str("EXACT")}}, half({1, d, melFrames}), "stem1_act");
    const auto w2 = f.weight("conv2", half({d, d, 3}), randomValues(size_t(d * d * 3), 22, 0.02));
    f.op("conv",
         {{"x", var("stem1_act")}, {"weight", var(w2)}, {"strides", i32s({2})}, {"pad_type", str("custom")},
          {"pad", i32s({1, 1})}},
         half({1, d, frames}), "stem2");
    f.op("gelu", {{"x", var("stem2")}, {"mode", str("EXACT")}}, half({1, d, frames}), "stem2_act");
    f.op("transpose", {{"x", var("stem2_act")}, {"perm", i32s({0, 2, 1})}}, half({1, frames, d}), "sequence");
    const auto positions = f.weight("positions", half({1, frames, d}), randomValues(size_t(frames * d), 23, 0.1));
    std::string x = f.op("add", {{"x", var("sequence")}, {"y", var(positions)}}, half({1, frames, d}), "positioned");
    for (int l = 0; l < shape.encoderLayers; ++l) x = encoderLayer(f, n, x, frames, d, shape.heads, uint32_t(100 * l));
    x = layerNorm(f, n, x, frames, d);
    f.op("transpose", {{"x", var(x)}, {"perm", i32s({0, 2, 1})}}, half({1, d, frames}), "channels");
    f.op("reshape", {{"x", var("channels")}, {"shape", i32s({1, d, 1, frames})}}, half({1, d, 1, frames}),
         "encoder_output_embeds");
    f.output("encoder_output_embeds");
    builder.write(parent);
}

// One step over the stacked caches [1, layers x d, 1, 224]: the new key and value go in at the
// update mask's position; cross-attention from the encoder output every step.
void writeTextDecoder(const std::filesystem::path& parent, const WhisperShape& shape) {
    const std::int64_t d = shape.d, V = shape.vocabulary, E = shape.decoderLayers * d;
    ModelBuilder builder("TextDecoder");
    auto& f = builder.function("main");
    Names n;
    whisper::decoderInputs(f, E, S, d, frames);
    const auto tokens = f.weight("token_embedding", half({V, d}), randomValues(size_t(V * d), 31, 0.1));
    const auto places = f.weight("position_embedding", half({S, d}), randomValues(size_t(S * d), 32, 0.1));
    f.op("gather", {{"x", var(tokens)}, {"indices", var("input_ids")}, {"axis", i32(0)}}, half({1, d}), "token");
    f.op("gather", {{"x", var(places)}, {"indices", var("cache_length")}, {"axis", i32(0)}}, half({1, d}), "place");
    f.op("add", {{"x", var("token")}, {"y", var("place")}}, half({1, d}), "embedded");
    std::string x = f.op("reshape", {{"x", var("embedded")}, {"shape", i32s({1, 1, d})}}, half({1, 1, d}), "x0");
    f.op("reshape", {{"x", var("encoder_output_embeds")}, {"shape", i32s({1, d, frames})}}, half({1, d, frames}),
         "encoder_channels");
    f.op("transpose", {{"x", var("encoder_channels")}, {"perm", i32s({0, 2, 1})}}, half({1, frames, d}), "encoded");
    f.op("cast", {{"x", var("kv_cache_update_mask")}, {"dtype", str("fp16")}}, half({1, S}), "update_h");
    f.op("reshape", {{"x", var("update_h")}, {"shape", i32s({1, S, 1})}}, half({1, S, 1}), "update");
    f.op("sub", {{"x", f16(1.0)}, {"y", var("update")}}, half({1, S, 1}), "keep");

    std::vector<std::string> newKeys, newValues;
    for (int l = 0; l < shape.decoderLayers; ++l) {
        const std::string L = std::to_string(l);
        const uint32_t seed = uint32_t(1000 * l);
        auto cache = [&](const char* input, const std::string& fresh) {
            auto slice = f.op("slice_by_index",
                              {{"x", var(input)}, {"begin", i32s({0, l * d, 0, 0})}, {"end", i32s({1, (l + 1) * d, 1, S})}},
                              half({1, d, 1, S}), n("slice"));
            auto flat = f.op("reshape", {{"x", var(slice)}, {"shape", i32s({1, d, S})}}, half({1, d, S}), n("flat"));
            auto rows = f.op("transpose", {{"x", var(flat)}, {"perm", i32s({0, 2, 1})}}, half({1, S, d}), n("rows"));
            auto kept = f.op("mul", {{"x", var(rows)}, {"y", var("keep")}}, half({1, S, d}), n("kept"));
            auto placed = f.op("mul", {{"x", var(fresh)}, {"y", var("update")}}, half({1, S, d}), n("placed"));
            return f.op("add", {{"x", var(kept)}, {"y", var(placed)}}, half({1, S, d}), n("cache"));
        };
        auto h = layerNorm(f, n, x, 1, d);
        auto q = linear(f, n, h, 1, d, d, seed + 1), k = linear(f, n, h, 1, d, d, seed + 2, false),
             v = linear(f, n, h, 1, d, d, seed + 3);
        auto a = attention(f, n, q, cache("key_cache", k), cache("value_cache", v), 1, S, d, shape.heads);
        auto r = f.op("add", {{"x", var(x)}, {"y", var(linear(f, n, a, 1, d, d, seed + 4))}}, half({1, 1, d}), n("res"));
        auto h2 = layerNorm(f, n, r, 1, d);
        auto q2 = linear(f, n, h2, 1, d, d, seed + 5);
        auto crossKeys = linear(f, n, "encoded", frames, d, d, seed + 6, false);
        auto crossValues = linear(f, n, "encoded", frames, d, d, seed + 7);
        auto c = attention(f, n, q2, crossKeys, crossValues, 1, frames, d, shape.heads);
        auto r2 = f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, c, 1, d, d, seed + 8))}}, half({1, 1, d}), n("res"));
        auto h3 = layerNorm(f, n, r2, 1, d);
        auto g = f.op("gelu", {{"x", var(linear(f, n, h3, 1, d, 4 * d, seed + 9))}, {"mode", str("EXACT")}},
                      half({1, 1, 4 * d}), n("gelu"));
        x = f.op("add", {{"x", var(r2)}, {"y", var(linear(f, n, g, 1, 4 * d, d, seed + 10))}}, half({1, 1, d}), n("res"));
        newKeys.push_back(f.op("reshape", {{"x", var(k)}, {"shape", i32s({1, d, 1, 1})}}, half({1, d, 1, 1}), "k" + L));
        newValues.push_back(
            f.op("reshape", {{"x", var(v)}, {"shape", i32s({1, d, 1, 1})}}, half({1, d, 1, 1}), "v" + L));
    }
    f.op("concat", {{"values", list(newKeys)}, {"axis", i32(1)}}, half({1, E, 1, 1}), "key_cache_updates");
    f.op("concat", {{"values", list(newValues)}, {"axis", i32(1)}}, half({1, E, 1, 1}), "value_cache_updates");
    x = layerNorm(f, n, x, 1, d);
    f.op("linear", {{"x", var(x)}, {"weight", var(tokens)}}, half({1, 1, V}), "logits");
    f.output("logits").output("key_cache_updates").output("value_cache_updates");
    builder.write(parent);
}

// Runs `write` in a child process, so that what writing takes (the weights in memory, their
// random values) stays out of this process's high-water mark.
template <class Write>
void inChildProcess(const char* what, Write&& write) {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("cannot fork to write ") + what);
    if (child == 0) {
        int status = 0;
        try {
            write();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "writing %s failed: %s\n", what, e.what());
            status = 1;
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(std::string("writing ") + what + " failed");
    }
}

double folderMegabytes(const std::filesystem::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return double(bytes) / 1e6;
}

// The three models of a shape and, beside them, its decoder step with the keys passed in.
struct Models {
    TempDir folder, stepFolder;
    double megabytes = 0;
    explicit Models(const WhisperShape& shape) {
        inChildProcess("the models", [&] {
            writeMelSpectrogram(folder.path(), shape);
            writeAudioEncoder(folder.path(), shape);
            writeTextDecoder(folder.path(), shape);
            writeDecoderStep(stepFolder.path(), shape.decoderLayers, shape.d, shape.heads, S, frames, shape.vocabulary);
        });
        megabytes = folderMegabytes(folder.path());
    }
};

const Models& models(const WhisperShape& shape) {
    static std::map<std::string, std::unique_ptr<Models>> written;
    auto& slot = written[shape.name];
    if (!slot) slot = std::make_unique<Models>(shape);
    return *slot;
}

std::shared_ptr<Osmilune> engine(const WhisperShape& shape) {
    OsmiluneConfig config;
    config.modelFolder = models(shape).folder.path().string();
    config.load = false;
    config.logitsFilters = std::vector<std::shared_ptr<LogitsFiltering>>{std::make_shared<NeverEnd>()};
    auto result = Osmilune::create(config);
    result->setTokenizer(std::make_shared<BenchTokenizer>());
    result->loadModels(false);
    return result;
}

// A tone under a slow swell; `variant` moves its pitch, so that each variant is new input.
std::vector<float> speechLikeAudio(int variant = 0) {
    std::vector<float> audio(static_cast<std::size_t>(samples));
    const double pitch = 220.0 + 3.0 * variant;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        audio[i] = 0.3f * std::sin(2 * M_PI * pitch * double(i) / 16000.0) * std::sin(M_PI * double(i) / 8000.0);
    }
    return audio;
}

// The resident high-water mark since the process began or since forgetPeak().
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The process's high-water mark, kept across the resets that measure a window alone.
double processPeak = 0;

// Starts the high-water mark again from what is resident now.
void forgetPeak() {
    processPeak = std::max(processPeak, peakMegabytes());
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(std::chrono::steady_clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// The interpreter's decoder step of the same shape with the self-attention cache and the
// cross-attention keys and values passed in (224 cache entries, 1,500 frames, the vocabulary
// projection included), with nothing taken from an earlier step: the least a step of the
// engine's decoder can cost. Seconds per step over `steps` steps; the model is loaded for
// them alone.
double secondsPerStepWithKeys(const WhisperShape& shape, int steps) {
    platform::ml::ModelConfiguration computeAll;
    computeAll.reuseAcrossPredictions = false;
    const auto step = decoderStepInputs(models(shape).stepFolder.path(), shape.decoderLayers, shape.d, S, frames);
    const auto model = platform::ml::Model::load(step.folder, computeAll);
    for (int k = 0; k < 8; ++k) benchmark::DoNotOptimize(model->prediction(step.input));
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) benchmark::DoNotOptimize(model->prediction(step.input));
    return seconds(std::chrono::steady_clock::now() - start) / steps;
}

void WhisperWindowThroughTheEngine(benchmark::State& state, const WhisperShape& shape) {
    const auto whisper = engine(shape);
    DecodingOptions options;
    options.language = "en";
    options.withoutTimestamps = true;
    options.temperatureFallbackCount = 0;
    options.firstTokenLogProbThreshold = std::nullopt;  // random logits make every first token improbable
    options.sampleLength = S;
    const int referenceSteps = shape.d > 512 ? 30 : 100;
    // A first window, whose peak holds every weight as it is paged in; the one measured then
    // finds what a long recording's next window finds: the weights resident and the kept
    // values of the window before.
    forgetPeak();
    whisper->transcribe(speechLikeAudio(1), options);
    const double firstWindowPeak = peakMegabytes();
    const auto audio = speechLikeAudio();
    // Timed before and after the window, so that a shared machine's drift shows in both.
    double step = secondsPerStepWithKeys(shape, referenceSteps);
    forgetPeak();  // the step's model is not the engine's
    double window = 0, tokens = 0, predictions = 0, engineShare = 0, mel = 0, encoder = 0, windowPeak = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto results = whisper->transcribe(audio, options);
        window += seconds(std::chrono::steady_clock::now() - start);
        windowPeak = std::max(windowPeak, peakMegabytes());
        const auto timings = results.at(0)->timings();
        tokens += timings.totalDecodingLoops;
        predictions += timings.decodingPredictions;
        engineShare += timings.decodingNonPrediction;
        mel += timings.logmels;
        encoder += timings.encoding;
    }
    const double runs = double(state.iterations());
    if (const auto decoder = std::dynamic_pointer_cast<TextDecoder>(whisper->textDecoder())) {
        state.counters["decoder_kept_MB"] = double(decoder->model()->keptBytes()) / 1e6;
        state.counters["decoder_may_keep_MB"] = double(decoder->model()->keptAllowanceBytes()) / 1e6;
    }
    if (const auto encoderModel = std::dynamic_pointer_cast<AudioEncoder>(whisper->audioEncoder())) {
        state.counters["encoder_kept_MB"] = double(encoderModel->model()->keptBytes()) / 1e6;
    }
    forgetPeak();
    step = (step + secondsPerStepWithKeys(shape, referenceSteps)) / 2;
    forgetPeak();
    state.counters["tokens"] = tokens / runs;
    state.counters["window_s"] = window / runs;
    state.counters["of_real_time"] = windowSeconds * runs / window;
    state.counters["mel_ms"] = mel / runs * 1e3;
    state.counters["encoder_ms"] = encoder / runs * 1e3;
    state.counters["decoder_ms_per_token"] = predictions / tokens * 1e3;
    state.counters["step_with_keys_ms"] = step * 1e3;
    state.counters["decoder_of_step"] = predictions / tokens / step;
    state.counters["engine_ms_per_token"] = engineShare / tokens * 1e3;
    state.counters["models_MB"] = models(shape).megabytes;
    state.counters["first_window_peak_MB"] = firstWindowPeak;
    state.counters["first_window_peak_of_models"] = firstWindowPeak / models(shape).megabytes;
    state.counters["window_peak_MB"] = windowPeak;
    state.counters["window_peak_of_models"] = windowPeak / models(shape).megabytes;
    state.counters["process_peak_MB"] = processPeak;
}
BENCHMARK_CAPTURE(WhisperWindowThroughTheEngine, base, base)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(WhisperWindowThroughTheEngine, large_v3_turbo, largeV3Turbo)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A token of the engine's decoder against the step with the keys passed in, one after the
// other, step by step: the decoder's prediction as the decode loop makes it (the window's
// encoder output, the caches and masks moved on after each step, as the loop moves them)
// beside the step of the same shape, so that a shared machine's drift falls on both alike.
// `decoder_of_step` is the median of the steps' ratios, with the quartiles beside it.
void WhisperDecoderTokenAgainstStep(benchmark::State& state, const WhisperShape& shape) {
    const auto whisper = engine(shape);
    auto& decoder = dynamic_cast<TextDecoder&>(*whisper->textDecoder());
    const auto window = AudioProcessor::padOrTrimAudio(speechLikeAudio(), 0, samples);
    const auto encoded = *whisper->audioEncoder()->encodeFeatures(*whisper->featureExtractor()->logMelSpectrogram(*window));
    platform::ml::ModelConfiguration computeAll;
    computeAll.reuseAcrossPredictions = false;
    const auto reference = decoderStepInputs(models(shape).stepFolder.path(), shape.decoderLayers, shape.d, S, frames);
    const auto step = platform::ml::Model::load(reference.folder, computeAll);
    std::vector<double> ratios, tokens, steps;
    for (auto _ : state) {
        auto inputs = decoder.prepareDecoderInputs({SpecialTokens{}.startOfTranscriptToken});
        for (std::int64_t t = 0; t + 1 < S; ++t) {
            inputs.inputIds.setValue(0, double(SpecialTokens{}.startOfTranscriptToken + t));
            inputs.cacheLength.setValue(0, double(t));
            auto start = std::chrono::steady_clock::now();
            const auto output = decoder.predictLogits(TextDecoderMLMultiArrayInputType{
                inputs.inputIds, inputs.cacheLength, inputs.keyCache, inputs.valueCache, inputs.kvCacheUpdateMask, encoded,
                inputs.decoderKeyPaddingMask});
            const double token = seconds(std::chrono::steady_clock::now() - start);
            TextDecoding::updateKVCache(inputs.keyCache, *output.cache->keyCache, inputs.valueCache, *output.cache->valueCache, t);
            inputs.decoderKeyPaddingMask.setValue(t + 1, 0);
            inputs.kvCacheUpdateMask.setValue(t, 0);
            inputs.kvCacheUpdateMask.setValue(t + 1, 1);
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(step->prediction(reference.input));
            const double alone = seconds(std::chrono::steady_clock::now() - start);
            if (t == 0) continue;  // the window's first step computes its keys
            tokens.push_back(token);
            steps.push_back(alone);
            ratios.push_back(token / alone);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["decoder_ms_per_token"] = median(tokens) * 1e3;
    state.counters["step_with_keys_ms"] = median(steps) * 1e3;
    state.counters["decoder_of_step"] = median(ratios);
    state.counters["decoder_of_step_q1"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 4];
    state.counters["decoder_of_step_q3"] = ratios.empty() ? 0.0 : ratios[ratios.size() * 3 / 4];
}
BENCHMARK_CAPTURE(WhisperDecoderTokenAgainstStep, base, base)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(WhisperDecoderTokenAgainstStep, large_v3_turbo, largeV3Turbo)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The stages alone, each as the window loop calls it, each pass on new input: new audio,
// so a new spectrogram and a new encoder output, and a token the decoder has not seen.
void WhisperStages(benchmark::State& state, const WhisperShape& shape) {
    const auto whisper = engine(shape);
    auto& decoder = *whisper->textDecoder();
    double mel = 0, encoder = 0, step = 0;
    int variant = 0;
    for (auto _ : state) {
        ++variant;
        const auto window = AudioProcessor::padOrTrimAudio(speechLikeAudio(variant), 0, samples);
        auto start = std::chrono::steady_clock::now();
        const auto features = whisper->featureExtractor()->logMelSpectrogram(*window);
        mel += seconds(std::chrono::steady_clock::now() - start);
        start = std::chrono::steady_clock::now();
        const auto encoded = whisper->audioEncoder()->encodeFeatures(*features);
        encoder += seconds(std::chrono::steady_clock::now() - start);
        auto inputs = decoder.prepareDecoderInputs({SpecialTokens{}.startOfTranscriptToken + variant});
        inputs.inputIds.setValue(0, double(SpecialTokens{}.startOfTranscriptToken + variant));
        TextDecoderMLMultiArrayInputType stepInputs{inputs.inputIds, inputs.cacheLength, inputs.keyCache,
                                                   inputs.valueCache, inputs.kvCacheUpdateMask, *encoded,
                                                   inputs.decoderKeyPaddingMask};
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decoder.predictLogits(stepInputs));
        step += seconds(std::chrono::steady_clock::now() - start);
    }
    const double runs = double(state.iterations());
    state.counters["mel_ms"] = mel / runs * 1e3;
    state.counters["mel_of_real_time"] = windowSeconds * runs / mel;
    state.counters["encoder_ms"] = encoder / runs * 1e3;
    state.counters["encoder_of_real_time"] = windowSeconds * runs / encoder;
    state.counters["decoder_step_ms"] = step / runs * 1e3;
    state.counters["process_peak_MB"] = std::max(processPeak, peakMegabytes());
}
BENCHMARK_CAPTURE(WhisperStages, base, base)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(WhisperStages, large_v3_turbo, largeV3Turbo)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
