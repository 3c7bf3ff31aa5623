// Multi-op networks and the ops with state across steps, each against a
// straightforward reference written here.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/ml/tests/op_harness.hpp"

using namespace platform::ml;
using namespace platform::ml::testing;
using namespace test_support::ml;

namespace {

void expectNearAbsolute(const std::vector<float>& got, const std::vector<double>& want, double tol, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " element " << k;
}

double sig(double x) { return 1 / (1 + std::exp(-x)); }

// LSTM reference: gate rows i, f, o, z; time-major input.
struct LstmRef {
    std::vector<double> seq, h, c;
};
LstmRef lstmReference(const std::vector<double>& x, int S, int B, int I, int H, const std::vector<double>& wih,
                      const std::vector<double>& whh, const std::vector<double>& bias, const std::vector<double>& h0,
                      const std::vector<double>& c0, bool reverse, int D, int d, double clip) {
    LstmRef r;
    r.seq.assign(size_t(S * B * H), 0);
    std::vector<double> h(size_t(B * H)), c(size_t(B * H));
    for (int b = 0; b < B; ++b) {
        for (int k = 0; k < H; ++k) {
            h[size_t(b * H + k)] = h0[size_t(b * D * H + d * H + k)];
            c[size_t(b * H + k)] = c0[size_t(b * D * H + d * H + k)];
        }
    }
    for (int step = 0; step < S; ++step) {
        int t = reverse ? S - 1 - step : step;
        std::vector<double> nh(h.size());
        for (int b = 0; b < B; ++b) {
            for (int k = 0; k < H; ++k) {
                double g[4];
                for (int gate = 0; gate < 4; ++gate) {
                    int row = gate * H + k;
                    double s = bias[size_t(row)];
                    for (int i = 0; i < I; ++i) s += wih[size_t(row * I + i)] * x[size_t((t * B + b) * I + i)];
                    for (int j = 0; j < H; ++j) s += whh[size_t(row * H + j)] * h[size_t(b * H + j)];
                    g[gate] = s;
                }
                double cn = sig(g[1]) * c[size_t(b * H + k)] + sig(g[0]) * std::tanh(g[3]);
                if (clip > 0) cn = std::clamp(cn, -clip, clip);
                c[size_t(b * H + k)] = cn;
                nh[size_t(b * H + k)] = sig(g[2]) * std::tanh(cn);
            }
        }
        h = nh;
        for (int b = 0; b < B; ++b) {
            for (int k = 0; k < H; ++k) r.seq[size_t((t * B + b) * H + k)] = h[size_t(b * H + k)];
        }
    }
    r.h = h;
    r.c = c;
    return r;
}

TEST(Recurrent, BidirectionalLstmMatchesReference) {
    const int S = 5, B = 2, I = 3, H = 4;
    auto x = randomValues(S * B * I, 1);
    auto wih = randomValues(4 * H * I, 2, 0.5), whh = randomValues(4 * H * H, 3, 0.5), bias = randomValues(4 * H, 4);
    auto wihB = randomValues(4 * H * I, 5, 0.5), whhB = randomValues(4 * H * H, 6, 0.5), biasB = randomValues(4 * H, 7);
    auto h0 = randomValues(B * 2 * H, 8), c0 = randomValues(B * 2 * H, 9);
    auto r = runOp("lstm",
                   {{"x", {"fp32", {S, B, I}}, x}, {"initial_h", {"fp32", {B, 2 * H}}, h0}, {"initial_c", {"fp32", {B, 2 * H}}, c0}},
                   {{"weight_ih", tensor({"fp32", {4 * H, I}}, wih)}, {"weight_hh", tensor({"fp32", {4 * H, H}}, whh)},
                    {"bias", tensor({"fp32", {4 * H}}, bias)}, {"weight_ih_back", tensor({"fp32", {4 * H, I}}, wihB)},
                    {"weight_hh_back", tensor({"fp32", {4 * H, H}}, whhB)}, {"bias_back", tensor({"fp32", {4 * H}}, biasB)},
                    {"direction", str("bidirectional")}, {"output_sequence", boolean(true)},
                    {"recurrent_activation", str("sigmoid")}, {"cell_activation", str("tanh")}, {"activation", str("tanh")}},
                   {{"seq", {"fp32", {S, B, 2 * H}}}, {"h", {"fp32", {B, 2 * H}}}, {"c", {"fp32", {B, 2 * H}}}});
    auto fwd = lstmReference(x, S, B, I, H, wih, whh, bias, h0, c0, false, 2, 0, 0);
    auto bwd = lstmReference(x, S, B, I, H, wihB, whhB, biasB, h0, c0, true, 2, 1, 0);
    std::vector<double> seq, h, c;
    for (int t = 0; t < S; ++t) {
        for (int b = 0; b < B; ++b) {
            for (int k = 0; k < H; ++k) seq.push_back(fwd.seq[size_t((t * B + b) * H + k)]);
            for (int k = 0; k < H; ++k) seq.push_back(bwd.seq[size_t((t * B + b) * H + k)]);
        }
    }
    for (int b = 0; b < B; ++b) {
        for (int k = 0; k < H; ++k) h.push_back(fwd.h[size_t(b * H + k)]), c.push_back(fwd.c[size_t(b * H + k)]);
        for (int k = 0; k < H; ++k) h.push_back(bwd.h[size_t(b * H + k)]), c.push_back(bwd.c[size_t(b * H + k)]);
    }
    expectNearAbsolute(r[0].values, seq, 1e-5, "sequence");
    expectNearAbsolute(r[1].values, h, 1e-5, "final h");
    expectNearAbsolute(r[2].values, c, 1e-5, "final c");
}

TEST(Recurrent, ReverseLstmWithClipReturnsLastStepOnly) {
    const int S = 4, B = 1, I = 2, H = 3;
    auto x = randomValues(S * B * I, 11, 3.0);
    auto wih = randomValues(4 * H * I, 12, 2.0), whh = randomValues(4 * H * H, 13, 2.0), bias = randomValues(4 * H, 14, 2.0);
    std::vector<double> zeros(B * H, 0.0);
    auto r = runOp("lstm", {{"x", {"fp32", {S, B, I}}, x}},
                   {{"weight_ih", tensor({"fp32", {4 * H, I}}, wih)}, {"weight_hh", tensor({"fp32", {4 * H, H}}, whh)},
                    {"bias", tensor({"fp32", {4 * H}}, bias)}, {"direction", str("reverse")}, {"clip", f32(0.25)}},
                   {{"last", {"fp32", {1, B, H}}}, {"h", {"fp32", {B, H}}}, {"c", {"fp32", {B, H}}}});
    auto ref = lstmReference(x, S, B, I, H, wih, whh, bias, zeros, zeros, true, 1, 0, 0.25);
    expectNearAbsolute(r[0].values, ref.h, 1e-5, "last");
    expectNearAbsolute(r[2].values, ref.c, 1e-6, "c");
    for (float v : r[2].values) EXPECT_LE(std::fabs(v), 0.25f + 1e-6f);
}

TEST(Recurrent, GruResetAfterMatchesReference) {
    const int S = 3, B = 2, I = 3, H = 2;
    auto x = randomValues(S * B * I, 21), wih = randomValues(3 * H * I, 22), whh = randomValues(3 * H * H, 23);
    auto bias = randomValues(3 * H, 24), inputBias = randomValues(3 * H, 25), h0 = randomValues(B * H, 26);
    for (bool resetAfter : {false, true}) {
        auto r = runOp("gru", {{"x", {"fp32", {S, B, I}}, x}, {"initial_h", {"fp32", {B, H}}, h0}},
                       {{"weight_ih", tensor({"fp32", {3 * H, I}}, wih)}, {"weight_hh", tensor({"fp32", {3 * H, H}}, whh)},
                        {"bias", tensor({"fp32", {3 * H}}, bias)}, {"input_bias", tensor({"fp32", {3 * H}}, inputBias)},
                        {"reset_after", boolean(resetAfter)}, {"output_sequence", boolean(true)}},
                       {{"seq", {"fp32", {S, B, H}}}, {"h", {"fp32", {B, H}}}});
        // Rows r (reset), o (candidate), z (update).
        std::vector<double> h = h0, seq;
        for (int t = 0; t < S; ++t) {
            std::vector<double> nh(h.size());
            for (int b = 0; b < B; ++b) {
                auto dotX = [&](int row) {
                    double s = 0;
                    for (int i = 0; i < I; ++i) s += wih[size_t(row * I + i)] * x[size_t((t * B + b) * I + i)];
                    return s + inputBias[size_t(row)];
                };
                auto dotH = [&](int row, const std::vector<double>& v) {
                    double s = 0;
                    for (int j = 0; j < H; ++j) s += whh[size_t(row * H + j)] * v[size_t(j)];
                    return s;
                };
                std::vector<double> hb(h.begin() + b * H, h.begin() + (b + 1) * H);
                std::vector<double> rh(static_cast<size_t>(H)), rv(static_cast<size_t>(H));
                for (int k = 0; k < H; ++k) {
                    rv[size_t(k)] = sig(dotX(k) + dotH(k, hb) + bias[size_t(k)]);
                    rh[size_t(k)] = rv[size_t(k)] * hb[size_t(k)];
                }
                for (int k = 0; k < H; ++k) {
                    double z = sig(dotX(2 * H + k) + dotH(2 * H + k, hb) + bias[size_t(2 * H + k)]);
                    double o = resetAfter ? std::tanh(dotX(H + k) + rv[size_t(k)] * (dotH(H + k, hb) + bias[size_t(H + k)]))
                                          : std::tanh(dotX(H + k) + dotH(H + k, rh) + bias[size_t(H + k)]);
                    nh[size_t(b * H + k)] = (1 - z) * o + z * hb[size_t(k)];
                }
            }
            h = nh;
            seq.insert(seq.end(), h.begin(), h.end());
        }
        expectNearAbsolute(r[0].values, seq, 1e-5, resetAfter ? "reset after" : "reset before");
        expectNearAbsolute(r[1].values, h, 1e-5, "final h");
    }
}

TEST(Recurrent, RnnMatchesReference) {
    const int S = 3, B = 1, I = 2, H = 2;
    auto x = randomValues(S * B * I, 31), wih = randomValues(H * I, 32), whh = randomValues(H * H, 33), bias = randomValues(H, 34);
    auto r = runOp("rnn", {{"x", {"fp32", {S, B, I}}, x}},
                   {{"weight_ih", tensor({"fp32", {H, I}}, wih)}, {"weight_hh", tensor({"fp32", {H, H}}, whh)},
                    {"bias", tensor({"fp32", {H}}, bias)}, {"output_sequence", boolean(false)}},
                   {{"last", {"fp32", {1, B, H}}}, {"h", {"fp32", {B, H}}}});
    std::vector<double> h(H, 0.0);
    for (int t = 0; t < S; ++t) {
        std::vector<double> nh(H);
        for (int k = 0; k < H; ++k) {
            double s = bias[size_t(k)];
            for (int i = 0; i < I; ++i) s += wih[size_t(k * I + i)] * x[size_t(t * I + i)];
            for (int j = 0; j < H; ++j) s += whh[size_t(k * H + j)] * h[size_t(j)];
            nh[size_t(k)] = std::tanh(s);
        }
        h = nh;
    }
    expectNearAbsolute(r[0].values, h, 1e-6, "last");
}

// Naive convolution: x [N, Cin, L], w [Cout, Cin/g, K].
std::vector<double> conv1dReference(const std::vector<double>& x, int N, int Cin, int L, const std::vector<double>& w,
                                    int Cout, int K, const std::vector<double>& b, int stride, int padL, int padR,
                                    int dilation, int groups, int& outL) {
    outL = (L + padL + padR - ((K - 1) * dilation + 1)) / stride + 1;
    std::vector<double> y(size_t(N * Cout * outL), 0);
    int cinG = Cin / groups, coutG = Cout / groups;
    for (int n = 0; n < N; ++n) {
        for (int oc = 0; oc < Cout; ++oc) {
            int g = oc / coutG;
            for (int o = 0; o < outL; ++o) {
                double s = b.empty() ? 0 : b[size_t(oc)];
                for (int ic = 0; ic < cinG; ++ic) {
                    for (int k = 0; k < K; ++k) {
                        int pos = o * stride - padL + k * dilation;
                        if (pos < 0 || pos >= L) continue;
                        s += w[size_t((oc * cinG + ic) * K + k)] * x[size_t((n * Cin + g * cinG + ic) * L + pos)];
                    }
                }
                y[size_t((n * Cout + oc) * outL + o)] = s;
            }
        }
    }
    return y;
}

TEST(Convolution, ConvStackMatchesNaiveLoops) {
    // conv(stride 2, custom pad, dilation 2) -> relu -> depthwise conv (same padding) -> conv_transpose.
    const int N = 1, C = 4, L = 11, C2 = 6, K1 = 3, K2 = 3;
    auto x = randomValues(N * C * L, 41), w1 = randomValues(C2 * C * K1, 42), b1 = randomValues(C2, 43);
    auto w2 = randomValues(C2 * 1 * K2, 44), w3 = randomValues(C2 * 2 * 2, 45);
    TempDir dir;
    ModelBuilder mb("Convs");
    auto& f = mb.function();
    f.input("x", {"fp32", {N, C, L}});
    f.constant("w1", {"fp32", {C2, C, K1}}, w1);
    f.constant("b1", {"fp32", {C2}}, b1);
    f.constant("w2", {"fp32", {C2, 1, K2}}, w2);
    f.constant("w3", {"fp32", {C2, 2, 2}}, w3);
    int l1 = 0, l2 = 0;
    auto ref1 = conv1dReference(x, N, C, L, w1, C2, K1, b1, 2, 2, 1, 2, 1, l1);
    f.op("conv", {{"x", var("x")}, {"weight", var("w1")}, {"bias", var("b1")}, {"strides", i32s({2})}, {"pad_type", str("custom")},
                  {"pad", i32s({2, 1})}, {"dilations", i32s({2})}, {"groups", i32(1)}},
         {"fp32", {N, C2, l1}}, "c1");
    f.op("relu", {{"x", var("c1")}}, {"fp32", {N, C2, l1}}, "r1");
    f.op("conv", {{"x", var("r1")}, {"weight", var("w2")}, {"pad_type", str("same")}, {"groups", i32(C2)}},
         {"fp32", {N, C2, l1}}, "c2");
    // Transposed conv with stride 2, kernel 2, groups 3: [C2, C2/3... ] -> out channels 2 per group * 3 groups = 6.
    f.op("conv_transpose", {{"x", var("c2")}, {"weight", var("w3")}, {"strides", i32s({2})}, {"groups", i32(3)}},
         {"fp32", {N, 6, (l1 - 1) * 2 + 2}}, "y");
    f.output("y").output("c2");
    auto model = Model::load(mb.write(dir.path()));
    auto out = model->prediction(DictionaryFeatureProvider{{"x", arrayFor({"x", {"fp32", {N, C, L}}, x})}});

    std::vector<double> r1(ref1.size());
    for (size_t k = 0; k < r1.size(); ++k) r1[k] = std::max(0.0, ref1[k]);
    // "same" with K=3, stride 1: one pad each side.
    auto ref2 = conv1dReference(r1, N, C2, l1, w2, C2, K2, {}, 1, 1, 1, 1, C2, l2);
    ASSERT_EQ(l2, l1);
    expectNearAbsolute(out->featureValue("c2")->multiArrayValue()->toFloats(), ref2, 1e-5, "depthwise");
    // Transposed: out[oc, i*2 + k] += x[ic, i] * w[ic, oc_in_group, k].
    int outL = (l1 - 1) * 2 + 2;
    std::vector<double> ref3(size_t(6 * outL), 0);
    for (int ic = 0; ic < C2; ++ic) {
        int g = ic / 2;
        for (int ocg = 0; ocg < 2; ++ocg) {
            for (int i = 0; i < l1; ++i) {
                for (int k = 0; k < 2; ++k) {
                    ref3[size_t((g * 2 + ocg) * outL + i * 2 + k)] += ref2[size_t(ic * l1 + i)] * w3[size_t((ic * 2 + ocg) * 2 + k)];
                }
            }
        }
    }
    expectNearAbsolute(out->featureValue("y")->multiArrayValue()->toFloats(), ref3, 1e-5, "transposed");
}

// Convolutions large enough that the product goes by pieces of output
// columns, each piece's columns made where it runs: a last piece shorter than
// the others, strides, dilations, groups and a batch.
TEST(Convolution, ConvolutionsByPiecesOfOutputsMatchNaiveLoops) {
    struct Case {
        int N, Cin, L, Cout, K, stride, padL, padR, dilation, groups;
    };
    const Case cases[] = {{1, 64, 2003, 48, 3, 1, 1, 1, 1, 1}, {2, 48, 4001, 24, 5, 2, 2, 1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cin) + " x " + std::to_string(c.L) + " to " + std::to_string(c.Cout));
        auto x = randomValues(c.N * c.Cin * c.L, 71), w = randomValues(c.Cout * (c.Cin / c.groups) * c.K, 72), b = randomValues(c.Cout, 73);
        int outL = 0;
        const auto want = conv1dReference(x, c.N, c.Cin, c.L, w, c.Cout, c.K, b, c.stride, c.padL, c.padR, c.dilation, c.groups, outL);
        auto r = runOp1("conv", {{"x", {"fp32", {c.N, c.Cin, c.L}}, x}},
                        {{"weight", tensor({"fp32", {c.Cout, c.Cin / c.groups, c.K}}, w)}, {"bias", tensor({"fp32", {c.Cout}}, b)},
                         {"strides", i32s({c.stride})}, {"pad_type", str("custom")}, {"pad", i32s({c.padL, c.padR})},
                         {"dilations", i32s({c.dilation})}, {"groups", i32(c.groups)}},
                        {"fp32", {c.N, c.Cout, outL}});
        expectNearAbsolute(r.values, want, 2e-4, "conv");
    }
}

