// Matrix products (through OpenBLAS) and convolutions.
#include <cblas.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/ml/dot_four.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/packed_weight.hpp"

namespace platform::ml {

GemmPieces gemmPieces(int64_t m, int64_t n, int64_t k, bool parallel) {
    // Split only products of a couple of million multiply-adds or more; each
    // piece keeps about a million and at least 16 rows (or columns) so the
    // packed kernels stay efficient. The pieces follow from the shapes alone
    // (a piece's sums may depend on its size): any pool gives the same bits.
    const int64_t work = std::max<int64_t>(k, 1);
    if (!parallel || m <= 0 || n <= 0 || m * n * work < (int64_t(1) << 21)) return {};
    const bool byRows = m >= n;
    return {byRows, std::max<int64_t>(16, (int64_t(1) << 20) / ((byRows ? n : m) * work) + 1)};
}

void gemm(bool transA, bool transB, int64_t m, int64_t n, int64_t k, float alpha, const float* a, int64_t lda,
          const float* b, int64_t ldb, float beta, float* c, int64_t ldc, bool parallel) {
    static const int64_t workers = parallelWorkers();  // the pool, which makes OpenBLAS single-threaded, exists
    (void)workers;
    if (m <= 0 || n <= 0) return;
    auto run = [&](int64_t rows, int64_t cols, const float* ap, const float* bp, float* cp) {
        cblas_sgemm(CblasRowMajor, transA ? CblasTrans : CblasNoTrans, transB ? CblasTrans : CblasNoTrans, int(rows),
                    int(cols), int(k), alpha, ap, int(lda), bp, int(ldb), beta, cp, int(ldc));
    };
    // Large in both (an encoder's products over its frames): tiles of both,
    // so that each call packs its own rows of each operand. Pieces of rows
    // alone had every call pack the whole of the other operand again, a
    // third of an encoder layer's time. The tiles follow from the shapes alone.
    constexpr int64_t tileRows = 128, tileColumns = 384;
    if (parallel && m >= 2 * tileRows && n >= tileColumns && m * n * std::max<int64_t>(k, 1) >= (int64_t(1) << 21)) {
        const int64_t across = (n + tileColumns - 1) / tileColumns, down = (m + tileRows - 1) / tileRows;
        parallelForPieces(across * down, 1, [&](int64_t t0, int64_t t1) {
            for (int64_t t = t0; t < t1; ++t) {
                const int64_t r0 = (t / across) * tileRows, c0 = (t % across) * tileColumns;
                run(std::min(tileRows, m - r0), std::min(tileColumns, n - c0), transA ? a + r0 : a + r0 * lda,
                    transB ? b + c0 * ldb : b + c0, c + r0 * ldc + c0);
            }
        });
        return;
    }
    const GemmPieces pieces = gemmPieces(m, n, k, parallel);
    if (pieces.piece == 0) {
        run(m, n, a, b, c);
        return;
    }
    const bool byRows = pieces.byRows;
    const int64_t along = byRows ? m : n, piece = pieces.piece;
    parallelFor((along + piece - 1) / piece, 1, [&](int64_t p0, int64_t p1) {
        for (int64_t p = p0; p < p1; ++p) {
            const int64_t from = p * piece, to = std::min(along, from + piece);
            if (byRows) {
                run(to - from, n, transA ? a + from : a + from * lda, b, c + from * ldc);
            } else {
                run(m, to - from, a, transB ? b + from * ldb : b + from, c + from);
            }
        }
    });
}

void matrixVector(const float* w, const float* x, int64_t rows, int64_t k, float* y, bool accumulate) {
    parallelFor(rows, std::max<int64_t>(1, (int64_t(1) << 17) / std::max<int64_t>(k, 1)), [=](int64_t b, int64_t e) {
        for (int64_t r = b; r < e; ++r) {
            const float* row = w + r * k;
            // Eight independent sums keep the multiply-adds in flight.
            float a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            int64_t i = 0;
            for (; i + 8 <= k; i += 8) {
                for (int j = 0; j < 8; ++j) a[j] += row[i + j] * x[i + j];
            }
            float s = ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7]));
            for (; i < k; ++i) s += row[i] * x[i];
            y[r] = accumulate ? y[r] + s : s;
        }
    });
}

bool takesHalfWeights(std::string_view op, std::string_view parameter) {
    // A const only hands its value on; each reader then gets what it takes. A
    // gather takes the rows it needs of an fp16 table (a vocabulary's
    // embeddings) and widens those alone.
    return (op == "linear" && parameter == "weight") || (op == "const" && parameter == "val") || (op == "gather" && parameter == "x");
}

bool takesPackedWeights(std::string_view op, std::string_view parameter) {
    return ((op == "linear" || op == "conv") && parameter == "weight") || (op == "matmul" && (parameter == "x" || parameter == "y")) ||
           (op == "gather" && parameter == "x");
}

