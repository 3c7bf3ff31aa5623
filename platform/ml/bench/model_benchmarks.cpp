// Forward-pass times of model shapes the application runs, built as model
// folders with random fp16 weights. Peak memory is the process's resident
// high-water mark after the runs (weights included); run one benchmark per
// process (--benchmark_filter) to read it for that model alone.
//
// Each figure comes with a limit measured in the same run, so the ratio holds
// on any machine: the memory bandwidth (a streaming read of four times the
// last-level cache by every worker) for the decoder step, which must read
// each weight once; OpenBLAS's sgemm rate on every CPU for the encoder; a
// cache line's round trip between two cores for the workers' hand-off.
#include <benchmark/benchmark.h>
#include <cblas.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "platform/ml/op_context.hpp"

#include "platform/ml/model.hpp"
#include "platform/ml/packed_weight.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"
#include "test_support/ml/whisper_shaped_models.hpp"

using namespace platform::ml;
using namespace test_support::ml;

namespace {

struct Built {
    std::unique_ptr<TempDir> dir;
    std::shared_ptr<Model> model;
    DictionaryFeatureProvider input;
    double weightBytes = 0;
};

// Each benchmark here times whole passes over the same input: nothing may be taken from the
// pass before.
std::shared_ptr<Model> loadComputingAll(const std::filesystem::path& folder) {
    ModelConfiguration configuration;
    configuration.reuseAcrossPredictions = false;
    return Model::load(folder, configuration);
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Resident memory now: weights, activations and recycled buffers of every model
// built so far (the limits' buffers are freed by then, unlike the peak).
double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}


// Bytes per second of one streaming read of four times the last-level cache
// (at most 2 GiB), split across the interpreter's workers.
double memoryBandwidth() {
    static const size_t words = [] {
        long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
        return std::min<size_t>(size_t(4) * size_t(cache > 0 ? cache : 32 << 20), size_t(2) << 30) / 8;
    }();
    static const std::unique_ptr<uint64_t[]> buffer = [] {
        std::unique_ptr<uint64_t[]> b(new uint64_t[words]);
        std::memset(b.get(), 1, words * 8);
        return b;
    }();
    std::atomic<uint64_t> sink{0};
    auto start = std::chrono::steady_clock::now();
    parallelFor(int64_t(words), int64_t(1) << 20, [&](int64_t b, int64_t e) {
        uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        const uint64_t* p = buffer.get();
        int64_t i = b;
        for (; i + 4 <= e; i += 4) s0 += p[i], s1 += p[i + 1], s2 += p[i + 2], s3 += p[i + 3];
        for (; i < e; ++i) s0 += p[i];
        sink += s0 + s1 + s2 + s3;
    });
    const double rate = double(words * 8) / seconds(std::chrono::steady_clock::now() - start);
    benchmark::DoNotOptimize(sink.load());
    return rate;
}

unsigned cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : 1u;
}

// GFLOP/s of OpenBLAS sgemm [1500 x 512] x [512 x 2048] on every usable CPU; best of five.
double matrixRate() {
    static const double rate = [] {
        const int m = 1500, k = 512, n = 2048;
        std::vector<float> a(size_t(m) * k, 0.5f), b(size_t(k) * n, 0.25f), c(size_t(m) * n);
        openblas_set_num_threads(int(cpus()));
        double best = 0;
        for (int round = 0; round < 5; ++round) {
            auto start = std::chrono::steady_clock::now();
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, m, n, k, 1.f, a.data(), k, b.data(), n, 0.f, c.data(), n);
            best = std::max(best, 2.0 * m * n * k / seconds(std::chrono::steady_clock::now() - start) / 1e9);
        }
        openblas_set_num_threads(1);  // the interpreter spreads products over its own workers
        return best;
    }();
    return rate;
}