TEST(Convolution, Conv2dGroupsAndSamePaddingMatchNaive) {
    const int N = 2, C = 4, H = 5, W = 4, Cout = 6, G = 2, KH = 2, KW = 3;
    auto x = randomValues(N * C * H * W, 51), w = randomValues(Cout * (C / G) * KH * KW, 52);
    auto r = runOp1("conv", {{"x", {"fp32", {N, C, H, W}}, x}},
                    {{"weight", tensor({"fp32", {Cout, C / G, KH, KW}}, w)}, {"pad_type", str("same")}, {"strides", i32s({2, 1})},
                     {"groups", i32(G)}},
                    {"fp32", {N, Cout, 3, 4}});
    // same, stride (2,1): height out 3, total pad max(0,(3-1)*2+2-5)=1 -> before 0, after 1; width total 2 -> 1/1.
    std::vector<double> ref;
    for (int n = 0; n < N; ++n) {
        for (int oc = 0; oc < Cout; ++oc) {
            int g = oc / (Cout / G);
            for (int oh = 0; oh < 3; ++oh) {
                for (int ow = 0; ow < 4; ++ow) {
                    double s = 0;
                    for (int ic = 0; ic < C / G; ++ic) {
                        for (int kh = 0; kh < KH; ++kh) {
                            for (int kw = 0; kw < KW; ++kw) {
                                int ih = oh * 2 + kh, iw = ow - 1 + kw;
                                if (ih >= H || iw < 0 || iw >= W) continue;
                                s += w[size_t(((oc * (C / G) + ic) * KH + kh) * KW + kw)] *
                                     x[size_t(((n * C + g * (C / G) + ic) * H + ih) * W + iw)];
                            }
                        }
                    }
                    ref.push_back(s);
                }
            }
        }
    }
    expectNearAbsolute(r.values, ref, 1e-5, "conv2d");
}

