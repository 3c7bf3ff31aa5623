// Predictions that take the values of unchanged inputs from an earlier
// prediction give, bit for bit, what computing everything gives, and never
// serve values of an input that changed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/ml/kept_values_hold.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/reuse_tally.hpp"
#include "platform/ml/tensor.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/transformer_layers.hpp"

using namespace platform::ml;
using namespace test_support::ml;

namespace {

constexpr int64_t d = 128, heads = 4, frames = 64, fewFrames = 8;

// A decoder block's cross-attention: the query from "x", keys and values
// from the encoder output "enc", then a feed-forward block.
void crossAttentionBlock(FunctionBuilder& f, uint32_t seed) {
    Names n;
    f.input("x", half({1, 1, d}));
    f.input("enc", half({1, frames, d}));
    auto q = linear(f, n, "x", 1, d, d, seed + 1);
    auto k = linear(f, n, "enc", frames, d, d, seed + 2, false);
    auto v = linear(f, n, "enc", frames, d, d, seed + 3);
    auto a = attention(f, n, q, k, v, 1, frames, d, heads);
    auto r = f.op("add", {{"x", var("x")}, {"y", var(linear(f, n, a, 1, d, d, seed + 4))}}, half({1, 1, d}), n("res"));
    auto up = f.op("gelu", {{"x", var(linear(f, n, r, 1, d, 4 * d, seed + 5))}, {"mode", str("EXACT")}}, half({1, 1, 4 * d}),
                   n("gelu"));
    f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, up, 1, 4 * d, d, seed + 6))}}, half({1, 1, d}), "y");
    f.output("y");
}

// "a" and "b" each through their own products, summed.
void twoInputs(FunctionBuilder& f) {
    Names n;
    f.input("a", half({1, 1, d}));
    f.input("b", half({1, 1, d}));
    auto fromA = linear(f, n, "a", 1, d, 4 * d, 11);
    auto fromB = linear(f, n, linear(f, n, "b", 1, d, 4 * d, 12), 1, 4 * d, 4 * d, 13);
    f.op("add", {{"x", var(fromA)}, {"y", var(fromB)}}, half({1, 1, 4 * d}), "y");
    f.output("y");
}

// One region gives two values read outside it, one of them also an output.
void twoFrontierValues(FunctionBuilder& f) {
    Names n;
    f.input("x", half({1, 1, d}));
    f.input("enc", half({1, fewFrames, d}));
    auto p = linear(f, n, "enc", fewFrames, d, d, 21);
    f.op("identity", {{"x", var(p)}}, half({1, fewFrames, d}), "p");
    auto q = linear(f, n, p, fewFrames, d, d, 22);
    auto xp = f.op("mul", {{"x", var("p")}, {"y", var("x")}}, half({1, fewFrames, d}), n("xp"));
    auto xq = f.op("mul", {{"x", var(q)}, {"y", var("x")}}, half({1, fewFrames, d}), n("xq"));
    f.op("add", {{"x", var(xp)}, {"y", var(xq)}}, half({1, fewFrames, d}), "y");
    f.output("y").output("p");
}

// An accumulator state moved on by the cross-attention block's output.
void statefulBlock(FunctionBuilder& f) {
    crossAttentionBlock(f, 40);
    f.state("acc", half({1, 1, d}));
    f.op("read_state", {{"input", var("acc")}}, half({1, 1, d}), "old");
    f.op("add", {{"x", var("old")}, {"y", var("y")}}, half({1, 1, d}), "acc_next");
    f.ops("write_state", {{"data", var("acc_next")}, {"input", var("acc")}}, {});
    f.op("read_state", {{"input", var("acc")}}, half({1, 1, d}), "now");
    f.output("now");
}

// The encoder output of another decoder, a second model over the same input.
void encoderFeedForward(FunctionBuilder& f) {
    Names n;
    f.input("enc", half({1, frames, d}));
    f.input("x", half({1, 1, d}));
    auto h = linear(f, n, linear(f, n, "enc", frames, d, 4 * d, 31), frames, 4 * d, d, 32);
    f.op("mul", {{"x", var(h)}, {"y", var("x")}}, half({1, frames, d}), "y");
    f.output("y");
}

bool sameBytes(const MultiArray& a, const MultiArray& b) {
    return a.shape() == b.shape() && a.dataType() == b.dataType() && a.isContiguous() && b.isContiguous() &&
           std::memcmp(a.constDataPointer(), b.constDataPointer(), size_t(a.count()) * elementSize(a.dataType())) == 0;
}

// One model loaded twice, with and without reuse, predicting side by side.
class Pair {
public:
    Pair(const std::function<void(FunctionBuilder&)>& build, const std::string& name) {
        ModelBuilder b(name);
        build(b.function());
        folder_ = b.write(dir_.path());
        reusing = Model::load(folder_);
        ModelConfiguration off;
        off.reuseAcrossPredictions = false;
        computing = Model::load(folder_, off);
        if (!reusing->modelDescription().states.empty()) {
            reusingState = reusing->makeState();
            computingState = computing->makeState();
        }
        weightBytes = double(std::filesystem::file_size(folder_ / "weights" / "weight.bin"));
    }

