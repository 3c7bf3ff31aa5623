// Recurrent ops: lstm, gru, rnn. Inputs are time-major [S, B, I]; the input
// projection of every step is one matrix product up front, then each step
// multiplies the hidden state by the recurrent weights.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

using Activation = float (*)(float);

float sigmoidF(float x) { return 1.f / (1.f + std::exp(-x)); }
float tanhF(float x) { return std::tanh(x); }
float reluF(float x) { return x > 0 ? x : 0.f; }
float linearF(float x) { return x; }
float hardSigmoidF(float x) { return std::min(std::max(0.2f * x + 0.5f, 0.f), 1.f); }

Activation activation(const std::string& name) {
    if (name == "sigmoid") return sigmoidF;
    if (name == "tanh" || name == "scaled_tanh") return tanhF;  // default alpha = beta = 1
    if (name == "relu") return reluF;
    if (name == "linear") return linearF;
    if (name == "hard_sigmoid" || name == "sigmoid_hard") return hardSigmoidF;
    throw ModelError("unknown activation '" + name + "'");
}

Tensor requireShape(const Tensor* t, const Shape& shape, const char* name) {
    if (!t) return Tensor::zeros(ElementType::Float32, shape);
    Tensor f = asFloat(*t);
    if (f.count() != elementCount(shape)) {
        throw ModelError(std::string("'") + name + "' has shape " + shapeText(f.shape) + ", expected " + shapeText(shape));
    }
    return f;
}

// pre[S*B, G] = x[S*B, I] · Wᵀ (W is [G, I]).
std::vector<float> projectInputs(const Tensor& x, const Tensor& w, int64_t gates) {
    int64_t rows = x.shape[0] * x.shape[1], in = x.shape[2];
    std::vector<float> pre(static_cast<size_t>(rows * gates), 0.f);
    if (rows > 0 && in > 0) {
        gemm(false, true, rows, gates, in, 1.f, x.f(), in, w.f(), in, 0.f, pre.data(), gates);
    }
    return pre;
}

// g[B, G] += h[B, H] · Rᵀ (R is [G, H]).
void addRecurrent(const float* h, const float* r, int64_t batch, int64_t hidden, int64_t gates, float* g) {
    if (batch == 0 || hidden == 0) return;
    if (batch == 1) {
        matrixVector(r, h, gates, hidden, g, true);  // one stream
        return;
    }
    gemm(false, true, batch, gates, hidden, 1.f, h, hidden, r, hidden, 1.f, g, gates);
}

// With no batch or no hidden units there is nothing to run: every result is
// empty (the sequence [S or 1, B, H], the states [B, H]).
bool emptyRecurrence(OpContext& c, int64_t steps, int64_t batch, int64_t hidden, size_t results) {
    if (batch != 0 && hidden != 0) return false;
    c.outputs.push_back(Tensor::zeros(c.outType(0), {steps, batch, hidden}));
    for (size_t k = 1; k < std::min(c.resultCount(), results); ++k) c.outputs.push_back(Tensor::zeros(c.outType(k), {batch, hidden}));
    return true;
}

// The results of a one-direction recurrence: the sequence (without `sequence`, the last state as
// its one step) and, when asked for, the last state.
void pushSequenceAndState(OpContext& c, Tensor seq, const std::vector<float>& h, bool sequence, int64_t B, int64_t H) {
    if (!sequence) std::memcpy(seq.f(), h.data(), h.size() * 4);
    c.outputs.push_back(std::move(seq));
    if (c.resultCount() > 1) {
        Tensor hOut = Tensor::make(c.outType(1), {B, H});
        std::memcpy(hOut.f(), h.data(), h.size() * 4);
        c.outputs.push_back(std::move(hOut));
    }
}

struct Direction {
    Tensor wih, whh, bias, peephole;
};

// The time-major input [S, B, I] and the input weights [gates·H, I], which give the hidden size H.
struct RecurrentInput {
    Tensor x, wih;
    int64_t S, B, I, H;
};

RecurrentInput recurrentInput(OpContext& c, const std::string& op, int64_t gates) {
    RecurrentInput in;
    in.x = asFloat(c.in("x"));
    if (in.x.rank() != 3) throw ModelError("recurrent input must be [sequence, batch, features]");
    in.S = in.x.shape[0];
    in.B = in.x.shape[1];
    in.I = in.x.shape[2];
    in.wih = asFloat(c.in("weight_ih"));
    if (in.wih.rank() != 2 || in.wih.shape[0] % gates != 0 || in.wih.shape[1] != in.I) {
        throw ModelError(op + " weight_ih must be [" + (gates == 1 ? "" : std::to_string(gates)) + "H, I]");
    }
    in.H = in.wih.shape[0] / gates;
    return in;
}

std::string direction(OpContext& c, const std::string& op, bool bidirectional) {
    std::string dir = c.stringArg("direction", "forward");
    if (dir != "forward" && dir != "reverse" && (!bidirectional || dir != "bidirectional")) {
        throw ModelError("unknown " + op + " direction '" + dir + "'");
    }
    return dir;
}

