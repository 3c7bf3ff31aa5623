// The whole engine path on Whisper-shaped models of the engine's contract with random
// weights, at three shapes: Whisper-base and large-v3-turbo in fp16, and large-v3-turbo
// compressed as the application's download is (palettes, "Compressed" in its names). One 30 s
// window through Osmilune::transcribe (224 tokens, fallbacks off, the end token kept from
// winning by a filter), and the three stages on their own. The window's figure is its
// real-time factor (audio seconds per second of work); its decoder time per token comes as a
// ratio to the interpreter's decoder step of the same shape with the cross-attention keys and
// values passed in, timed in the same run (before and after the window). `load_s` is the
// engine's load of the three models.
//
// Memory: the models are written by a child process, so the process's own high-water mark
// (`process_peak_MB`) is that of loading and running the engine, without the reference step's
// model. `first_window_peak_MB` is the resident high-water mark during the engine's first
// window, `window_peak_MB` during the window measured after it (every weight resident, the
// kept values of the window before), each also as a ratio to the size of the three model
// folders.
//
// Where the memory is at those peaks: a sampler reads the resident pages every half
// millisecond and, at the highest, what they held: the mapped weight files (`file`), the
// anonymous rest, of which the interpreter's recycled buffers in use and idle (`idle_others`:
// left by another model's predictions than the running one), the C library's heap in use and
// free, what the models keep, and the decoder steps of the window run by then (0: the peak
// came before the decoder).
//
// The compressed model's window also gives the bytes of packed weights its reference step
// reads, the memory bandwidth of every worker reading together (measured beside it), the
// step as a ratio to reading those bytes at that bandwidth (`step_of_bandwidth`), and its
// window as a ratio to the fp16 model's window of the same run (`window_of_fp16`).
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
#include "platform/ml/op_context.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"
#include "test_support/ml/whisper_models.hpp"
#include "test_support/ml/whisper_shaped_models.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace osmilune;
using namespace test_support::ml;
using namespace test_support::ml::whisper::shaped;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

constexpr double windowSeconds = 30.0;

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
            std::optional<WeightPalettes> palettes;
            if (shape.compressed) palettes.emplace(compressedWeights);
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

// The resident high-water mark since the process began or since forgetPeak(), in the
// megabytes (10^6 bytes) the model folders are measured in: the kernel gives kibibytes.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0 / 1e6;
    }
    return 0;
}

// What the process's resident pages held at their highest while a sampler lived (see the
// comment at the top).
class PeakSampler {
public:
    struct Peak {
        double resident = 0, file = 0, anonymous = 0, buffersInUse = 0, buffersIdle = 0, buffersIdleOfOthers = 0,
               heapInUse = 0, heapFree = 0, kept = 0;
        std::int64_t decoderSteps = 0;
    };