    // Predicts with both; every output and the states must match bit for bit.
    void predict(const DictionaryFeatureProvider& in, const std::string& where) {
        auto a = reusingState ? reusing->prediction(in, *reusingState) : reusing->prediction(in);
        auto b = computingState ? computing->prediction(in, *computingState) : computing->prediction(in);
        for (const auto& name : b->featureNames()) {
            ASSERT_TRUE(sameBytes(*a->featureValue(name)->multiArrayValue(), *b->featureValue(name)->multiArrayValue()))
                << where << ": output " << name;
        }
        if (reusingState) {
            for (const auto& [name, buffer] : computingState->buffers()) {
                ASSERT_TRUE(sameBytes(reusingState->multiArray(name), buffer)) << where << ": state " << name;
            }
        }
        EXPECT_LE(reusing->keptBytes(), reusing->keptAllowanceBytes()) << where;
        if (keptAtMost) {
            EXPECT_LE(reusing->keptBytes(), *keptAtMost) << where;
        }
        EXPECT_EQ(computing->reusedRegionCount(), 0) << where;
    }

    std::shared_ptr<Model> reusing, computing;
    std::unique_ptr<State> reusingState, computingState;
    double weightBytes = 0;
    std::optional<size_t> keptAtMost;  // checked after each prediction when set

private:
    TempDir dir_;
    std::filesystem::path folder_;
};

// Runs `predict` and tells whether the reusing model took kept values.
bool reuses(Pair& pair, const DictionaryFeatureProvider& in, const std::string& where) {
    const int64_t before = pair.reusing->reusedRegionCount();
    pair.predict(in, where);
    return pair.reusing->reusedRegionCount() > before;
}

struct Prediction {
    std::function<DictionaryFeatureProvider()> inputs;  // may change arrays in place first
    bool reuse;                                         // whether kept values may be taken
    std::optional<size_t> keptAtMost = std::nullopt;    // bytes the reusing model may hold after it
};

struct ReuseCase {
    const char* name;
    std::function<void(FunctionBuilder&)> build;
    std::function<std::vector<Prediction>()> script;
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

class Reuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(Reuse, GivesWhatComputingGivesAndNeverServesAChangedInput) {
    const auto& c = GetParam();
    Pair pair(c.build, "Block");
    const auto script = c.script();
    for (size_t k = 0; k < script.size(); ++k) {
        const std::string where = "prediction " + std::to_string(k);
        pair.keptAtMost = script[k].keptAtMost;
        EXPECT_EQ(reuses(pair, script[k].inputs(), where), script[k].reuse) << where;
    }
}

std::vector<Prediction> crossAttentionScript() {
    auto encA = randomHalfArray({1, frames, d}, 1), encB = randomHalfArray({1, frames, d}, 2);
    auto x = [](uint32_t seed) { return randomHalfArray({1, 1, d}, 100 + seed); };
    return {
        {[=] { return DictionaryFeatureProvider{{"x", x(1)}, {"enc", encA}}; }, false},
        {[=] { return DictionaryFeatureProvider{{"x", x(2)}, {"enc", encA}}; }, true},           // the same array
        {[=] { return DictionaryFeatureProvider{{"x", x(3)}, {"enc", encA.clone()}}; }, true},   // the same contents
        {[=] { return DictionaryFeatureProvider{{"x", x(4)}, {"enc", encB}}; }, false},
        {[=] { return DictionaryFeatureProvider{{"x", x(5)}, {"enc", encA}}; }, true},           // both are kept
        {[=] { return DictionaryFeatureProvider{{"x", x(6)}, {"enc", encB}}; }, true},
    };
}

std::vector<Prediction> twoInputsScript() {
    auto a = randomHalfArray({1, 1, d}, 3), b = randomHalfArray({1, 1, d}, 4);
    return {
        {[=] { return DictionaryFeatureProvider{{"a", a}, {"b", b}}; }, false},
        {[=] { return DictionaryFeatureProvider{{"a", randomHalfArray({1, 1, d}, 5)}, {"b", b}}; }, true},
        {[=] {
             b.setValue(7, 0.25);  // b changes, a changes
             return DictionaryFeatureProvider{{"a", randomHalfArray({1, 1, d}, 6)}, {"b", b}};
         },
         false},
        {[=] { return DictionaryFeatureProvider{{"a", a}, {"b", b}}; }, true},
    };
}

// An fp16 array over memory of the caller's holding `contents`: writes to
// `memory` go unseen by the array.
MultiArray inCallersMemory(const MultiArray& contents, std::shared_ptr<std::vector<uint16_t>>& memory) {
    memory = std::make_shared<std::vector<uint16_t>>(size_t(contents.count()));
    std::memcpy(memory->data(), contents.constDataPointer(), memory->size() * 2);
    return MultiArray(memory->data(), contents.shape(), MultiArrayDataType::Float16, {}, [memory](void*) {});
}

// The cross-attention block with its encoder output changed in place in
// each way a caller can: through the array, through a pointer it kept, and
// in memory of its own.
std::vector<Prediction> inPlaceScript() {
    auto tracked = randomHalfArray({1, frames, d}, 7), pointed = randomHalfArray({1, frames, d}, 8), other = randomHalfArray({1, frames, d}, 9);
    auto* kept = pointed.data<uint16_t>();  // taken before any prediction, written after
    std::shared_ptr<std::vector<uint16_t>> memory;
    const MultiArray own = inCallersMemory(other, memory);
    // A new query each time: only the encoder output decides.
    auto with = [](const MultiArray& enc, uint32_t seed) {
        return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 200 + seed)}, {"enc", enc}};
    };
    return {
        {[=] { return with(tracked, 0); }, false},
        {[=] { return with(tracked, 1); }, true},
        {[=] {
             tracked.setValue(frames * d - 1, 3.0);  // the very last element
             return with(tracked, 2);
         },
         false},
        {[=] {
             tracked.withMutableBytes([](void* p) { static_cast<uint16_t*>(p)[0] ^= 0x0001; });
             return with(tracked, 3);
         },
         false},
        {[=] { return with(pointed, 4); }, false},
        {[=] { return with(pointed, 5); }, true},
        {[=] {
             kept[frames * d / 2] ^= 0x0400;
             return with(pointed, 6);
         },
         false},
        {[=] { return with(own, 7); }, false},
        {[=] {
             (*memory)[frames * d - 1] ^= 0x0001;
             return with(own, 8);
         },
         false},
        {[=] { return with(own, 9); }, true},
    };
}