// One attention layer with a key-value cache passed in and out, as a decoder step runs it.
TEST(Attention, DecoderStepWithKeyValueCacheMatchesReference) {
    const int D = 8, heads = 2, hd = D / heads, cache = 6;
    auto wq = randomValues(D * D, 61, 0.4), wk = randomValues(D * D, 62, 0.4), wv = randomValues(D * D, 63, 0.4),
         wo = randomValues(D * D, 64, 0.4);
    auto x = randomValues(D, 65), kCache = randomValues(cache * D, 66), vCache = randomValues(cache * D, 67);
    std::vector<double> mask(cache + 1, 0.0);
    mask[2] = -1e4;  // a padded position the step must ignore
    TempDir dir;
    ModelBuilder mb("Decoder");
    auto& f = mb.function();
    f.input("x", {"fp16", {1, 1, D}});
    f.input("key_cache", {"fp16", {1, cache, D}});
    f.input("value_cache", {"fp16", {1, cache, D}});
    f.input("mask", {"fp16", {1, 1, cache + 1}});
    for (auto [name, w] : {std::pair{"wq", &wq}, {"wk", &wk}, {"wv", &wv}, {"wo", &wo}}) f.constant(name, {"fp16", {D, D}}, *w);
    f.op("linear", {{"x", var("x")}, {"weight", var("wq")}}, {"fp16", {1, 1, D}}, "q");
    f.op("linear", {{"x", var("x")}, {"weight", var("wk")}}, {"fp16", {1, 1, D}}, "k_new");
    f.op("linear", {{"x", var("x")}, {"weight", var("wv")}}, {"fp16", {1, 1, D}}, "v_new");
    f.op("concat", {{"values", list({"key_cache", "k_new"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp16", {1, cache + 1, D}}, "k_all");
    f.op("concat", {{"values", list({"value_cache", "v_new"})}, {"axis", i32(1)}, {"interleave", boolean(false)}},
         {"fp16", {1, cache + 1, D}}, "v_all");
    f.op("reshape", {{"x", var("q")}, {"shape", i32s({1, 1, heads, hd})}}, {"fp16", {1, 1, heads, hd}}, "q4");
    f.op("transpose", {{"x", var("q4")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp16", {1, heads, 1, hd}}, "qh");
    f.op("reshape", {{"x", var("k_all")}, {"shape", i32s({1, cache + 1, heads, hd})}}, {"fp16", {1, cache + 1, heads, hd}}, "k4");
    f.op("transpose", {{"x", var("k4")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp16", {1, heads, cache + 1, hd}}, "kh");
    f.op("reshape", {{"x", var("v_all")}, {"shape", i32s({1, cache + 1, heads, hd})}}, {"fp16", {1, cache + 1, heads, hd}}, "v4");
    f.op("transpose", {{"x", var("v4")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp16", {1, heads, cache + 1, hd}}, "vh");
    f.op("expand_dims", {{"x", var("mask")}, {"axes", i32s({1})}}, {"fp16", {1, 1, 1, cache + 1}}, "mask4");
    f.op("scaled_dot_product_attention", {{"query", var("qh")}, {"key", var("kh")}, {"value", var("vh")}, {"attn_mask", var("mask4")}},
         {"fp16", {1, heads, 1, hd}}, "att");
    f.op("transpose", {{"x", var("att")}, {"perm", i32s({0, 2, 1, 3})}}, {"fp16", {1, 1, heads, hd}}, "att_t");
    f.op("reshape", {{"x", var("att_t")}, {"shape", i32s({1, 1, D})}}, {"fp16", {1, 1, D}}, "att_flat");
    f.op("linear", {{"x", var("att_flat")}, {"weight", var("wo")}}, {"fp16", {1, 1, D}}, "proj");
    f.op("add", {{"x", var("x")}, {"y", var("proj")}}, {"fp16", {1, 1, D}}, "y");
    f.output("y").output("k_new").output("v_new");
    auto model = Model::load(mb.write(dir.path()));
    auto half = [](const std::vector<double>& v) {
        std::vector<double> r;
        for (double d : v) r.push_back(roundToHalf(float(d)));
        return r;
    };
    auto out = model->prediction(DictionaryFeatureProvider{{"x", arrayFor({"", {"fp16", {1, 1, D}}, x})},
                                                          {"key_cache", arrayFor({"", {"fp16", {1, cache, D}}, kCache})},
                                                          {"value_cache", arrayFor({"", {"fp16", {1, cache, D}}, vCache})},
                                                          {"mask", arrayFor({"", {"fp16", {1, 1, cache + 1}}, mask})}});
    // Reference in double from the fp16-rounded inputs and weights.
    auto xh = half(x), kc = half(kCache), vc = half(vCache), Wq = half(wq), Wk = half(wk), Wv = half(wv), Wo = half(wo);
    auto lin = [&](const std::vector<double>& w, const std::vector<double>& in) {
        std::vector<double> o(D, 0.0);
        for (int r = 0; r < D; ++r) {
            for (int c = 0; c < D; ++c) o[size_t(r)] += w[size_t(r * D + c)] * in[size_t(c)];
        }
        return o;
    };
    auto q = lin(Wq, xh), kn = lin(Wk, xh), vn = lin(Wv, xh);
    std::vector<double> keys = kc, values = vc;
    keys.insert(keys.end(), kn.begin(), kn.end());
    values.insert(values.end(), vn.begin(), vn.end());
    std::vector<double> att(D, 0.0);
    for (int h = 0; h < heads; ++h) {
        std::vector<double> s(cache + 1);
        double m = -1e300, sum = 0;
        for (int p = 0; p <= cache; ++p) {
            double dot = 0;
            for (int e = 0; e < hd; ++e) dot += q[size_t(h * hd + e)] * keys[size_t(p * D + h * hd + e)];
            s[size_t(p)] = dot / std::sqrt(double(hd)) + mask[size_t(p)];
            m = std::max(m, s[size_t(p)]);
        }
        for (auto& v : s) sum += (v = std::exp(v - m));
        for (int p = 0; p <= cache; ++p) {
            for (int e = 0; e < hd; ++e) att[size_t(h * hd + e)] += s[size_t(p)] / sum * values[size_t(p * D + h * hd + e)];
        }
    }
    auto proj = lin(Wo, att);
    std::vector<double> y(D);
    for (int k = 0; k < D; ++k) y[size_t(k)] = xh[size_t(k)] + proj[size_t(k)];
    expectNearAbsolute(out->featureValue("y")->multiArrayValue()->toFloats(), y, 1e-2, "y");
    expectNearAbsolute(out->featureValue("k_new")->multiArrayValue()->toFloats(), kn, 5e-3, "k_new");
    EXPECT_EQ(out->featureValue("y")->multiArrayValue()->dataType(), MultiArrayDataType::Float16);
}

}  // namespace