namespace {

// A product's operand in fp32 storage: a packed weight decompressed (for
// the product alone), anything else widened.
Tensor denseFloat(const Tensor& t) { return t.packed ? expandPacked(*t.packed, t.type) : asFloat(t); }

// Asks for the weights one row's width, 8 KB ahead of a row about to be
// read, up to the end of the rows: a worker's share of a product is a few
// hundred KB, and the hardware's prefetchers, which start only once a
// stream is under way, left a core's share of the bandwidth unused at each
// start (a tenth of a step's products' time on 2 threads).
constexpr int64_t askedAhead = 8192;

inline void askAhead(const uint16_t* row, int64_t k, const uint16_t* end) {
    const char* const at = reinterpret_cast<const char*>(row);
    // Offsets, not pointers, until they are known to lie within the rows.
    const int64_t to = std::min<int64_t>(reinterpret_cast<const char*>(end) - at, askedAhead + k * int64_t(sizeof(uint16_t)));
    for (int64_t b = askedAhead; b < to; b += 64) _mm_prefetch(at + b, _MM_HINT_T0);
}

// Asks for the first 8 KB of a range, which askAhead skips: a worker's
// pieces of a small product are a few dozen KB, and each started on misses
// the prefetchers had not caught up with.
inline void askStart(const uint16_t* first, const uint16_t* end) {
    const char* const at = reinterpret_cast<const char*>(first);
    const int64_t to = std::min<int64_t>(reinterpret_cast<const char*>(end) - at, askedAhead);
    for (int64_t b = 0; b < to; b += 64) _mm_prefetch(at + b, _MM_HINT_T0);
}

// y[j·rows + r] = w[r]·x[j] (+ bias[r]) for r in [r0, r1) and M input
// vectors, w in fp16: each weight is read once and widened in registers.
template <int M>
__attribute__((target("avx2,fma,f16c"))) void halfRowsF16C(const uint16_t* w, const float* x, int64_t k, int64_t r0,
                                                            int64_t r1, int64_t rows, float* y, const float* bias) {
    // One row after another, so the weights stream from memory in address
    // order, which the prefetchers follow at full speed (four rows read side
    // by side made four short streams and ran at about half the rate).
    const uint16_t* const end = w + r1 * k;
    askStart(w + r0 * k, end);
    if constexpr (M == 1) {
        if (hasAvx512()) {
            for (; r0 < r1; ++r0) {
                askAhead(w + r0 * k, k, end);
                float d = dotOneWide(x, w + r0 * k, k);
                y[r0] = bias ? bias[r0] + d : d;
            }
            return;
        }
    }
    for (int64_t r = r0; r < r1; ++r) {
        const uint16_t* row = w + r * k;
        askAhead(row, k, end);
        __m256 acc[M][2];
        for (int j = 0; j < M; ++j) acc[j][0] = acc[j][1] = _mm256_setzero_ps();
        int64_t i = 0;
        for (; i + 16 <= k; i += 16) {
            __m256 w0 = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
            __m256 w1 = _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 8)));
            for (int j = 0; j < M; ++j) {
                acc[j][0] = _mm256_fmadd_ps(w0, _mm256_loadu_ps(x + j * k + i), acc[j][0]);
                acc[j][1] = _mm256_fmadd_ps(w1, _mm256_loadu_ps(x + j * k + i + 8), acc[j][1]);
            }
        }
        for (int j = 0; j < M; ++j) {
            __m256 v = _mm256_add_ps(acc[j][0], acc[j][1]);
            __m128 h = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
            h = _mm_add_ps(h, _mm_movehl_ps(h, h));
            h = _mm_add_ss(h, _mm_movehdup_ps(h));
            float sum = _mm_cvtss_f32(h);
            for (int64_t t = i; t < k; ++t) sum += halfBitsToFloat(row[t]) * x[j * k + t];
            y[j * rows + r] = bias ? bias[r] + sum : sum;
        }
    }
}

void halfRowsPlain(const uint16_t* w, const float* x, int64_t m, int64_t k, int64_t r0, int64_t r1, int64_t rows, float* y,
                   const float* bias) {
    std::vector<float> row(static_cast<size_t>(k));
    for (int64_t r = r0; r < r1; ++r) {
        convertHalfToFloat(w + r * k, row.data(), size_t(k));
        for (int64_t j = 0; j < m; ++j) {
            float sum = 0;
            for (int64_t t = 0; t < k; ++t) sum += row[size_t(t)] * x[j * k + t];
            y[j * rows + r] = bias ? bias[r] + sum : sum;
        }
    }
}

// The GELU fused into a product, over n of its sums.
void geluOfSums(float* y, int64_t n, FusedGelu how) {
    if (how == FusedGelu::OfHalfSums) roundToHalfInPlace(y, size_t(n));
    geluExactRange(y, y, n);
}

// The residual added by a product, over n of its sums: the sums rounded to
// fp16 first where the product is declared fp16, as the two ops would.
void residualOfSums(float* y, const float* residual, int64_t n, bool roundSums) {
    if (roundSums) roundToHalfInPlace(y, size_t(n));
    for (int64_t i = 0; i < n; ++i) y[i] = residual[i] + y[i];
}

// What a product's only reader did to n of its sums, done where they are
// made: the GELU, or the residual (null when none).
void finishSums(float* y, int64_t n, FusedGelu gelu, const float* residual, bool roundSums) {
    if (gelu != FusedGelu::None) geluOfSums(y, n, gelu);
    if (residual) residualOfSums(y, residual, n, roundSums);
}