std::vector<Prediction> twoFrontierScript() {
    auto enc = randomHalfArray({1, fewFrames, d}, 10);
    return {
        {[=] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 11)}, {"enc", enc}}; }, false},
        {[=] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 12)}, {"enc", enc}}; }, true},
        {[=] {
             enc.setValue(5, -1.5);
             return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 12)}, {"enc", enc}};
         },
         false},
    };
}

std::vector<Prediction> statefulScript() {
    auto enc = randomHalfArray({1, frames, d}, 13);
    std::vector<Prediction> script = {{[=] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 14)}, {"enc", enc}}; }, false}};
    for (uint32_t k = 0; k < 3; ++k) {
        script.push_back({[=] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 15 + k)}, {"enc", enc}}; }, true});
    }
    script.push_back({[=] {
                          enc.setValue(0, 2.0);
                          return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 19)}, {"enc", enc}};
                      },
                      false});
    return script;
}

// A decoder without a self-attention cache, run over the whole sequence "x"
// at every step: the encoder output's keys and values (one region) are
// unchanged all along, while the query's projection (another) and all that
// mixes both (a third) see a new sequence each time and never match.
constexpr int64_t sequence = 32;
void cachelessDecoder(FunctionBuilder& f) {
    Names n;
    f.input("x", half({1, sequence, d}));
    f.input("enc", half({1, frames, d}));
    auto q = linear(f, n, "x", sequence, d, d, 51);
    auto k = linear(f, n, "enc", frames, d, d, 52, false);
    auto v = linear(f, n, "enc", frames, d, d, 53);
    auto a = attention(f, n, q, k, v, sequence, frames, d, heads);
    auto up = f.op("gelu", {{"x", var(linear(f, n, a, sequence, d, 4 * d, 54))}, {"mode", str("EXACT")}}, half({1, sequence, 4 * d}),
                   n("gelu"));
    f.op("add", {{"x", var(a)}, {"y", var(linear(f, n, up, sequence, 4 * d, d, 55))}}, half({1, sequence, d}), "y");
    f.output("y");
}

std::vector<Prediction> cachelessScript() {
    const auto enc = randomHalfArray({1, frames, d}, 56);
    std::vector<Prediction> script;
    for (uint32_t step = 0; step < 24; ++step) {
        script.push_back({[=] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, sequence, d}, 57 + step)}, {"enc", enc}}; },
                          step > 0});
    }
    return script;
}

// A stateless model (an encoder) given a new input each time holds one
// entry (its input and output, both fp16) at most, and after a while none.
void statelessEncoder(FunctionBuilder& f) {
    Names n;
    f.input("enc", half({1, frames, d}));
    auto h = linear(f, n, linear(f, n, "enc", frames, d, 4 * d, 61), frames, 4 * d, d, 62);
    f.op("identity", {{"x", var(h)}}, half({1, frames, d}), "y");
    f.output("y");
}