void opLstm(OpContext& c) {
    const auto [x, wih0, S, B, I, H] = recurrentInput(c, "lstm", 4);
    std::string dir = direction(c, "lstm", true);
    int64_t D = dir == "bidirectional" ? 2 : 1;
    bool sequence = c.boolArg("output_sequence", false);
    Activation ra = activation(c.stringArg("recurrent_activation", "sigmoid"));
    Activation ca = activation(c.stringArg("cell_activation", "tanh"));
    Activation act = activation(c.stringArg("activation", "tanh"));
    bool hasClip = c.has("clip");
    float clip = float(c.floatArg("clip", 0));

    std::vector<Direction> dirs(static_cast<size_t>(D));
    for (int64_t d = 0; d < D; ++d) {
        const char* suffix = d == 0 ? "" : "_back";
        Direction& g = dirs[size_t(d)];
        g.wih = requireShape(&c.in(std::string("weight_ih") + suffix), {4 * H, I}, "weight_ih");
        g.whh = requireShape(&c.in(std::string("weight_hh") + suffix), {4 * H, H}, "weight_hh");
        g.bias = requireShape(c.optional(std::string("bias") + suffix), {4 * H}, "bias");
        g.peephole = requireShape(c.optional(std::string("peephole") + suffix), {3 * H}, "peephole");
    }
    Tensor h0 = requireShape(c.optional("initial_h"), {B, D * H}, "initial_h");
    Tensor c0 = requireShape(c.optional("initial_c"), {B, D * H}, "initial_c");
    if (emptyRecurrence(c, sequence ? S : 1, B, D * H, 3)) return;

    Tensor seq = Tensor::zeros(c.outType(0), {sequence ? S : 1, B, D * H});
    Tensor hOut = Tensor::make(c.resultCount() > 1 ? c.outType(1) : ElementType::Float32, {B, D * H});
    Tensor cOut = Tensor::make(c.resultCount() > 2 ? c.outType(2) : ElementType::Float32, {B, D * H});
    for (int64_t d = 0; d < D; ++d) {
        const Direction& g = dirs[size_t(d)];
        bool backward = dir == "reverse" || d == 1;
        std::vector<float> pre = projectInputs(x, g.wih, 4 * H);
        std::vector<float> h(static_cast<size_t>(B * H)), cell(static_cast<size_t>(B * H)), gates(static_cast<size_t>(B * 4 * H));
        for (int64_t b = 0; b < B; ++b) {
            std::memcpy(&h[size_t(b * H)], h0.f() + b * D * H + d * H, size_t(H) * 4);
            std::memcpy(&cell[size_t(b * H)], c0.f() + b * D * H + d * H, size_t(H) * 4);
        }
        const float* bias = g.bias.f();
        const float* pi = g.peephole.f();
        const float* pf = pi + H;
        const float* po = pi + 2 * H;
        for (int64_t step = 0; step < S; ++step) {
            int64_t t = backward ? S - 1 - step : step;
            std::memcpy(gates.data(), &pre[size_t(t * B * 4 * H)], gates.size() * 4);
            addRecurrent(h.data(), g.whh.f(), B, H, 4 * H, gates.data());
            for (int64_t b = 0; b < B; ++b) {
                float* gb = &gates[size_t(b * 4 * H)];
                for (int64_t k = 0; k < H; ++k) {
                    // Row blocks in order input, forget, output, cell candidate.
                    float cPrev = cell[size_t(b * H + k)];
                    float ig = ra(gb[k] + bias[k] + pi[k] * cPrev);
                    float fg = ra(gb[H + k] + bias[H + k] + pf[k] * cPrev);
                    float z = ca(gb[3 * H + k] + bias[3 * H + k]);
                    float cNew = fg * cPrev + ig * z;
                    if (hasClip) cNew = std::min(std::max(cNew, -clip), clip);
                    float og = ra(gb[2 * H + k] + bias[2 * H + k] + po[k] * cNew);
                    cell[size_t(b * H + k)] = cNew;
                    h[size_t(b * H + k)] = og * act(cNew);
                }
                if (sequence) std::memcpy(seq.f() + (t * B + b) * D * H + d * H, &h[size_t(b * H)], size_t(H) * 4);
            }
        }
        for (int64_t b = 0; b < B; ++b) {
            std::memcpy(hOut.f() + b * D * H + d * H, &h[size_t(b * H)], size_t(H) * 4);
            std::memcpy(cOut.f() + b * D * H + d * H, &cell[size_t(b * H)], size_t(H) * 4);
            if (!sequence) std::memcpy(seq.f() + b * D * H + d * H, &h[size_t(b * H)], size_t(H) * 4);
        }
    }
    c.outputs.push_back(std::move(seq));
    if (c.resultCount() > 1) c.outputs.push_back(std::move(hOut));
    if (c.resultCount() > 2) c.outputs.push_back(std::move(cOut));
}