// Nanoseconds for one cache line to go from one core to another and back:
// two threads on two different CPUs take turns writing one atomic. The
// slowest of the pairs (first usable CPU, each other one), best of three
// rounds each: a loop has to reach every worker, the farthest included.
double cacheLineRoundTrip() {
    static const double nanoseconds = [] {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 0.0;
        std::vector<int> ids;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &usable)) ids.push_back(c);
        }
        if (ids.size() < 2) return 0.0;
        auto pin = [](int cpu) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        };
        std::vector<double> pairs;
        for (size_t other = 1; other < ids.size(); ++other) {
            double best = 1e18;
            for (int round = 0; round < 3; ++round) {
                constexpr int trips = 20000;
                alignas(128) std::atomic<int> turn{0};
                std::thread echo([&] {
                    pin(ids[other]);
                    for (int t = 0; t < trips; ++t) {
                        while (turn.load(std::memory_order_acquire) != 2 * t + 1) {
                        }
                        turn.store(2 * t + 2, std::memory_order_release);
                    }
                });
                std::thread serve([&] {
                    pin(ids[0]);
                    // Warm up: the echo thread must be running before the clock starts.
                    turn.store(1, std::memory_order_release);
                    while (turn.load(std::memory_order_acquire) != 2) {
                    }
                    auto start = std::chrono::steady_clock::now();
                    for (int t = 1; t < trips; ++t) {
                        turn.store(2 * t + 1, std::memory_order_release);
                        while (turn.load(std::memory_order_acquire) != 2 * t + 2) {
                        }
                    }
                    best = std::min(best, seconds(std::chrono::steady_clock::now() - start) / (trips - 1) * 1e9);
                });
                serve.join();
                echo.join();
            }
            pairs.push_back(best);
        }
        return *std::max_element(pairs.begin(), pairs.end());
    }();
    return nanoseconds;
}

void encoderProgram(ModelBuilder& mb, int layers, int64_t d, int64_t heads, int64_t frames) {
    auto& f = mb.function();
    Names n;
    f.input("x", half({1, frames, d}));
    std::string x = "x";
    for (int l = 0; l < layers; ++l) x = encoderLayer(f, n, x, frames, d, heads, uint32_t(100 * l));
    f.op("identity", {{"x", var(x)}}, half({1, frames, d}), "encoder_output_embeds");
    f.output("encoder_output_embeds");
}

// Multiply-adds x 2 of one encoder pass: six products per layer and attention.
double encoderFlops(int layers, int64_t d, int64_t frames) {
    double perLayer = 24.0 * double(frames) * double(d) * double(d) + 4.0 * double(frames) * double(frames) * double(d);
    return perLayer * layers;
}

Built encoder(int layers, int64_t d, int64_t heads, int64_t frames) {
    Built b;
    b.dir = std::make_unique<TempDir>();
    ModelBuilder mb("Encoder");
    encoderProgram(mb, layers, d, heads, frames);
    b.model = loadComputingAll(mb.write(b.dir->path()));
    b.input.set("x", randomHalfArray({1, frames, d}, 7));
    return b;
}

Built decoderStep(int layers, int64_t d, int64_t heads, int64_t cache, int64_t frames, int64_t vocabulary = 0) {
    Built b;
    b.dir = std::make_unique<TempDir>();
    auto step = writeDecoderStep(b.dir->path(), layers, d, heads, cache, frames, vocabulary);
    b.weightBytes = step.weightBytes;
    b.model = loadComputingAll(step.folder);
    b.input = std::move(step.input);
    return b;
}