std::vector<Prediction> statelessScript() {
    const size_t entry = 2 * size_t(frames * d) * 2;
    std::vector<Prediction> script;
    for (uint32_t k = 0; k < 24; ++k) {
        std::optional<size_t> most = k < 20 ? entry : 0;
        script.push_back({[=] { return DictionaryFeatureProvider{{"enc", randomHalfArray({1, frames, d}, 63 + k)}}; }, false, most});
    }
    return script;
}

// An encoder output in memory of the caller's, whose writes the array never
// sees: its values are computed again until the same contents come a second
// time, and taken from the third; once its region has matched, a change is
// compared at the next prediction as before.
std::vector<Prediction> untrackedScript() {
    const auto contents = randomHalfArray({1, frames, d}, 66);
    std::shared_ptr<std::vector<uint16_t>> memory;
    const MultiArray own = inCallersMemory(contents, memory);
    auto with = [](const MultiArray& enc, uint32_t seed) {
        return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, seed)}, {"enc", enc}};
    };
    return {
        {[=] { return with(own, 400); }, false},
        {[=] { return with(own, 401); }, false},  // seen again: copied now
        {[=] { return with(own, 402); }, true},
        {[=] { return with(contents.clone(), 403); }, true},
        {[=] {
             (*memory)[7] ^= 0x0001;
             return with(own, 404);
         },
         false},
        {[=] { return with(own, 405); }, true},
    };
}

// A decoder step as a decode loop gives it: the token "x", the self-attention
// caches "keys" and "values" (written through a pointer between steps, one
// position each, as the loop writes them) and the encoder output "enc", with
// the vocabulary's projection. The cross-attention keys and values (one
// region) are taken from the second step; what mixes the token, the caches
// and the encoder output (another) never matches.
constexpr int64_t cached = 64, vocabulary = 8192;
void cachedDecoder(FunctionBuilder& f) {
    Names n;
    f.input("x", half({1, 1, d}));
    f.input("keys", half({1, cached, d}));
    f.input("values", half({1, cached, d}));
    f.input("enc", half({1, frames, d}));
    auto self = attention(f, n, linear(f, n, "x", 1, d, d, 81), "keys", "values", 1, cached, d, heads);
    auto r = f.op("add", {{"x", var("x")}, {"y", var(self)}}, half({1, 1, d}), n("res"));
    auto k = linear(f, n, "enc", frames, d, d, 82, false);
    auto v = linear(f, n, "enc", frames, d, d, 83);
    auto c = attention(f, n, linear(f, n, r, 1, d, d, 84), k, v, 1, frames, d, heads);
    auto r2 = f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, c, 1, d, d, 85))}}, half({1, 1, d}), n("res"));
    f.op("identity", {{"x", var(linear(f, n, r2, 1, d, vocabulary, 86, false))}}, half({1, 1, vocabulary}), "logits");
    f.output("logits");
}

// The first steps keep the encoder output with its keys and values and a
// step's logits, never a copy of the caches and the encoder output for the
// region that does not match.
TEST(Reuse, ADecoderStepKeepsNoCopyOfItsCaches) {
    Pair pair(cachedDecoder, "Decoder");
    const auto enc = randomHalfArray({1, frames, d}, 87);
    const auto keys = randomHalfArray({1, cached, d}, 88), values = randomHalfArray({1, cached, d}, 89);
    auto* keyRows = keys.data<uint16_t>();
    auto* valueRows = values.data<uint16_t>();
    const auto written = randomHalfArray({2, cached, d}, 90);
    const auto* rows = static_cast<const uint16_t*>(written.constDataPointer());
    const size_t crossEntry = 3 * size_t(frames * d) * 2, logits = size_t(vocabulary) * 2;
    // Room for the query's own small entries, less than one cache.
    const size_t bound = crossEntry + logits + size_t(cached * d) * 2;
    ReuseTally tally;
    for (int64_t t = 0; t < 16; ++t) {
        const std::string where = "step " + std::to_string(t);
        const DictionaryFeatureProvider in{
            {"x", randomHalfArray({1, 1, d}, 500 + uint32_t(t))}, {"keys", keys}, {"values", values}, {"enc", enc}};
        EXPECT_EQ(reuses(pair, in, where), t > 0) << where;
        EXPECT_LE(tally.keptBytes(), bound) << where;
        std::memcpy(keyRows + t * d, rows + t * d, size_t(d) * 2);
        std::memcpy(valueRows + t * d, rows + (cached + t) * d, size_t(d) * 2);
    }
    EXPECT_GE(tally.keptBytes(), crossEntry);
}

// Cross-attention over frames enough that its projections take recycled blocks.
constexpr int64_t longFrames = 1024;
void longCrossAttention(FunctionBuilder& f) {
    Names n;
    f.input("x", half({1, 1, d}));
    f.input("enc", half({1, longFrames, d}));
    auto k = linear(f, n, "enc", longFrames, d, d, 91, false);
    auto v = linear(f, n, "enc", longFrames, d, d, 92);
    auto a = attention(f, n, linear(f, n, "x", 1, d, d, 93), k, v, 1, longFrames, d, heads);
    f.op("add", {{"x", var("x")}, {"y", var(a)}}, half({1, 1, d}), "y");
    f.output("y");
}