// One fp16 product of up to four input vectors: y[j·rows + r] = w[r]·x[j] (+ bias[r]),
// then the GELU of y, or y plus a residual of y's shape, where the product's
// only reader was that op: the worker that summed the rows applies it while
// they are in its cache.
struct HalfProduct {
    const uint16_t* w;  // null for a packed weight
    const PackedWeight* packed;
    const float* x;
    int64_t m, rows, k;
    float* y;
    const float* bias;  // null when there is none
    FusedGelu gelu = FusedGelu::None;
    const float* residual = nullptr;  // [m, rows], added to the sums
    bool roundSums = false;  // before the residual
    bool roundOut = false;   // the results to fp16, as declared
};

void halfProductRows(const HalfProduct& p, int64_t r0, int64_t r1) {
    static const bool f16c = hasF16C() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (p.packed) return packedRows(*p.packed, p.x, p.m, r0, r1, p.rows, p.y, p.bias);
    if (!f16c) return halfRowsPlain(p.w, p.x, p.m, p.k, r0, r1, p.rows, p.y, p.bias);
    switch (p.m) {
        case 1: return halfRowsF16C<1>(p.w, p.x, p.k, r0, r1, p.rows, p.y, p.bias);
        case 2: return halfRowsF16C<2>(p.w, p.x, p.k, r0, r1, p.rows, p.y, p.bias);
        case 3: return halfRowsF16C<3>(p.w, p.x, p.k, r0, r1, p.rows, p.y, p.bias);
        default: return halfRowsF16C<4>(p.w, p.x, p.k, r0, r1, p.rows, p.y, p.bias);
    }
}

// Products over inputs of one width, their rows taken as one run and spread
// over the workers in chunks of 64 to 256 KB of weights (as fp16), about
// three per worker where the rows allow: a smaller piece is read in less time
// than a hand-off costs, and fewer pieces than workers leave memory bandwidth
// unused, while a worker held up (a busy CPU) leaves its later chunks to the
// others. Several products (the projections of one input) thus share one
// hand-off. Each row is computed as it would be alone, so the results do not
// depend on the split.
void halfProducts(const std::vector<HalfProduct>& products) {
    if (products.empty()) return;
    int64_t total = 0;
    for (const auto& p : products) total += p.rows;
    const int64_t kk = std::max<int64_t>(products[0].k, 1), least = std::max<int64_t>(1, (int64_t(1) << 15) / kk),
                  most = std::max<int64_t>(1, (int64_t(1) << 17) / kk);
    const int64_t shares = 3 * parallelWorkers(), grain = std::clamp((total + shares - 1) / shares, least, most);
    parallelForPieceRuns(total, grain, [&](int64_t b, int64_t e) {
        int64_t first = 0;
        for (const auto& p : products) {
            int64_t r0 = std::max(b, first) - first, r1 = std::min(e, first + p.rows) - first;
            if (r0 < r1) {
                halfProductRows(p, r0, r1);
                for (int64_t j = 0; (p.gelu != FusedGelu::None || p.residual || p.roundOut) && j < p.m; ++j) {
                    const int64_t at = j * p.rows + r0;
                    finishSums(p.y + at, r1 - r0, p.gelu, p.residual ? p.residual + at : nullptr, p.roundSums);
                    if (p.roundOut) roundToHalfInPlace(p.y + at, size_t(r1 - r0));
                }
            }
            first += p.rows;
        }
    });
}

// An fp16 weight widened for a matrix product, converted by all workers.
Tensor widenedInParallel(const Tensor& w) {
    if (!w.half) return w;
    Tensor out = Tensor::make(w.type, w.shape);
    int64_t n = w.count();
    parallelFor(n, int64_t(1) << 16, [&](int64_t b, int64_t e) { convertHalfToFloat(w.h() + b, out.f() + b, size_t(e - b)); });
    return out;
}

// A linear op checked and its output made; the product itself is left to
// run. The bias is added by whoever computes the sums: the output rows
// then pass between threads once.
struct LinearJob {
    Tensor x, w, out, bias;  // bias: none when empty
    int64_t m = 0, din = 0, dout = 0;
    FusedGelu gelu = FusedGelu::None;
    // The value a residual add sums with the product (none when empty): added
    // as the rows are made where it has the output's shape, else broadcast
    // once the product is made.
    Tensor residual;
    bool roundSums = false;
    bool residualAlong() const { return residual.ptr && residual.shape == out.shape; }
    // fp16 or packed weights and up to four input vectors: a matrix-vector product.
    bool halfVectors() const { return m > 0 && dout > 0 && din > 0 && (w.half || w.packed) && m <= 4; }
    // Results declared fp16 are rounded by the threads that made them, while
    // in their caches, where the calling thread would fetch them all again.
    // Asked before addBroadcastResidual, whose sum (of the residual's shape) is not.
    bool roundsOut() const { return halfVectors() && out.type == ElementType::Float16 && (!residual.ptr || residualAlong()); }
    HalfProduct halfProduct() const {
        return {w.packed ? nullptr : w.h(), w.packed.get(), x.f(), m, dout, din, out.f(), bias.f(), gelu, residualAlong() ? residual.f() : nullptr, roundSums, roundsOut()};
    }
};

