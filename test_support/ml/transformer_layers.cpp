#include "test_support/ml/transformer_layers.hpp"

#include <cmath>
#include <utility>

namespace test_support::ml {

TensorType half(std::vector<int64_t> shape) { return {"fp16", std::move(shape)}; }

std::string attention(FunctionBuilder& f, Names& n, const std::string& q, const std::string& k, const std::string& v,
                      int64_t lq, int64_t lk, int64_t d, int64_t heads) {
    int64_t hd = d / heads;
    auto split = [&](const std::string& x, int64_t len) {
        auto r = f.op("reshape", {{"x", var(x)}, {"shape", i32s({1, len, heads, hd})}}, half({1, len, heads, hd}), n("r"));
        return f.op("transpose", {{"x", var(r)}, {"perm", i32s({0, 2, 1, 3})}}, half({1, heads, len, hd}), n("t"));
    };
    auto qh = split(q, lq), kh = split(k, lk), vh = split(v, lk);
    auto a = f.op("scaled_dot_product_attention", {{"query", var(qh)}, {"key", var(kh)}, {"value", var(vh)}},
                  half({1, heads, lq, hd}), n("sdpa"));
    auto t = f.op("transpose", {{"x", var(a)}, {"perm", i32s({0, 2, 1, 3})}}, half({1, lq, heads, hd}), n("t"));
    return f.op("reshape", {{"x", var(t)}, {"shape", i32s({1, lq, d})}}, half({1, lq, d}), n("r"));
}

std::string linear(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t in, int64_t out,
                   uint32_t seed, bool bias) {
    double scale = 1.0 / std::sqrt(double(in));
    auto w = f.weight(n("w"), half({out, in}), randomValues(size_t(out * in), seed, scale));
    std::vector<std::pair<std::string, Arg>> args = {{"x", var(x)}, {"weight", var(w)}};
    if (bias) args.push_back({"bias", var(f.weight(n("b"), half({out}), randomValues(size_t(out), seed + 1, 0.1)))});
    return f.op("linear", args, half({1, len, out}), n("lin"));
}

std::string layerNorm(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t d) {
    auto g = f.weight(n("g"), half({d}), std::vector<double>(size_t(d), 1.0));
    auto b = f.weight(n("beta"), half({d}), std::vector<double>(size_t(d), 0.0));
    return f.op("layer_norm",
                {{"x", var(x)}, {"axes", i32s({-1})}, {"gamma", var(g)}, {"beta", var(b)}, {"epsilon", f16(1e-5)}},
                half({1, len, d}), n("ln"));
}

std::string encoderLayer(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t d, int64_t heads,
                         uint32_t seed) {
    auto h = layerNorm(f, n, x, len, d);
    auto q = linear(f, n, h, len, d, d, seed + 1), k = linear(f, n, h, len, d, d, seed + 2, false),
         v = linear(f, n, h, len, d, d, seed + 3);
    auto a = attention(f, n, q, k, v, len, len, d, heads);
    auto o = linear(f, n, a, len, d, d, seed + 4);
    auto r = f.op("add", {{"x", var(x)}, {"y", var(o)}}, half({1, len, d}), n("res"));
    auto h2 = layerNorm(f, n, r, len, d);
    auto up = linear(f, n, h2, len, d, 4 * d, seed + 5);
    auto g = f.op("gelu", {{"x", var(up)}, {"mode", str("EXACT")}}, half({1, len, 4 * d}), n("gelu"));
    auto down = linear(f, n, g, len, 4 * d, d, seed + 6);
    return f.op("add", {{"x", var(r)}, {"y", var(down)}}, half({1, len, d}), n("res"));
}

platform::ml::MultiArray randomHalfArray(std::vector<int64_t> shape, uint32_t seed) {
    platform::ml::MultiArray a(std::move(shape), platform::ml::MultiArrayDataType::Float16);
    auto v = randomValues(size_t(a.count()), seed, 1.0);
    a.assign(std::vector<float>(v.begin(), v.end()));
    return a;
}

DecoderStep decoderStepInputs(const std::filesystem::path& parent, int layers, int64_t d, int64_t cache, int64_t frames) {
    DecoderStep b;
    b.folder = parent / "Decoder.mlmodelc";
    b.weightBytes = double(std::filesystem::file_size(b.folder / "weights" / "weight.bin"));
    b.input.set("x", randomHalfArray({1, 1, d}, 3));
    for (int l = 0; l < layers; ++l) {
        std::string L = std::to_string(l);
        b.input.set("key_cache_" + L, randomHalfArray({1, cache, d}, uint32_t(10 + l)));
        b.input.set("value_cache_" + L, randomHalfArray({1, cache, d}, uint32_t(20 + l)));
        b.input.set("cross_k_" + L, randomHalfArray({1, frames, d}, uint32_t(30 + l)));
        b.input.set("cross_v_" + L, randomHalfArray({1, frames, d}, uint32_t(40 + l)));
    }
    return b;
}

DecoderStep writeDecoderStep(const std::filesystem::path& parent, int layers, int64_t d, int64_t heads, int64_t cache,
                             int64_t frames, int64_t vocabulary) {
    ModelBuilder mb("Decoder");
    auto& f = mb.function();
    Names n;
    f.input("x", half({1, 1, d}));
    std::string x = "x";
    for (int l = 0; l < layers; ++l) {
        std::string L = std::to_string(l);
        f.input("key_cache_" + L, half({1, cache, d}));
        f.input("value_cache_" + L, half({1, cache, d}));
        f.input("cross_k_" + L, half({1, frames, d}));
        f.input("cross_v_" + L, half({1, frames, d}));
        uint32_t seed = uint32_t(1000 * l);
        auto h = layerNorm(f, n, x, 1, d);
        auto q = linear(f, n, h, 1, d, d, seed + 1), k = linear(f, n, h, 1, d, d, seed + 2, false),
             v = linear(f, n, h, 1, d, d, seed + 3);
        auto kAll = f.op("concat", {{"values", list({"key_cache_" + L, k})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
                         half({1, cache + 1, d}), n("kall"));
        auto vAll = f.op("concat", {{"values", list({"value_cache_" + L, v})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
                         half({1, cache + 1, d}), n("vall"));
        auto a = attention(f, n, q, kAll, vAll, 1, cache + 1, d, heads);
        auto r = f.op("add", {{"x", var(x)}, {"y", var(linear(f, n, a, 1, d, d, seed + 4))}}, half({1, 1, d}), n("res"));
        auto h2 = layerNorm(f, n, r, 1, d);
        auto q2 = linear(f, n, h2, 1, d, d, seed + 5);
        auto c = attention(f, n, q2, "cross_k_" + L, "cross_v_" + L, 1, frames, d, heads);
        auto r2 = f.op("add", {{"x", var(r)}, {"y", var(linear(f, n, c, 1, d, d, seed + 6))}}, half({1, 1, d}), n("res"));
        auto h3 = layerNorm(f, n, r2, 1, d);
        auto g = f.op("gelu", {{"x", var(linear(f, n, h3, 1, d, 4 * d, seed + 7))}, {"mode", str("EXACT")}}, half({1, 1, 4 * d}),
                      n("gelu"));
        x = f.op("add", {{"x", var(r2)}, {"y", var(linear(f, n, g, 1, 4 * d, d, seed + 8))}}, half({1, 1, d}), n("res"));
        f.output(k).output(v);
    }
    if (vocabulary > 0) {
        x = layerNorm(f, n, x, 1, d);
        f.op("identity", {{"x", var(linear(f, n, x, 1, d, vocabulary, 77, false))}}, half({1, 1, vocabulary}), "logits");
        f.output("logits");
    } else {
        f.op("identity", {{"x", var(x)}}, half({1, 1, d}), "hidden");
        f.output("hidden");
    }
    mb.write(parent);
    return decoderStepInputs(parent, layers, d, cache, frames);
}

}  // namespace test_support::ml