// The blocks that a prediction's values to keep were made in do not stay idle: the
// predictions after it take the kept values and run none of those steps (a decoder's
// first step and its cross-attention projections). Computing everything, the same
// blocks stay for the next prediction.
TEST(Reuse, TheBlocksKeptValuesWereMadeInGoWithTheirPrediction) {
    Pair pair(longCrossAttention, "Long");
    const auto enc = randomHalfArray({1, longFrames, d}, 94);
    auto in = [&](uint32_t seed) { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 95 + seed)}, {"enc", enc}}; };
    auto idleOfItsOwn = [] {
        const auto bytes = recycledBufferBytes();
        return bytes.idle - bytes.idleOfOthers;
    };
    const size_t projection = size_t(longFrames * d) * 4;
    pair.reusing->prediction(in(0));
    EXPECT_LT(idleOfItsOwn(), projection);
    pair.computing->prediction(in(0));
    EXPECT_GE(idleOfItsOwn(), projection);
    for (uint32_t step = 1; step < 4; ++step) EXPECT_TRUE(reuses(pair, in(step), "step " + std::to_string(step)));
}

// Arrays whose rows are padded (as aligned arrays are): the same contents
// in another layout match, a change in the last row does not.
std::vector<Prediction> stridedScript() {
    constexpr int64_t pad = 8;
    const auto contents = randomHalfArray({1, frames, d}, 64);
    auto padded = [=](int64_t extra) {
        MultiArray a({1, frames, d}, MultiArrayDataType::Float16, {frames * (d + extra), d + extra, 1});
        a.copyFrom(contents);
        return a;
    };
    const MultiArray first = padded(pad);
    const MultiArray changed = padded(pad);
    changed.setValue(frames * d - 3, 0.75);
    auto with = [](const MultiArray& enc, uint32_t seed) {
        return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 65 + seed)}, {"enc", enc}};
    };
    return {
        {[=] { return with(first, 0); }, false},
        {[=] { return with(first, 1); }, true},
        {[=] { return with(padded(2 * pad), 2); }, true},  // other padding, the same contents
        {[=] { return with(contents.clone(), 3); }, true},  // packed
        {[=] { return with(changed, 4); }, false},
        {[=] { return with(padded(pad), 5); }, true},
    };
}