LinearJob prepareLinear(OpContext& c) {
    LinearJob j;
    j.x = asFloat(c.in("x"));
    const Tensor& w0 = c.in("weight");
    j.w = w0.half || w0.packed ? w0 : asFloat(w0);
    if (j.x.rank() < 1 || j.w.rank() != 2) throw ModelError("linear needs x of rank >= 1 and a weight of rank 2");
    j.din = j.x.shape.back();
    if (j.w.shape[1] != j.din) {
        throw ModelError("linear weight " + shapeText(j.w.shape) + " does not fit input " + shapeText(j.x.shape));
    }
    j.dout = j.w.shape[0];
    j.m = j.x.count() / std::max<int64_t>(j.din, 1);
    Shape os = j.x.shape;
    os.back() = j.dout;
    j.out = Tensor::make(c.outType(), os);
    j.gelu = c.hints().gelu;
    if (const auto& r = c.hints().residual) {
        j.residual = asFloat(c.in(*r, "residual").widened());
        j.roundSums = c.hints().residualRoundsSums;
    }
    if (const Tensor* bias = c.optional("bias")) {
        j.bias = asFloat(*bias);
        if (j.bias.count() != j.dout) throw ModelError("linear bias must have " + std::to_string(j.dout) + " values");
        // The other paths accumulate onto it.
        if (!j.halfVectors()) {
            for (int64_t r = 0; r < j.m; ++r) std::memcpy(j.out.f() + r * j.dout, j.bias.f(), size_t(j.dout) * 4);
        }
    }
    return j;
}

void runLinear(const LinearJob& j) {
    if (j.m == 0 || j.dout == 0) return;
    if (j.halfVectors()) return halfProducts({j.halfProduct()});
    if (j.din == 0) {
        if (!j.bias.ptr) std::memset(j.out.f(), 0, size_t(j.m * j.dout) * 4);
    } else if (j.w.packed) {
        packedProduct(*j.w.packed, j.x.f(), j.m, j.out.f(), j.bias.ptr != nullptr);
    } else if (j.m <= 2) {
        for (int64_t r = 0; r < j.m; ++r) matrixVector(j.w.f(), j.x.f() + r * j.din, j.dout, j.din, j.out.f() + r * j.dout, j.bias.ptr != nullptr);
    } else {
        Tensor wf = widenedInParallel(j.w);
        gemm(false, true, j.m, j.dout, j.din, 1.f, j.x.f(), j.din, wf.f(), j.din, j.bias.ptr ? 1.f : 0.f, j.out.f(), j.dout);
    }
    if (j.gelu != FusedGelu::None || j.residualAlong()) {
        float* y = j.out.f();
        const float* r = j.residualAlong() ? j.residual.f() : nullptr;
        const FusedGelu how = j.gelu;
        const bool round = j.roundSums;
        parallelFor(j.m * j.dout, int64_t(1) << 12,
                    [y, r, how, round](int64_t b, int64_t e) { finishSums(y + b, e - b, how, r ? r + b : nullptr, round); });
    }
}

// A residual of another shape than the product's (one broadcasts to the
// other), added once the product is made.
void addBroadcastResidual(LinearJob& j) {
    if (!j.residual.ptr || j.residualAlong()) return;
    if (j.roundSums) roundToHalfInPlace(j.out.f(), size_t(j.out.count()));
    Tensor sum = addBroadcast(j.residual, j.out);  // may be larger than the product, as the add's result
    sum.type = j.out.type;
    j.out = std::move(sum);
}

void opLinear(OpContext& c) {
    LinearJob j = prepareLinear(c);
    runLinear(j);
    c.outputsRounded = j.roundsOut();
    addBroadcastResidual(j);
    c.outputs.push_back(std::move(j.out));
}

// Batched C = op(A)·op(B) with NumPy broadcasting of the batch dims.
Tensor batchedMatmul(const Tensor& a0, const Tensor& b0, bool ta, bool tb, ElementType outType) {
    Tensor a = denseFloat(a0), b = denseFloat(b0);
    Shape as = a.shape, bs = b.shape;
    bool aVector = as.size() == 1, bVector = bs.size() == 1;
    if (as.empty() || bs.empty()) throw ModelError("matmul operands must have rank >= 1");
    if (aVector) {
        as.insert(as.begin(), 1);
        ta = false;
    }
    if (bVector) {
        bs.push_back(1);
        tb = false;
    }
    int64_t m = ta ? as[as.size() - 1] : as[as.size() - 2];
    int64_t ka = ta ? as[as.size() - 2] : as[as.size() - 1];
    int64_t kb = tb ? bs[bs.size() - 1] : bs[bs.size() - 2];
    int64_t n = tb ? bs[bs.size() - 2] : bs[bs.size() - 1];
    if (ka != kb) throw ModelError("matmul shapes " + shapeText(a.shape) + " and " + shapeText(b.shape) + " do not fit");
    Shape abatch(as.begin(), as.end() - 2), bbatch(bs.begin(), bs.end() - 2);
    Shape batch = broadcastShapes(abatch, bbatch);
    Shape os = batch;
    if (!aVector) os.push_back(m);
    if (!bVector) os.push_back(n);
    Tensor out = Tensor::make(outType, os);
    int64_t batches = elementCount(batch);
    int64_t aMat = as[as.size() - 2] * as[as.size() - 1], bMat = bs[bs.size() - 2] * bs[bs.size() - 1];
    // Offsets of each batch entry in a and b, following broadcasting.
    auto offsets = [&](const Shape& s, int64_t mat) {
        std::vector<int64_t> strides, off(static_cast<size_t>(batches));
        broadcastStrides(s, batch, strides);  // the batch is theirs broadcast
        for (auto& st : strides) st *= mat;
        for (int64_t i = 0; i < batches; ++i) off[size_t(i)] = batchOffset(i, batch, strides);
        return off;
    };
    auto aoff = offsets(abatch, aMat), boff = offsets(bbatch, bMat);
    int lda = int(as.back()), ldb = int(bs.back());
    if (m * n == 0) return out;
    if (ka == 0) {
        std::memset(out.f(), 0, size_t(out.count()) * 4);
        return out;
    }
    // Several products at once: one per thread, each single-threaded.
    bool spread = batches >= 4 || (batches > 1 && m * n * ka < (1 << 18));
    auto one = [&](int64_t i) {
        gemm(ta, tb, m, n, ka, 1.f, a.f() + aoff[size_t(i)], lda, b.f() + boff[size_t(i)], ldb, 0.f, out.f() + i * m * n, n,
             !spread);
    };
    if (spread) {
        parallelFor(batches, 1, [&](int64_t b0i, int64_t e) {
            for (int64_t i = b0i; i < e; ++i) one(i);
        });
    } else {
        for (int64_t i = 0; i < batches; ++i) one(i);
    }
    return out;
}