Built lstm(int layers, int64_t units, int64_t steps) {
    Built b;
    b.dir = std::make_unique<TempDir>();
    ModelBuilder mb("Lstm");
    auto& f = mb.function();
    f.input("x", half({steps, 1, units}));
    std::string x = "x";
    for (int l = 0; l < layers; ++l) {
        std::string L = std::to_string(l);
        double s = 1.0 / std::sqrt(double(units));
        auto wih = f.weight("wih" + L, half({4 * units, units}), randomValues(size_t(16 * units * units / 4), uint32_t(l + 1), s));
        auto whh = f.weight("whh" + L, half({4 * units, units}), randomValues(size_t(16 * units * units / 4), uint32_t(l + 9), s));
        auto bias = f.weight("bias" + L, half({4 * units}), randomValues(size_t(4 * units), uint32_t(l + 17), 0.1));
        f.ops("lstm",
              {{"x", var(x)}, {"weight_ih", var(wih)}, {"weight_hh", var(whh)}, {"bias", var(bias)}, {"output_sequence", boolean(true)},
               {"direction", str("forward")}},
              {{"seq" + L, half({steps, 1, units})}, {"h" + L, half({1, units})}, {"c" + L, half({1, units})}});
        x = "seq" + L;
    }
    f.output(x);
    b.model = loadComputingAll(mb.write(b.dir->path()));
    b.input.set("x", randomHalfArray({steps, 1, units}, 5));
    return b;
}

void reportMemory(benchmark::State& state) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["rss_MB"] = residentMB();
}

// Runs the model; returns the seconds one prediction took on average.
double run(benchmark::State& state, Built& b) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto out = b.model->prediction(b.input);
        benchmark::DoNotOptimize(out);
    }
    double perRun = seconds(std::chrono::steady_clock::now() - start) / double(std::max<int64_t>(state.iterations(), 1));
    reportMemory(state);
    return perRun;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A pass (a decoder step) against its limit, its weightBytes read once at
// the memory's bandwidth. The steps run in blocks of a quarter second with one pass of
// the bandwidth read between blocks (outside the timed time), and each block
// is held to the better of the readings on either side of it: a shared host's
// bandwidth moves by a third within seconds, and with it the step, so only
// readings taken beside the steps they limit give a ratio that holds. The
// counters are the median block's, with the best and worst block's ratio.
void runAgainstBandwidth(benchmark::State& state, double weightBytes, const std::function<void()>& pass) {
    constexpr double blockSeconds = 0.25;
    std::vector<double> steps, bandwidths, ratios;
    double before = memoryBandwidth();
    int64_t inBlock = 0;
    auto blockStart = std::chrono::steady_clock::now();
    auto closeBlock = [&] {
        const double perStep = seconds(std::chrono::steady_clock::now() - blockStart) / double(inBlock);
        const double after = memoryBandwidth(), bandwidth = std::max(before, after);
        steps.push_back(perStep);
        bandwidths.push_back(bandwidth);
        ratios.push_back(perStep / (weightBytes / bandwidth));
        before = after;
        inBlock = 0;
    };
    for (auto _ : state) {
        pass();
        ++inBlock;
        if (seconds(std::chrono::steady_clock::now() - blockStart) < blockSeconds) continue;
        state.PauseTiming();
        closeBlock();
        state.ResumeTiming();
        blockStart = std::chrono::steady_clock::now();
    }
    // A run too short for a whole block is one block; otherwise the last,
    // partial one is left out.
    if (steps.empty() && inBlock > 0) closeBlock();
    reportMemory(state);
    const double bandwidth = median(bandwidths);
    state.counters["weights_MB"] = weightBytes / 1e6;
    state.counters["blocks"] = double(ratios.size());
    state.counters["step_ms"] = median(steps) * 1e3;
    state.counters["bandwidth_GBs"] = bandwidth / 1e9;
    state.counters["limit_ms"] = weightBytes / bandwidth * 1e3;
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_best"] = ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_worst"] = ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
}

void runStepAgainstBandwidth(benchmark::State& state, Built& b) {
    runAgainstBandwidth(state, b.weightBytes, [&] {
        auto out = b.model->prediction(b.input);
        benchmark::DoNotOptimize(out);
    });
}