INSTANTIATE_TEST_SUITE_P(
    Models, Reuse,
    ::testing::Values(ReuseCase{"CrossAttention", [](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, crossAttentionScript},
                      ReuseCase{"TwoInputsOneChanging", twoInputs, twoInputsScript},
                      ReuseCase{"InputChangedInPlace", [](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, inPlaceScript},
                      ReuseCase{"RegionGivesTwoValues", twoFrontierValues, twoFrontierScript},
                      ReuseCase{"Stateful", statefulBlock, statefulScript},
                      ReuseCase{"CachelessDecoder", cachelessDecoder, cachelessScript},
                      ReuseCase{"StatelessEncoder", statelessEncoder, statelessScript},
                      ReuseCase{"PaddedRows", [](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, stridedScript},
                      ReuseCase{"InputOfTheCallersMemory", [](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, untrackedScript}),
    [](const auto& info) { return std::string(info.param.name); });

// One array read by two models, changed between their predictions: each
// model compares with what it saw itself.
TEST(Reuse, OneInputAcrossTwoModels) {
    Pair first([](FunctionBuilder& f) { crossAttentionBlock(f, 50); }, "First");
    Pair second(encoderFeedForward, "Second");
    auto enc = randomHalfArray({1, frames, d}, 20);
    uint32_t seed = 0;
    auto in = [&] { return DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 300 + seed++)}, {"enc", enc}}; };
    EXPECT_FALSE(reuses(first, in(), "first, new"));
    EXPECT_FALSE(reuses(second, in(), "second, new"));
    EXPECT_TRUE(reuses(first, in(), "first, unchanged"));
    enc.setValue(100, 0.5);
    EXPECT_FALSE(reuses(second, in(), "second, changed"));
    EXPECT_FALSE(reuses(first, in(), "first, changed while the second ran"));
    EXPECT_TRUE(reuses(second, in(), "second, unchanged since"));
    EXPECT_TRUE(reuses(first, in(), "first, unchanged since"));
}

// An input that is the state's own buffer is written by the prediction it is
// given to: what a region computed from it must not be kept under the
// contents the prediction left there, or the next prediction is served the
// values of the contents before.
TEST(Reuse, AnInputSharingTheStateGivesWhatComputingGives) {
    Pair pair(
        [](FunctionBuilder& f) {
            crossAttentionBlock(f, 90);
            f.state("mem", half({1, frames, d}));
            f.op("add", {{"x", var("enc")}, {"y", var("y")}}, half({1, frames, d}), "mem_next");
            f.ops("write_state", {{"data", var("mem_next")}, {"input", var("mem")}}, {});
        },
        "Aliased");
    for (uint32_t k = 0; k < 4; ++k) {
        const std::string where = "prediction " + std::to_string(k);
        const auto x = randomHalfArray({1, 1, d}, 91 + k);
        const auto a = pair.reusing->prediction(DictionaryFeatureProvider{{"x", x}, {"enc", pair.reusingState->multiArray("mem")}},
                                                *pair.reusingState);
        const auto b = pair.computing->prediction(
            DictionaryFeatureProvider{{"x", x}, {"enc", pair.computingState->multiArray("mem")}}, *pair.computingState);
        ASSERT_TRUE(sameBytes(*a->featureValue("y")->multiArrayValue(), *b->featureValue("y")->multiArrayValue())) << where;
        ASSERT_TRUE(sameBytes(pair.reusingState->multiArray("mem"), pair.computingState->multiArray("mem"))) << where;
    }
}

// Threads predicting with three encoder outputs in turn get what each
// output gives alone, whichever entries the others left. Whether one of
// those predictions finds an entry depends on the order they come in (a
// region whose inputs differ at every prediction in that order pauses, then
// keeps nothing), so reuse is checked where no order can prevent it: threads
// that all ask at once for a window kept before they start each take it.
TEST(Reuse, PredictionsFromSeveralThreads) {
    TempDir dir;
    ModelBuilder b("Block");
    crossAttentionBlock(b.function(), 60);
    const auto folder = b.write(dir.path());
    auto model = Model::load(folder);
    std::vector<MultiArray> encs, xs, expected;
    ModelConfiguration off;
    off.reuseAcrossPredictions = false;
    auto reference = Model::load(folder, off);
    for (uint32_t k = 0; k < 3; ++k) {
        encs.push_back(randomHalfArray({1, frames, d}, 30 + k));
        xs.push_back(randomHalfArray({1, 1, d}, 40 + k));
        auto out = reference->prediction(DictionaryFeatureProvider{{"x", xs.back()}, {"enc", encs.back()}});
        expected.push_back(*out->featureValue("y")->multiArrayValue());
    }
    auto predict = [&](size_t k) {
        auto out = model->prediction(DictionaryFeatureProvider{{"x", xs[k]}, {"enc", encs[k]}});
        return !sameBytes(*out->featureValue("y")->multiArrayValue(), expected[k]);
    };
    ASSERT_FALSE(predict(0));
    std::vector<int> wrong(8, 0);
    std::vector<int64_t> taken(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            ReuseTally tally;
            wrong[size_t(t)] += predict(0);
            taken[size_t(t)] = tally.regionsTaken();
        });
    }
    for (auto& th : threads) th.join();
    threads.clear();
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t << ", the kept window";
        EXPECT_GT(taken[size_t(t)], 0) << "thread " << t << ", the kept window";
    }
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int rep = 0; rep < 12; ++rep) wrong[size_t(t)] += predict(size_t(t + rep) % 3);
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}

// A tally counts what its own thread's predictions took, an inner one's in
// the outer too, and another thread's never; its bytes are what each model
// it saw keeps.
TEST(ReuseTally, CountsThePredictionsOfItsOwnThread) {
    TempDir dir;
    ModelBuilder b("Block");
    crossAttentionBlock(b.function(), 60);
    const auto folder = b.write(dir.path());
    auto model = Model::load(folder), other = Model::load(folder);
    const MultiArray enc0 = randomHalfArray({1, frames, d}, 30), enc1 = randomHalfArray({1, frames, d}, 31);
    auto predict = [&](Model& m, const MultiArray& enc, int count) {
        for (int k = 0; k < count; ++k) m.prediction(DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 40 + k)}, {"enc", enc}});
    };
    ReuseTally outer;
    std::thread([&] {
        ReuseTally theirs;
        predict(*model, enc0, 3);
        EXPECT_EQ(theirs.regionsTaken(), 2);  // the first computes the keys
        EXPECT_EQ(theirs.predictions(), 3);
    }).join();
    EXPECT_EQ(outer.regionsTaken(), 0);
    EXPECT_EQ(outer.predictions(), 0);
    EXPECT_EQ(outer.keptBytes(), 0u);
    {
        ReuseTally inner;
        predict(*model, enc1, 4);
        predict(*model, enc0, 1);
        EXPECT_EQ(inner.regionsTaken(), 4);
        EXPECT_EQ(inner.predictions(), 5);
        EXPECT_GT(model->keptBytes(), 0u);
        EXPECT_EQ(inner.keptBytes(), model->keptBytes());
    }
    predict(*other, enc1, 2);
    EXPECT_EQ(outer.regionsTaken(), 5);
    EXPECT_EQ(outer.predictions(), 7);
    EXPECT_EQ(outer.keptBytes(), model->keptBytes() + other->keptBytes());
    ModelConfiguration off;
    off.reuseAcrossPredictions = false;
    ReuseTally withoutReuse;
    predict(*Model::load(folder, off), enc1, 2);
    EXPECT_EQ(withoutReuse.regionsTaken(), 0);
    EXPECT_EQ(withoutReuse.predictions(), 2);
    EXPECT_EQ(withoutReuse.keptBytes(), 0u);
}