void opMatmul(OpContext& c) {
    c.outputs.push_back(batchedMatmul(c.in("x"), c.in("y"), c.boolArg("transpose_x", false),
                                      c.boolArg("transpose_y", false), c.outType()));
}

void opEinsum(OpContext& c) {
    std::string eq = c.stringArg("equation", "");
    auto values = c.list("values");
    if (values.size() != 2) throw ModelError("einsum takes two values");
    eq.erase(std::remove(eq.begin(), eq.end(), ' '), eq.end());
    auto arrow = eq.find("->");
    auto comma = eq.find(',');
    if (arrow == std::string::npos || comma == std::string::npos || comma > arrow) {
        throw ModelError("einsum equation '" + eq + "' is not supported");
    }
    std::string a = eq.substr(0, comma), b = eq.substr(comma + 1, arrow - comma - 1), o = eq.substr(arrow + 2);
    // Supported: "nchw,nwhu->nchu" and "chw,whr->chr" under any renaming of letters.
    bool rank4 = a.size() == 4 && b.size() == 4 && o.size() == 4 && b[0] == a[0] && b[1] == a[3] && b[2] == a[2] &&
                 o[0] == a[0] && o[1] == a[1] && o[2] == a[2] && o[3] == b[3];
    bool rank3 = a.size() == 3 && b.size() == 3 && o.size() == 3 && b[0] == a[2] && b[1] == a[1] && o[0] == a[0] &&
                 o[1] == a[1] && o[2] == b[2];
    if (!rank4 && !rank3) throw ModelError("einsum equation '" + eq + "' is not supported");
    Tensor x = asFloat(values[0]), y = asFloat(values[1]);
    if (rank3) {
        x = x.reshaped({1, x.shape[0], x.shape[1], x.shape[2]});
        y = y.reshaped({1, y.shape[0], y.shape[1], y.shape[2]});
    }
    if (x.rank() != 4 || y.rank() != 4) throw ModelError("einsum operands have the wrong rank");
    // x [B,C,H,W] · y [B,W,H,U] -> [B,C,H,U]; B and H broadcast.
    int64_t B = std::max(x.shape[0], y.shape[0]), C = x.shape[1], H = std::max(x.shape[2], y.shape[2]),
            W = x.shape[3], U = y.shape[3];
    if (y.shape[1] != W || (x.shape[0] != y.shape[0] && x.shape[0] != 1 && y.shape[0] != 1) ||
        (x.shape[2] != y.shape[2] && x.shape[2] != 1 && y.shape[2] != 1)) {
        throw ModelError("einsum operands " + shapeText(x.shape) + " and " + shapeText(y.shape) + " do not fit");
    }
    Tensor out = Tensor::zeros(c.outType(), {B, C, H, U});
    for (int64_t bb = 0; bb < B; ++bb) {
        for (int64_t h = 0; h < H; ++h) {
            int64_t xb = x.shape[0] == 1 ? 0 : bb, yb = y.shape[0] == 1 ? 0 : bb;
            int64_t xh = x.shape[2] == 1 ? 0 : h, yh = y.shape[2] == 1 ? 0 : h;
            for (int64_t cc = 0; cc < C; ++cc) {
                for (int64_t w = 0; w < W; ++w) {
                    float xv = x.f()[((xb * C + cc) * x.shape[2] + xh) * W + w];
                    const float* yr = y.f() + ((yb * W + w) * y.shape[2] + yh) * U;
                    float* orow = out.f() + ((bb * C + cc) * H + h) * U;
                    for (int64_t u = 0; u < U; ++u) orow[u] += xv * yr[u];
                }
            }
        }
    }
    if (rank3) out = out.reshaped({C, H, U});
    c.outputs.push_back(std::move(out));
}

struct ConvGeometry {
    int64_t spatial = 0;
    std::vector<int64_t> in, kernel, out, stride, dilation, padBefore;
};