void WhisperBaseEncoder(benchmark::State& state) {
    static Built b = encoder(6, 512, 8, 1500);
    double rate = matrixRate();
    double perPass = run(state, b);
    double gflops = encoderFlops(6, 512, 1500) / perPass / 1e9;
    state.counters["sgemm_GFLOPs"] = rate;
    state.counters["GFLOPs"] = gflops;
    state.counters["of_sgemm"] = gflops / rate;
}
BENCHMARK(WhisperBaseEncoder)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// The decoder step the issue measures: Whisper-base shape, 224-entry cache,
// cross-attention keys and values passed in, vocabulary projection included.
void WhisperBaseDecoderStep(benchmark::State& state) {
    static Built b = decoderStep(6, 512, 8, 224, 1500, 51865);
    runStepAgainstBandwidth(state, b);
}
BENCHMARK(WhisperBaseDecoderStep)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// The same step without the vocabulary projection.
void WhisperBaseDecoderStepHidden(benchmark::State& state) {
    static Built b = decoderStep(6, 512, 8, 224, 1500);
    runStepAgainstBandwidth(state, b);
}
BENCHMARK(WhisperBaseDecoderStepHidden)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The decoder step of the large-v3-turbo shape compressed as the application's
// download is (6-bit palettes with a table per 16 output channels), against
// reading its packed weights at the memory's bandwidth.
void WhisperTurboDecoderStepCompressed(benchmark::State& state) {
    static Built b = [] {
        const WeightPalettes palettes(whisper::shaped::compressedWeights);
        Built built = decoderStep(4, 1280, 20, 224, 1500, 51866);
        built.weightBytes = double(built.model->packedWeightBytes());
        return built;
    }();
    runStepAgainstBandwidth(state, b);
}
BENCHMARK(WhisperTurboDecoderStepCompressed)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