    explicit PeakSampler(const Osmilune& whisper) : whisper_(whisper), stepsAtStart_(decoderSteps()) {
        thread_ = std::thread([this] {
            const int statm = open("/proc/self/statm", O_RDONLY);
            if (statm < 0) return;
            const double page = double(sysconf(_SC_PAGESIZE)) / 1e6;
            while (!stop_.load()) {
                char text[256] = {};
                long size = 0, resident = 0, shared = 0;
                if (pread(statm, text, sizeof text - 1, 0) > 0 && std::sscanf(text, "%ld %ld %ld", &size, &resident, &shared) == 3 &&
                    double(resident) * page > peak_.resident) {
                    sample(double(resident) * page, double(shared) * page);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            close(statm);
        });
    }
    ~PeakSampler() { stop(); }
    // Stops sampling; the peak seen until then.
    const Peak& stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return peak_;
    }

private:
    std::int64_t decoderSteps() const {
        const auto decoder = std::dynamic_pointer_cast<TextDecoder>(whisper_.textDecoder());
        const auto model = decoder ? decoder->model() : nullptr;
        return model ? model->predictionCount() : 0;
    }
    double keptMegabytes() const {
        double bytes = 0;
        auto add = [&](const std::shared_ptr<platform::ml::Model>& model) {
            if (model) bytes += double(model->keptBytes());
        };
        if (const auto m = std::dynamic_pointer_cast<FeatureExtractor>(whisper_.featureExtractor())) add(m->model());
        if (const auto m = std::dynamic_pointer_cast<AudioEncoder>(whisper_.audioEncoder())) add(m->model());
        if (const auto m = std::dynamic_pointer_cast<TextDecoder>(whisper_.textDecoder())) add(m->model());
        return bytes / 1e6;
    }
    void sample(double resident, double file) {
        const auto buffers = platform::ml::recycledBufferBytes();
        const struct mallinfo2 heap = mallinfo2();
        peak_ = Peak{resident,
                     file,
                     resident - file,
                     double(buffers.mapped - buffers.idle) / 1e6,
                     double(buffers.idle) / 1e6,
                     double(buffers.idleOfOthers) / 1e6,
                     double(heap.uordblks + heap.hblkhd) / 1e6,
                     double(heap.fordblks) / 1e6,
                     keptMegabytes(),
                     decoderSteps() - stepsAtStart_};
    }

    const Osmilune& whisper_;
    const std::int64_t stepsAtStart_;
    std::atomic<bool> stop_{false};
    Peak peak_;
    std::thread thread_;
};

void reportPeak(benchmark::State& state, const std::string& prefix, const PeakSampler::Peak& peak) {
    state.counters[prefix + "_file_MB"] = peak.file;
    state.counters[prefix + "_anon_MB"] = peak.anonymous;
    state.counters[prefix + "_buffers_in_use_MB"] = peak.buffersInUse;
    state.counters[prefix + "_buffers_idle_MB"] = peak.buffersIdle;
    state.counters[prefix + "_buffers_idle_others_MB"] = peak.buffersIdleOfOthers;
    state.counters[prefix + "_heap_in_use_MB"] = peak.heapInUse;
    state.counters[prefix + "_heap_free_MB"] = peak.heapFree;
    state.counters[prefix + "_kept_MB"] = peak.kept;
    state.counters[prefix + "_decoder_steps"] = double(peak.decoderSteps);
}

// The engine's high-water mark in one benchmark, kept across the resets that measure a
// window alone, and without the reference step's model loaded beside it.
double processPeak = 0;

// Starts the high-water mark again from what is resident now; `counted` adds the peak
// since the last reset to processPeak (not while the reference step's model was loaded).
void forgetPeak(bool counted = true) {
    if (counted) processPeak = std::max(processPeak, peakMegabytes());
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Bytes per second that every worker reading together takes from memory: the best of a
// few passes summing 512 MB, measured beside the figures it bounds.
double memoryBandwidth() {
    const std::int64_t words = (std::int64_t(512) << 20) / 8;
    std::vector<std::uint64_t> data(static_cast<std::size_t>(words));
    for (std::int64_t k = 0; k < words; ++k) data[std::size_t(k)] = std::uint64_t(k);
    double best = 0;
    for (int pass = 0; pass < 4; ++pass) {
        std::atomic<std::uint64_t> total{0};
        const auto start = std::chrono::steady_clock::now();
        platform::ml::parallelFor(words, words / 64, [&](std::int64_t b, std::int64_t e) {
            std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (std::int64_t k = b; k + 4 <= e; k += 4) {
                s0 += data[std::size_t(k)];
                s1 += data[std::size_t(k + 1)];
                s2 += data[std::size_t(k + 2)];
                s3 += data[std::size_t(k + 3)];
            }
            total += s0 + s1 + s2 + s3;
        });
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(total.load());
        best = std::max(best, double(words * 8) / elapsed);
    }
    return best;
}

// Window seconds of each shape measured so far in this run (the compressed model's against
// the fp16 one's).
std::map<std::string, double>& windowTimes() {
    static std::map<std::string, double> seconds;
    return seconds;
}

double seconds(std::chrono::steady_clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// The interpreter's decoder step of the same shape with the self-attention cache and the
// cross-attention keys and values passed in (224 cache entries, 1,500 frames, the vocabulary
// projection included), with nothing taken from an earlier step: the least a step of the
// engine's decoder can cost. Seconds per step over `steps` steps; the model is loaded for
// them alone.
double secondsPerStepWithKeys(const WhisperShape& shape, int steps, double* packedBytes = nullptr) {
    platform::ml::ModelConfiguration computeAll;
    computeAll.reuseAcrossPredictions = false;
    const auto step = decoderStepInputs(models(shape).stepFolder.path(), shape.decoderLayers, shape.d, S, frames);
    const auto model = platform::ml::Model::load(step.folder, computeAll);
    if (packedBytes) *packedBytes = double(model->packedWeightBytes());
    for (int k = 0; k < 8; ++k) benchmark::DoNotOptimize(model->prediction(step.input));
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) benchmark::DoNotOptimize(model->prediction(step.input));
    return seconds(std::chrono::steady_clock::now() - start) / steps;
}

void WhisperWindowThroughTheEngine(benchmark::State& state, const WhisperShape& shape) {
    models(shape);
    processPeak = 0;
    forgetPeak(false);
    const auto loadStart = std::chrono::steady_clock::now();
    const auto whisper = engine(shape);
    const double load = seconds(std::chrono::steady_clock::now() - loadStart);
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
    PeakSampler::Peak firstWindowSampled;
    {
        PeakSampler sampler(*whisper);
        whisper->transcribe(speechLikeAudio(1), options);
        firstWindowSampled = sampler.stop();
    }
    const double firstWindowPeak = peakMegabytes();
    const auto audio = speechLikeAudio();
    // Timed before and after the window, so that a shared machine's drift shows in both.
    forgetPeak();
    double stepBytes = 0;
    double step = secondsPerStepWithKeys(shape, referenceSteps, &stepBytes);
    // Not counted either: the bandwidth's buffer is not the engine's.
    const double bandwidth = shape.compressed ? memoryBandwidth() : 0;
    forgetPeak(false);  // the step's model is not the engine's
    double window = 0, tokens = 0, predictions = 0, engineShare = 0, mel = 0, encoder = 0, windowPeak = 0;
    PeakSampler::Peak windowSampled;
    for (auto _ : state) {
        PeakSampler sampler(*whisper);
        const auto start = std::chrono::steady_clock::now();
        const auto results = whisper->transcribe(audio, options);
        window += seconds(std::chrono::steady_clock::now() - start);
        if (const auto& peak = sampler.stop(); peak.resident > windowSampled.resident) windowSampled = peak;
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
    forgetPeak(false);
    windowTimes()[shape.name] = window / runs;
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
    reportPeak(state, "first_window_peak", firstWindowSampled);
    reportPeak(state, "window_peak", windowSampled);
    state.counters["load_s"] = load;
    if (shape.compressed) {
        // What the step reads (its packed weights) at the bandwidth measured beside it.
        state.counters["step_packed_MB"] = stepBytes / 1e6;
        state.counters["bandwidth_GBps"] = bandwidth / 1e9;
        state.counters["step_of_bandwidth"] = step / (stepBytes / bandwidth);
        const auto fp16 = windowTimes().find(largeV3Turbo.name);
        if (fp16 != windowTimes().end()) state.counters["window_of_fp16"] = window / runs / fp16->second;
    }
}
BENCHMARK_CAPTURE(WhisperWindowThroughTheEngine, base, base)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(WhisperWindowThroughTheEngine, large_v3_turbo, largeV3Turbo)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(WhisperWindowThroughTheEngine, large_v3_turbo_Compressed, largeV3TurboCompressed)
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
// `decoder_of_step` is the median of the steps' ratios, with the quartiles beside it;
// `decoder_kept_first_steps_MB` the most the decoder keeps during a window's first 16 steps,
// `decoder_kept_MB` what it keeps at the end.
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
    double firstStepsKept = 0;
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
            if (t < 16) firstStepsKept = std::max(firstStepsKept, double(decoder.model()->keptBytes()));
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
    state.counters["decoder_kept_first_steps_MB"] = firstStepsKept / 1e6;
    state.counters["decoder_kept_MB"] = double(decoder.model()->keptBytes()) / 1e6;
}
BENCHMARK_CAPTURE(WhisperDecoderTokenAgainstStep, base, base)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(WhisperDecoderTokenAgainstStep, large_v3_turbo, largeV3Turbo)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(WhisperDecoderTokenAgainstStep, large_v3_turbo_Compressed, largeV3TurboCompressed)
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
}
BENCHMARK_CAPTURE(WhisperStages, base, base)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(WhisperStages, large_v3_turbo, largeV3Turbo)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