std::vector<int64_t> listArg(OpContext& c, const char* name, int64_t n, int64_t fallback) {
    auto v = c.intsArg(name);
    if (v.empty()) return std::vector<int64_t>(size_t(n), fallback);
    if (int64_t(v.size()) != n) throw ModelError(std::string("argument '") + name + "' has the wrong length");
    return v;
}

// The strides and dilations of a convolution: at least 1 (a stride of 0 would divide by zero),
// and small enough that the geometry's products cannot overflow.
void readStridesAndDilations(OpContext& c, ConvGeometry& g) {
    g.stride = listArg(c, "strides", g.spatial, 1);
    g.dilation = listArg(c, "dilations", g.spatial, 1);
    constexpr int64_t largest = int64_t(1) << 24;
    for (int64_t d = 0; d < g.spatial; ++d) {
        const int64_t stride = g.stride[size_t(d)], dilation = g.dilation[size_t(d)];
        if (stride < 1 || dilation < 1) throw ModelError("strides and dilations must be positive");
        if (stride > largest || dilation > largest) throw ModelError("strides and dilations must be at most 16777216");
    }
}

// Padding for "valid", "same", "same_lower" and "custom".
void resolvePadding(OpContext& c, ConvGeometry& g, bool transpose, std::vector<int64_t>& padAfter) {
    std::string padType = c.stringArg("pad_type", "valid");
    g.padBefore.assign(size_t(g.spatial), 0);
    padAfter.assign(size_t(g.spatial), 0);
    if (padType == "custom") {
        auto pad = listArg(c, "pad", 2 * g.spatial, 0);
        for (int64_t p : pad) {
            if (p < -(int64_t(1) << 40) || p > (int64_t(1) << 40)) throw ModelError("padding of " + std::to_string(p) + " is too large");
        }
        for (int64_t d = 0; d < g.spatial; ++d) {
            g.padBefore[size_t(d)] = pad[size_t(2 * d)];
            padAfter[size_t(d)] = pad[size_t(2 * d + 1)];
        }
    } else if (padType == "same" || padType == "same_lower") {
        if (transpose) return;
        for (int64_t d = 0; d < g.spatial; ++d) {
            size_t k = size_t(d);
            int64_t eff = (g.kernel[k] - 1) * g.dilation[k] + 1;
            int64_t outD = (g.in[k] + g.stride[k] - 1) / g.stride[k];
            int64_t total = std::max<int64_t>(0, (outD - 1) * g.stride[k] + eff - g.in[k]);
            int64_t small = total / 2;
            g.padBefore[k] = padType == "same" ? small : total - small;
            padAfter[k] = total - g.padBefore[k];
        }
    } else if (padType != "valid") {
        throw ModelError("unknown pad_type '" + padType + "'");
    }
}

// im2col for one image: cols [Cin*K, outSpatial].
// Rows [row0, row1) of the im2col matrix [channels x kernel taps, outputs],
// their output columns [o0, o1) only, into dst (o1 - o0 a row).
void im2colRows(const float* img, const ConvGeometry& g, int64_t row0, int64_t row1, int64_t o0, int64_t o1, float* dst) {
    const int64_t kcount = elementCount(g.kernel), icount = elementCount(g.in);
    const size_t s = size_t(g.spatial);
    std::vector<int64_t> kidx(s), oidx(s);
    for (int64_t row = row0; row < row1; ++row, dst += o1 - o0) {
        const float* src = img + row / kcount * icount;
        indexOfElement(row % kcount, g.kernel, kidx);
        indexOfElement(o0, g.out, oidx);
        for (int64_t o = o0; o < o1; ++o) {
            int64_t off = 0;
            bool inside = true;
            for (size_t d = 0; d < s; ++d) {
                int64_t pos = oidx[d] * g.stride[d] - g.padBefore[d] + kidx[d] * g.dilation[d];
                if (pos < 0 || pos >= g.in[d]) {
                    inside = false;
                    break;
                }
                off = off * g.in[d] + pos;
            }
            dst[o - o0] = inside ? src[off] : 0.f;
            nextIndex(oidx, g.out);
        }
    }
}

void im2col(const float* img, int64_t channels, const ConvGeometry& g, float* cols) {
    const int64_t kcount = elementCount(g.kernel), ocount = elementCount(g.out);
    parallelFor(channels * kcount, 8, [&](int64_t b, int64_t e) { im2colRows(img, g, b, e, 0, ocount, cols + b * ocount); });
}