// A palette's matrix-vector product alone, over [51840, 1280] codes of
// range(0) bits with a table per 16 rows (the vocabulary projection's
// shape) and fp16 values, by the kernel range(1) names (0 word permutes of the fp16 table, 1
// sixteen wide, 2 AVX2: byte shuffles of the fp16 table for six bits, permutes eight wide for four, 3 each row decoded and then summed), its rows spread over the workers as the
// interpreter spreads them; against reading the codes at the memory's bandwidth.
void PaletteMatrixVector(benchmark::State& state) {
    const int bits = int(state.range(0));
    const PaletteRows kernels[] = {PaletteRows::Avx512Vbmi, PaletteRows::Avx512, PaletteRows::Avx2, PaletteRows::Decoded};
    const PaletteRows kernel = kernels[state.range(1)];
    if (!hostRuns(kernel)) return state.SkipWithError("the host lacks the kernel's instructions");
    const int64_t rows = 51840, k = 1280;
    PackedWeight w;
    w.shape = w.codeShape = {rows, k};
    w.entries = int64_t(1) << bits;
    w.groups = {rows / 16, 1};
    std::mt19937 random(7);
    std::vector<int64_t> codes(size_t(rows * k));
    for (auto& c : codes) c = int64_t(random() % uint32_t(w.entries));
    w.codes = packCodes(codes, bits, false);
    codes = {};
    w.table.resize(size_t(rows / 16 * w.entries));
    for (auto& t : w.table) t = roundToHalf(float(random() % 2001) / 1000.f - 1.f);
    w.finish();
    std::vector<float> x(static_cast<size_t>(k)), y(static_cast<size_t>(rows));
    for (auto& v : x) v = float(random() % 2001) / 1000.f - 1.f;
    const int64_t shares = 3 * parallelWorkers(), grain = std::clamp((rows + shares - 1) / shares, (int64_t(1) << 15) / k, (int64_t(1) << 17) / k);
    runAgainstBandwidth(state, double(w.storedBytes()), [&] {
        parallelForPieceRuns(rows, grain, [&](int64_t b, int64_t e) { packedRows(w, x.data(), 1, b, e, rows, y.data(), nullptr, kernel); });
        benchmark::DoNotOptimize(y.data());
    });
}
BENCHMARK(PaletteMatrixVector)
    ->ArgNames({"bits", "kernel"})
    ->ArgsProduct({{4, 6}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// The fixed cost of handing a loop to the workers: an almost empty loop of
// one index per thread (the argument multiplies that), against the time a
// cache line takes to go to another core and back, the least a hand-off and
// its completion can cost.
void ParallelForHandOff(benchmark::State& state) {
    const double roundTrip = cacheLineRoundTrip();
    const int64_t n = parallelWorkers() * state.range(0);
    std::vector<int64_t> touched(size_t(n) * 16);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        parallelFor(n, 1, [&](int64_t b, int64_t e) {
            for (int64_t c = b; c < e; ++c) ++touched[size_t(c) * 16];
        });
    }
    double perLoop = seconds(std::chrono::steady_clock::now() - start) / double(std::max<int64_t>(state.iterations(), 1));
    benchmark::DoNotOptimize(touched.data());
    state.counters["threads"] = double(parallelWorkers());
    state.counters["n"] = double(n);
    state.counters["loop_us"] = perLoop * 1e6;
    state.counters["round_trip_ns"] = roundTrip;
    state.counters["of_round_trip"] = perLoop * 1e9 / roundTrip;
}
BENCHMARK(ParallelForHandOff)->Arg(1)->Arg(2)->MinTime(1.0)->UseRealTime();

// Compiling a Whisper-base-shaped encoder package into a model folder.
void WhisperBaseEncoderPackageCompile(benchmark::State& state) {
    static TempDir dir;
    static std::filesystem::path package = [] {
        ModelBuilder mb("Encoder");
        encoderProgram(mb, 6, 512, 8, 1500);
        return mb.writePackage(dir.path());
    }();
    for (auto _ : state) {
        auto folder = Model::compileModel(package);
        state.PauseTiming();
        std::filesystem::remove_all(folder.parent_path());
        state.ResumeTiming();
    }
}
BENCHMARK(WhisperBaseEncoderPackageCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

void LargeV3EncoderLayer(benchmark::State& state) {
    static Built b = encoder(1, 1280, 20, 1500);
    run(state, b);
}
BENCHMARK(LargeV3EncoderLayer)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same layer compressed as the application's download is (6-bit palettes
// with a table per 16 output channels, whose products decode them a panel at
// a time), pass by pass with the fp16 layer, so that a shared host's drift
// falls on both: `of_fp16` is the median of the passes' ratios, the
// quartiles beside it.
void LargeV3EncoderLayerCompressed(benchmark::State& state) {
    static Built half = encoder(1, 1280, 20, 1500);
    static Built packed = [] {
        const WeightPalettes palettes(whisper::shaped::compressedWeights);
        return encoder(1, 1280, 20, 1500);
    }();
    auto pass = [](Built& b) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.model->prediction(b.input));
        return seconds(std::chrono::steady_clock::now() - start);
    };
    pass(half);
    pass(packed);
    std::vector<double> ratios, halves, packs;
    for (auto _ : state) {
        const double h = pass(half), p = pass(packed);
        halves.push_back(h);
        packs.push_back(p);
        ratios.push_back(p / h);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["fp16_ms"] = median(halves) * 1e3;
    state.counters["compressed_ms"] = median(packs) * 1e3;
    state.counters["of_fp16"] = median(ratios);
    state.counters["of_fp16_q1"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 4];
    state.counters["of_fp16_q3"] = ratios.empty() ? 0.0 : ratios[ratios.size() * 3 / 4];
    state.counters["packed_MB"] = double(packed.model->packedWeightBytes()) / 1e6;
}
BENCHMARK(LargeV3EncoderLayerCompressed)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

void Lstm2x128Over1000Steps(benchmark::State& state) {
    static Built b = lstm(2, 128, 1000);
    run(state, b);
}
BENCHMARK(Lstm2x128Over1000Steps)->Unit(benchmark::kMillisecond);

}  // namespace
