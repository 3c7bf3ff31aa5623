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

}  // namespace test_support::ml