void opConv(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    Tensor w = denseFloat(c.in("weight"));
    if (x.rank() < 3 || x.rank() > 5 || w.rank() != x.rank()) throw ModelError("conv needs x and weight of equal rank 3 to 5");
    ConvGeometry g;
    g.spatial = x.rank() - 2;
    int64_t groups = c.intArg("groups", 1);
    int64_t n = x.shape[0], cin = x.shape[1], cout = w.shape[0];
    if (groups < 1 || cin % groups != 0 || cout % groups != 0 || w.shape[1] != cin / groups) {
        throw ModelError("conv weight " + shapeText(w.shape) + " does not fit input " + shapeText(x.shape) + " with " +
                         std::to_string(groups) + " groups");
    }
    g.in.assign(x.shape.begin() + 2, x.shape.end());
    g.kernel.assign(w.shape.begin() + 2, w.shape.end());
    readStridesAndDilations(c, g);
    std::vector<int64_t> padAfter;
    resolvePadding(c, g, false, padAfter);
    Shape os = {n, cout};
    for (int64_t d = 0; d < g.spatial; ++d) {
        size_t k = size_t(d);
        int64_t eff = (g.kernel[k] - 1) * g.dilation[k] + 1;
        const int64_t padded = g.in[k] + g.padBefore[k] + padAfter[k];
        // No output position: nothing to compute, and the loops below divide by the output's extents.
        if (g.kernel[k] > 0 && padded < eff)
            throw ModelError("a kernel of " + std::to_string(g.kernel[k]) + " taps dilated by " +
                             std::to_string(g.dilation[k]) + " spans " + std::to_string(eff) + " values, more than the " +
                             std::to_string(padded) + " of its padded input");
        int64_t o = (padded - eff) / g.stride[k] + 1;
        if (o < 0 || padded < eff) o = 0;
        g.out.push_back(o);
        os.push_back(o);
    }
    Tensor out = Tensor::make(c.outType(), os);
    int64_t ocount = elementCount(g.out), kcount = elementCount(g.kernel);
    int64_t cinG = cin / groups, coutG = cout / groups;
    const Tensor* biasArg = c.optional("bias");
    Tensor bias = biasArg ? asFloat(*biasArg) : Tensor();
    if (biasArg && bias.count() != cout) throw ModelError("conv bias must have one value per output channel");
    bool pointwise = kcount == 1 && std::all_of(g.stride.begin(), g.stride.end(), [](int64_t s) { return s == 1; }) &&
                     std::all_of(g.padBefore.begin(), g.padBefore.end(), [](int64_t p) { return p == 0; }) &&
                     std::all_of(padAfter.begin(), padAfter.end(), [](int64_t p) { return p == 0; });
    // Where the product goes by pieces of output columns, each piece's columns
    // are made where it runs (the same values as a piece of the whole matrix,
    // summed alike): an encoder's input stage then holds a worker's piece, not
    // tens of megabytes. Else a working tensor rather than the C library's: its
    // block is recycled for the layers after the convolution, where a freed
    // heap block that large would stay with the C library's arenas.
    const int64_t depth = cinG * kcount;
    const GemmPieces pieces = pointwise ? GemmPieces{} : gemmPieces(coutG, ocount, depth, true);
    const bool byPieces = pieces.piece > 0 && !pieces.byRows;
    Tensor cols;
    if (!pointwise && !byPieces) cols = Tensor::make(ElementType::Float32, {depth, ocount});
    int64_t icount = elementCount(g.in);
    for (int64_t b = 0; b < n; ++b) {
        for (int64_t gr = 0; gr < groups; ++gr) {
            const float* img = x.f() + (b * cin + gr * cinG) * icount;
            const float* src = img;
            float* dst = out.f() + (b * cout + gr * coutG) * ocount;
            float beta = 0;
            if (biasArg) {
                for (int64_t oc = 0; oc < coutG; ++oc) std::fill(dst + oc * ocount, dst + (oc + 1) * ocount, bias.f()[gr * coutG + oc]);
                beta = 1;
            }
            const float* weights = w.f() + gr * coutG * depth;
            if (byPieces) {
                parallelFor((ocount + pieces.piece - 1) / pieces.piece, 1, [&](int64_t p0, int64_t p1) {
                    const Tensor piece = Tensor::make(ElementType::Float32, {depth, pieces.piece});
                    for (int64_t p = p0; p < p1; ++p) {
                        const int64_t from = p * pieces.piece, to = std::min(ocount, from + pieces.piece);
                        im2colRows(img, g, 0, depth, from, to, piece.f());
                        gemm(false, false, coutG, to - from, depth, 1.f, weights, depth, piece.f(), to - from, beta, dst + from, ocount, false);
                    }
                });
                continue;
            }
            if (!pointwise) {
                im2col(img, cinG, g, cols.f());
                src = cols.f();
            }
            if (ocount > 0 && coutG > 0) {
                gemm(false, false, coutG, ocount, cinG * kcount, 1.f, w.f() + gr * coutG * cinG * kcount, cinG * kcount, src,
                     ocount, beta, dst, ocount);
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

void opConvTranspose(OpContext& c) {
    Tensor x = asFloat(c.in("x"));
    Tensor w = asFloat(c.in("weight"));
    if (x.rank() < 3 || x.rank() > 5 || w.rank() != x.rank()) {
        throw ModelError("conv_transpose needs x and weight of equal rank 3 to 5");
    }
    ConvGeometry g;
    g.spatial = x.rank() - 2;
    int64_t groups = c.intArg("groups", 1);
    int64_t n = x.shape[0], cin = x.shape[1];
    if (groups < 1 || cin % groups != 0 || w.shape[0] != cin) {
        throw ModelError("conv_transpose weight " + shapeText(w.shape) + " does not fit input " + shapeText(x.shape));
    }
    int64_t coutG = w.shape[1], cout = coutG * groups, cinG = cin / groups;
    g.in.assign(x.shape.begin() + 2, x.shape.end());
    g.kernel.assign(w.shape.begin() + 2, w.shape.end());
    readStridesAndDilations(c, g);
    std::vector<int64_t> padAfter;
    resolvePadding(c, g, true, padAfter);
    std::string padType = c.stringArg("pad_type", "valid");
    auto outputShape = c.intsArg("output_shape");
    Shape os = {n, cout};
    for (int64_t d = 0; d < g.spatial; ++d) {
        size_t k = size_t(d);
        int64_t full = (g.in[k] - 1) * g.stride[k] + (g.kernel[k] - 1) * g.dilation[k] + 1;
        int64_t o = full - g.padBefore[k] - padAfter[k];
        if (padType == "same" || padType == "same_lower") {
            o = g.in[k] * g.stride[k];
            int64_t total = full - o;
            g.padBefore[k] = padType == "same" ? total / 2 : total - total / 2;
        }
        if (!outputShape.empty()) {
            int64_t want = outputShape[outputShape.size() - size_t(g.spatial) + k];
            if (padType != "custom" && padType != "same" && padType != "same_lower") g.padBefore[k] = 0;
            o = want;
        }
        if (o < 0) throw ModelError("conv_transpose output would be empty");
        g.out.push_back(o);
        os.push_back(o);
    }
    Tensor out = Tensor::zeros(c.outType(), os);
    int64_t icount = elementCount(g.in), kcount = elementCount(g.kernel), ocount = elementCount(g.out);
    const Shape colsShape{coutG * kcount, icount};
    checkTensorBytes(colsShape, elementCount(colsShape), sizeof(float));
    std::vector<float> cols(static_cast<size_t>(coutG * kcount * icount));
    size_t s = size_t(g.spatial);
    for (int64_t b = 0; b < n; ++b) {
        for (int64_t gr = 0; gr < groups; ++gr) {
            // cols[coutG*K, in] = Wᵀ[coutG*K, cinG] · x[cinG, in]
            const float* wg = w.f() + gr * cinG * coutG * kcount;
            const float* xg = x.f() + (b * cin + gr * cinG) * icount;
            gemm(true, false, coutG * kcount, icount, cinG, 1.f, wg, coutG * kcount, xg, icount, 0.f, cols.data(), icount);
            float* dst = out.f() + (b * cout + gr * coutG) * ocount;
            std::vector<int64_t> kidx(s), iidx(s);
            for (int64_t row = 0; row < coutG * kcount; ++row) {
                int64_t oc = row / kcount;
                indexOfElement(row % kcount, g.kernel, kidx);
                std::fill(iidx.begin(), iidx.end(), 0);
                const float* src = cols.data() + row * icount;
                for (int64_t i = 0; i < icount; ++i) {
                    int64_t off = 0;
                    bool inside = true;
                    for (size_t d = 0; d < s; ++d) {
                        int64_t pos = iidx[d] * g.stride[d] + kidx[d] * g.dilation[d] - g.padBefore[d];
                        if (pos < 0 || pos >= g.out[d]) {
                            inside = false;
                            break;
                        }
                        off = off * g.out[d] + pos;
                    }
                    if (inside) dst[oc * ocount + off] += src[i];
                    nextIndex(iidx, g.in);
                }
            }
        }
    }
    if (const Tensor* biasArg = c.optional("bias")) {
        Tensor bias = asFloat(*biasArg);
        if (bias.count() != cout) throw ModelError("conv_transpose bias must have one value per output channel");
        for (int64_t b = 0; b < n; ++b) {
            for (int64_t oc = 0; oc < cout; ++oc) {
                float* p = out.f() + (b * cout + oc) * ocount;
                for (int64_t k = 0; k < ocount; ++k) p[k] += bias.f()[oc];
            }
        }
    }
    c.outputs.push_back(std::move(out));
}

}  // namespace

std::vector<Tensor> runLinearGroup(const std::vector<Step>& parts, std::vector<Tensor>& slots, int opset, size_t& part,
                                   bool& rounded) {
    std::vector<LinearJob> jobs;
    for (part = 0; part < parts.size(); ++part) {
        OpContext c(parts[part], slots, opset);
        jobs.push_back(prepareLinear(c));
    }
    part = 0;
    if (std::all_of(jobs.begin(), jobs.end(), [](const LinearJob& j) { return j.halfVectors(); })) {
        std::vector<HalfProduct> products;
        for (const auto& j : jobs) products.push_back(j.halfProduct());
        halfProducts(products);
    } else {
        for (const auto& j : jobs) runLinear(j);
    }
    rounded = std::all_of(jobs.begin(), jobs.end(), [](const LinearJob& j) { return j.roundsOut(); });
    std::vector<Tensor> out;
    for (auto& j : jobs) {
        addBroadcastResidual(j);
        out.push_back(std::move(j.out));
    }
    return out;
}

Tensor matmulTensors(const Tensor& a, const Tensor& b, bool ta, bool tb, ElementType outType) {
    return batchedMatmul(a, b, ta, tb, outType);
}

void addLinearKernels(KernelTable& t) {
    t.insert(t.end(), {{"linear", opLinear}, {"matmul", opMatmul}, {"einsum", opEinsum}, {"conv", opConv},
                       {"conv_transpose", opConvTranspose}});
}

}  // namespace platform::ml