// A prediction made while the workers are taken (here from inside a loop of
// theirs) runs every loop on its caller, cut as the workers would cut it:
// its results are those of a prediction made alone, reuse on or off.
TEST(Reuse, APredictionWhileTheWorkersAreTakenGivesTheSameBits) {
    // A product long enough in its sums that the math library cuts them
    // differently for a whole matrix and for a worker's share of it.
    constexpr int64_t wide = 1024;
    Pair pair(
        [](FunctionBuilder& f) {
            Names n;
            f.input("enc", half({1, frames, wide}));
            f.input("x", half({1, 1, 2 * d}));
            f.op("mul", {{"x", var(linear(f, n, "enc", frames, wide, 2 * d, 93))}, {"y", var("x")}}, half({1, frames, 2 * d}), "y");
            f.output("y");
        },
        "Wide");
    const auto enc = randomHalfArray({1, frames, wide}, 91);
    for (uint32_t k = 0; k < 3; ++k) {
        const DictionaryFeatureProvider in{{"x", randomHalfArray({1, 1, 2 * d}, 92 + k)}, {"enc", enc}};
        for (const auto& model : {pair.computing, pair.reusing}) {
            const auto alone = model->prediction(in);
            std::shared_ptr<FeatureProvider> taken;
            parallelFor(2, 1, [&](int64_t b, int64_t) {
                if (b == 0) taken = model->prediction(in);
            });
            ASSERT_TRUE(taken);
            EXPECT_TRUE(sameBytes(*taken->featureValue("y")->multiArrayValue(), *alone->featureValue("y")->multiArrayValue()))
                << "prediction " << k << (model == pair.reusing ? ", reuse on" : ", reuse off");
        }
    }
}

// Views over one block that start at the same element with the same strides
// but differ in shape hold different contents.
TEST(Reuse, AViewOfAnotherShapeOverTheSameMemory) {
    Pair pair(
        [](FunctionBuilder& f) {
            Names n;
            f.input("enc", half({1, -1, d}), {{1, 1}, {1, frames}, {d, d}});
            f.op("reduce_mean", {{"x", var(linear(f, n, "enc", -1, d, 4 * d, 80))}, {"axes", i32s({1})}, {"keep_dims", boolean(false)}},
                 half({1, 4 * d}), "y");
            f.output("y");
        },
        "Flexible");
    const auto block = randomHalfArray({1, frames, d}, 81);
    const auto rows = [&](int64_t count) { return MultiArray::view(block, 0, {1, count, d}, {0, d, 1}); };
    EXPECT_FALSE(reuses(pair, DictionaryFeatureProvider{{"enc", rows(8)}}, "eight rows"));
    EXPECT_TRUE(reuses(pair, DictionaryFeatureProvider{{"enc", rows(8)}}, "eight rows again"));
    EXPECT_FALSE(reuses(pair, DictionaryFeatureProvider{{"enc", rows(16)}}, "sixteen rows"));
}

// What one prediction keeps fits three times in what a model may keep; where
// shapes are known only at run time that is undercounted, and a prediction
// whose values do not fit keeps nothing and says how much it needed.
TEST(Reuse, KeepsNothingPastTheAllowanceAndSaysWhatDidNotFit) {
    Pair pair(
        [](FunctionBuilder& f) {
            Names n;
            f.input("enc", half({1, -1, 64}), {{1, 1}, {1, 2048}, {64, 64}});
            f.op("identity", {{"x", var(linear(f, n, "enc", -1, 64, 64, 70))}}, half({1, -1, 64}), "y");
            f.output("y");
        },
        "Small");
    EXPECT_EQ(pair.reusing->keptShortfall().entryBytes, 0u);
    const DictionaryFeatureProvider in{{"enc", randomHalfArray({1, 2048, 64}, 71)}};
    EXPECT_FALSE(reuses(pair, in, "first"));
    EXPECT_FALSE(reuses(pair, in, "again"));
    EXPECT_EQ(pair.reusing->keptBytes(), 0u);
    const auto shortfall = pair.reusing->keptShortfall();
    EXPECT_EQ(shortfall.entryBytes, size_t(2 * 2048 * 64 * 2));  // the input and the output, fp16
    EXPECT_EQ(shortfall.allowanceBytes, pair.reusing->keptAllowanceBytes());
}