void opGru(OpContext& c) {
    const auto [x, wih, S, B, I, H] = recurrentInput(c, "gru", 3);
    Tensor whh = requireShape(&c.in("weight_hh"), {3 * H, H}, "weight_hh");
    Tensor bias = requireShape(c.optional("bias"), {3 * H}, "bias");
    Tensor inputBias = requireShape(c.optional("input_bias"), {3 * H}, "input_bias");
    Tensor h0 = requireShape(c.optional("initial_h"), {B, H}, "initial_h");
    std::string dir = direction(c, "gru", false);
    bool sequence = c.boolArg("output_sequence", false);
    bool resetAfter = c.boolArg("reset_after", false);
    Activation ra = activation(c.stringArg("recurrent_activation", "sigmoid"));
    Activation act = activation(c.stringArg("activation", "tanh"));
    if (emptyRecurrence(c, sequence ? S : 1, B, H, 2)) return;
    std::vector<float> pre = projectInputs(x, wih, 3 * H);
    // Recurrent weights split: the r and z blocks act on h, the o block on r⊙h (or h).
    const float* Rr = whh.f();
    const float* Ro = whh.f() + H * H;
    const float* Rz = whh.f() + 2 * H * H;
    const float* b = bias.f();
    const float* bi = inputBias.f();
    Tensor seq = Tensor::zeros(c.outType(0), {sequence ? S : 1, B, H});
    std::vector<float> h(h0.f(), h0.f() + B * H), hr(static_cast<size_t>(B * H));
    std::vector<float> gr(static_cast<size_t>(B * H)), gz(static_cast<size_t>(B * H)), go(static_cast<size_t>(B * H));
    for (int64_t step = 0; step < S; ++step) {
        int64_t t = dir == "reverse" ? S - 1 - step : step;
        std::fill(gr.begin(), gr.end(), 0.f);
        std::fill(gz.begin(), gz.end(), 0.f);
        std::fill(go.begin(), go.end(), 0.f);
        addRecurrent(h.data(), Rr, B, H, H, gr.data());
        addRecurrent(h.data(), Rz, B, H, H, gz.data());
        std::vector<float> r(static_cast<size_t>(B * H));
        for (int64_t bb = 0; bb < B; ++bb) {
            const float* p = &pre[size_t((t * B + bb) * 3 * H)];
            for (int64_t k = 0; k < H; ++k) {
                size_t at = size_t(bb * H + k);
                r[at] = ra(p[k] + bi[k] + gr[at] + b[k]);
                hr[at] = r[at] * h[at];
            }
        }
        addRecurrent(resetAfter ? h.data() : hr.data(), Ro, B, H, H, go.data());
        for (int64_t bb = 0; bb < B; ++bb) {
            const float* p = &pre[size_t((t * B + bb) * 3 * H)];
            for (int64_t k = 0; k < H; ++k) {
                size_t at = size_t(bb * H + k);
                float z = ra(p[2 * H + k] + bi[2 * H + k] + gz[at] + b[2 * H + k]);
                float o = resetAfter ? act(p[H + k] + bi[H + k] + r[at] * (go[at] + b[H + k]))
                                     : act(p[H + k] + bi[H + k] + go[at] + b[H + k]);
                h[at] = (1.f - z) * o + z * h[at];
            }
            if (sequence) std::memcpy(seq.f() + (t * B + bb) * H, &h[size_t(bb * H)], size_t(H) * 4);
        }
    }
    pushSequenceAndState(c, std::move(seq), h, sequence, B, H);
}

void opRnn(OpContext& c) {
    const auto [x, wih, S, B, I, H] = recurrentInput(c, "rnn", 1);
    Tensor whh = requireShape(&c.in("weight_hh"), {H, H}, "weight_hh");
    Tensor bias = requireShape(c.optional("bias"), {H}, "bias");
    Tensor h0 = requireShape(c.optional("initial_h"), {B, H}, "initial_h");
    std::string dir = direction(c, "rnn", false);
    bool sequence = c.boolArg("output_sequence", false);
    Activation act = activation(c.stringArg("activation", "tanh"));
    if (emptyRecurrence(c, sequence ? S : 1, B, H, 2)) return;
    std::vector<float> pre = projectInputs(x, wih, H);
    Tensor seq = Tensor::zeros(c.outType(0), {sequence ? S : 1, B, H});
    std::vector<float> h(h0.f(), h0.f() + B * H), g(static_cast<size_t>(B * H));
    for (int64_t step = 0; step < S; ++step) {
        int64_t t = dir == "reverse" ? S - 1 - step : step;
        std::memcpy(g.data(), &pre[size_t(t * B * H)], g.size() * 4);
        addRecurrent(h.data(), whh.f(), B, H, H, g.data());
        for (int64_t k = 0; k < B * H; ++k) h[size_t(k)] = act(g[size_t(k)] + bias.f()[k % H]);
        if (sequence) std::memcpy(seq.f() + t * B * H, h.data(), h.size() * 4);
    }
    pushSequenceAndState(c, std::move(seq), h, sequence, B, H);
}

}  // namespace

void addRecurrentKernels(KernelTable& t) { t.insert(t.end(), {{"lstm", opLstm}, {"gru", opGru}, {"rnn", opRnn}}); }

}  // namespace platform::ml