// The model's allowance holds a window's entry three times whatever the
// weights weigh; the entry itself is what one prediction keeps once its
// inputs are copied, when they are seen again.
TEST(Reuse, AllowanceHoldsThreePredictionsOfKnownShape) {
    Pair pair([](FunctionBuilder& f) { crossAttentionBlock(f, 72); }, "Block");
    // The encoder output, its keys and its values; the query's input and projection.
    const size_t inputs = size_t(frames * d) * 2 + size_t(d) * 2;
    const size_t entry = 3 * size_t(frames * d) * 2 + 2 * size_t(d) * 2;
    EXPECT_GE(pair.reusing->keptAllowanceBytes(), 3 * entry);
    const auto enc = randomHalfArray({1, frames, d}, 74);
    pair.predict(DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 73)}, {"enc", enc}}, "first");
    EXPECT_EQ(pair.reusing->keptBytes(), entry - inputs);
    pair.predict(DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 75)}, {"enc", enc}}, "second");
    EXPECT_EQ(pair.reusing->keptBytes(), entry - size_t(d) * 2);  // a new query's input is not copied
}

// A window's hold: what its predictions kept goes when it closes, while a
// second pass inside it (a fallback, in a hold of its own) still takes it,
// and what an inner hold kept stays for the outer one.
TEST(KeptValuesHold, WhatAWindowKeptGoesWhenItCloses) {
    Pair pair([](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, "Block");
    const auto encA = randomHalfArray({1, frames, d}, 1), encB = randomHalfArray({1, frames, d}, 2);
    uint32_t seed = 700;
    auto step = [&](const MultiArray& enc, const std::string& where) {
        return reuses(pair, DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, seed++)}, {"enc", enc}}, where);
    };
    {
        KeptValuesHold window;
        EXPECT_FALSE(step(encA, "window, first"));
        EXPECT_TRUE(step(encA, "window, again"));
        {
            KeptValuesHold fallback;
            EXPECT_TRUE(step(encA, "fallback, the window's"));
            EXPECT_FALSE(step(encB, "fallback, its own"));
            EXPECT_TRUE(step(encB, "fallback, its own again"));
        }
        EXPECT_TRUE(step(encB, "window, what the fallback kept"));
        EXPECT_TRUE(step(encA, "window, its own after the fallback"));
        EXPECT_GT(pair.reusing->keptBytes(), 0u);
    }
    EXPECT_EQ(pair.reusing->keptBytes(), 0u);
    EXPECT_FALSE(step(encA, "after the window"));
    EXPECT_TRUE(step(encA, "after the window, kept without a hold"));
    EXPECT_GT(pair.reusing->keptBytes(), 0u);
}

// Windows decoded beside each other on two threads share an entry of the
// same contents: it stays until both are done. What no hold holds stays.
TEST(KeptValuesHold, AnotherThreadsWindowKeepsWhatItHolds) {
    Pair pair([](FunctionBuilder& f) { crossAttentionBlock(f, 0); }, "Block");
    const auto shared = randomHalfArray({1, frames, d}, 3), unheld = randomHalfArray({1, frames, d}, 4);
    std::atomic<uint32_t> seed{800};
    auto step = [&](const MultiArray& enc, const std::string& where) {
        return reuses(pair, DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, seed++)}, {"enc", enc}}, where);
    };
    EXPECT_FALSE(step(unheld, "no hold, first"));
    EXPECT_TRUE(step(unheld, "no hold, again"));
    std::promise<void> opened, othersDone;
    std::thread first([&] {
        KeptValuesHold window;
        EXPECT_FALSE(step(shared, "first window"));
        opened.set_value();
        othersDone.get_future().wait();
        EXPECT_TRUE(step(shared, "first window, after the second closed"));
    });
    opened.get_future().wait();
    {
        KeptValuesHold window;
        EXPECT_TRUE(step(shared, "second window, the first's entry"));
    }
    othersDone.set_value();
    first.join();
    EXPECT_TRUE(step(unheld, "no hold, after both windows"));
    EXPECT_FALSE(step(shared, "after both windows"));
}

// A model unloaded while a hold is open takes its kept values with it; the
// hold closes after it.
TEST(KeptValuesHold, ClosesAfterItsModelWasUnloaded) {
    TempDir dir;
    ModelBuilder b("Block");
    crossAttentionBlock(b.function(), 60);
    const auto folder = b.write(dir.path());
    KeptValuesHold window;
    auto model = Model::load(folder);
    const auto enc = randomHalfArray({1, frames, d}, 5);
    for (uint32_t k = 0; k < 2; ++k) model->prediction(DictionaryFeatureProvider{{"x", randomHalfArray({1, 1, d}, 900 + k)}, {"enc", enc}});
    EXPECT_EQ(model->reusedRegionCount(), 1);
    model.reset();
}

}  // namespace
