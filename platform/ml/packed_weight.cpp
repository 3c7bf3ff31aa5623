#include "platform/ml/packed_weight.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/ml/dot_four.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

inline int32_t signExtend(uint32_t v, int bits, bool isSigned) {
    return isSigned && (v >> (bits - 1)) ? int32_t(v) - (int32_t(1) << bits) : int32_t(v);
}

// Codes [first, first + n) of `Bits` each, first a multiple of eight: eight
// codes fill Bits whole bytes, taken by one load.
template <int Bits>
void unpackGroups(const uint8_t* bytes, uint64_t size, bool isSigned, int64_t first, int64_t n, int32_t* out) {
    constexpr uint32_t m = (uint32_t(1) << Bits) - 1;
    uint64_t at = uint64_t(first) / 8 * Bits;
    for (int64_t k = 0; k < n; k += 8, at += Bits) {
        uint64_t w = 0;
        if (at + 8 <= size) {
            std::memcpy(&w, bytes + at, 8);
        } else {
            std::memcpy(&w, bytes + at, Bits);
        }
        for (int j = 0; j < 8; ++j) out[k + j] = int32_t(uint32_t(w >> (j * Bits)) & m);
        if (isSigned) {
            for (int j = 0; j < 8; ++j) out[k + j] = signExtend(uint32_t(out[k + j]), Bits, true);
        }
    }
}

bool avx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// table[code[i]] for n codes; 16-entry tables by two in-register permutes.
__attribute__((target("avx2,fma"))) void lookUpAvx2(const float* table, int64_t entries, const int32_t* codes, int64_t n, float* out) {
    int64_t i = 0;
    if (entries == 16) {
        const __m256 low = _mm256_loadu_ps(table), high = _mm256_loadu_ps(table + 8);
        for (; i + 8 <= n; i += 8) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
            const __m256 a = _mm256_permutevar8x32_ps(low, c), b = _mm256_permutevar8x32_ps(high, c);
            _mm256_storeu_ps(out + i, _mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(c, 28))));
        }
    } else if (entries <= 256) {
        for (; i + 8 <= n; i += 8) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
            _mm256_storeu_ps(out + i, _mm256_i32gather_ps(table, c, 4));
        }
    }
    for (; i < n; ++i) out[i] = table[codes[i]];
}

void lookUp(const float* table, int64_t entries, const int32_t* codes, int64_t n, float* out) {
    if (avx2()) return lookUpAvx2(table, entries, codes, n, out);
    for (int64_t i = 0; i < n; ++i) out[i] = table[codes[i]];
}

// Lanes whose index has bit k set, as blendv's sign bits.
__attribute__((target("avx2"))) inline __m256 selectBit(__m256i id, int k) { return _mm256_castsi256_ps(_mm256_slli_epi32(id, 31 - k)); }

// Palette values of n codes (n and the first code's index multiples of
// eight), eight at a time: one load takes eight codes, two shifts spread them
// over the lanes, and in-register permutes of the table (a gather from 64
// entries on) pick the values; use(k, values of codes k..k+7).
template <class Use>
__attribute__((target("avx2,fma"))) inline void paletteRunAvx2(const CodeStream& codes, int64_t first, int64_t n, const float* table,
                                                               int64_t entries, Use&& use) {
    const int b = codes.bits;
    const __m256i wideShift = _mm256_setr_epi64x(0, 2 * b, 4 * b, 6 * b);
    const __m256i narrowShift = _mm256_setr_epi32(0, b, 0, b, 0, b, 0, b);
    const __m256i mask = _mm256_set1_epi32((1 << b) - 1);
    const int parts = int((entries + 7) / 8);
    alignas(32) float padded[8];
    if (entries < 8) {
        std::fill(padded, padded + 8, 0.f);
        std::copy(table, table + entries, padded);
    }
    const float* t = entries < 8 ? padded : table;
    __m256 p[4];
    for (int i = 0; i < parts && i < 4; ++i) p[i] = _mm256_loadu_ps(t + 8 * i);
    uint64_t at = uint64_t(first) / 8 * uint64_t(b);
    for (int64_t k = 0; k < n; k += 8, at += uint64_t(b)) {
        uint64_t w = 0;
        if (at + 8 <= codes.size) {
            std::memcpy(&w, codes.bytes + at, 8);
        } else {
            std::memcpy(&w, codes.bytes + at, size_t(b));
        }
        __m256i v = _mm256_srlv_epi64(_mm256_set1_epi64x(int64_t(w)), wideShift);
        v = _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 0, 0));
        const __m256i id = _mm256_and_si256(_mm256_srlv_epi32(v, narrowShift), mask);
        __m256 value;
        if (parts == 1) {
            value = _mm256_permutevar8x32_ps(p[0], id);
        } else if (parts == 2) {
            value = _mm256_blendv_ps(_mm256_permutevar8x32_ps(p[0], id), _mm256_permutevar8x32_ps(p[1], id), selectBit(id, 3));
        } else if (parts == 4) {
            const __m256 b3 = selectBit(id, 3);
            const __m256 q0 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(p[0], id), _mm256_permutevar8x32_ps(p[1], id), b3);
            const __m256 q1 = _mm256_blendv_ps(_mm256_permutevar8x32_ps(p[2], id), _mm256_permutevar8x32_ps(p[3], id), b3);
            value = _mm256_blendv_ps(q0, q1, selectBit(id, 4));
        } else {
            // From 64 entries on, a gather costs less than the permutes.
            value = _mm256_i32gather_ps(table, id, 4);
        }
        use(k, value);
    }
}

__attribute__((target("avx2,fma"))) void decodeRunAvx2(const CodeStream& codes, int64_t first, int64_t n, const float* table,
                                                       int64_t entries, float* out) {
    paletteRunAvx2(codes, first, n, table, entries,
                   [out](int64_t k, __m256 v) __attribute__((target("avx2,fma"))) { _mm256_storeu_ps(out + k, v); });
}

// y[i·rows + r] = w[r]·x[i] (+ bias[r]) for rows [r0, r1) and M vectors, each
// weight decoded in registers where it is multiplied.
template <int M>
__attribute__((target("avx2,fma"))) void paletteRowsAvx2(const PackedWeight& w, const float* x, int64_t r0, int64_t r1, int64_t rows,
                                                         float* y, const float* bias) {
    const int64_t cols = w.columns(), across = w.groups.size() >= 2 ? w.groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = w.shape[0] / w.groups[0];
    for (int64_t r = r0; r < r1; ++r) {
        __m256 acc[M];
        for (int i = 0; i < M; ++i) acc[i] = _mm256_setzero_ps();
        for (int64_t j = 0; j < across; ++j) {
            const float* xs = x + j * run;
            const int64_t g = (r / rowsPerGroup) * across + j;
            paletteRunAvx2(w.codes, r * cols + j * run, run, w.table.data() + g * w.entries, w.entries,
                           [&](int64_t k, __m256 v) __attribute__((target("avx2,fma"))) {
                               for (int i = 0; i < M; ++i) acc[i] = _mm256_fmadd_ps(v, _mm256_loadu_ps(xs + i * cols + k), acc[i]);
                           });
        }
        for (int i = 0; i < M; ++i) {
            __m128 h = _mm_add_ps(_mm256_castps256_ps128(acc[i]), _mm256_extractf128_ps(acc[i], 1));
            h = _mm_add_ps(h, _mm_movehl_ps(h, h));
            const float sum = _mm_cvtss_f32(_mm_add_ss(h, _mm_movehdup_ps(h)));
            y[i * rows + r] = bias ? bias[r] + sum : sum;
        }
    }
}

float dot(const float* x, const float* r, int64_t n) {
    if (avx2()) return dotOne(x, r, n);
    float s = 0;
    for (int64_t i = 0; i < n; ++i) s += x[i] * r[i];
    return s;
}

}  // namespace

void CodeStream::unpack(int64_t first, int64_t n, int32_t* out) const {
    if (bits == 8) {
        const uint8_t* p = bytes + first;
        if (isSigned) {
            for (int64_t k = 0; k < n; ++k) out[k] = int8_t(p[k]);
        } else {
            for (int64_t k = 0; k < n; ++k) out[k] = p[k];
        }
        return;
    }
    if (bits == 0) {
        std::fill(out, out + n, 0);
        return;
    }
    const uint32_t m = (uint32_t(1) << bits) - 1;
    auto one = [&](int64_t at) {
        // Up to 16 bits span at most three bytes.
        const uint64_t bit = uint64_t(at) * uint64_t(bits), byte = bit >> 3;
        uint32_t w = bytes[byte];
        if (byte + 1 < size) w |= uint32_t(bytes[byte + 1]) << 8;
        if (byte + 2 < size) w |= uint32_t(bytes[byte + 2]) << 16;
        return signExtend((w >> (bit & 7)) & m, bits, isSigned);
    };
    int64_t k = 0;
    if (bits > 8) {
        for (; k < n; ++k) out[k] = one(first + k);
        return;
    }
    for (; k < n && (first + k) % 8 != 0; ++k) out[k] = one(first + k);
    // Eight codes fill `bits` whole bytes: one load gives them all.
    const int64_t groups = (n - k) / 8 * 8;
    switch (bits) {
        case 1: unpackGroups<1>(bytes, size, isSigned, first + k, groups, out + k); break;
        case 2: unpackGroups<2>(bytes, size, isSigned, first + k, groups, out + k); break;
        case 3: unpackGroups<3>(bytes, size, isSigned, first + k, groups, out + k); break;
        case 4: unpackGroups<4>(bytes, size, isSigned, first + k, groups, out + k); break;
        case 5: unpackGroups<5>(bytes, size, isSigned, first + k, groups, out + k); break;
        case 6: unpackGroups<6>(bytes, size, isSigned, first + k, groups, out + k); break;
        default: unpackGroups<7>(bytes, size, isSigned, first + k, groups, out + k); break;
    }
    k += groups;
    for (; k < n; ++k) out[k] = one(first + k);
}

void CodeStream::values(int64_t first, int64_t n, float* out) const {
    if (bits == 16) {
        convertHalfToFloat(reinterpret_cast<const uint16_t*>(bytes) + first, out, size_t(n));
    } else {
        std::memcpy(out, bytes + first * 4, size_t(n) * 4);
    }
}

CodeStream packCodes(const std::vector<int64_t>& values, int bits, bool isSigned) {
    auto storage = std::make_shared<std::vector<uint8_t>>((values.size() * size_t(bits) + 7) / 8 + 1, 0);
    for (size_t k = 0; k < values.size(); ++k) {
        const uint32_t v = uint32_t(values[k]) & ((uint32_t(1) << bits) - 1);
        for (int b = 0; b < bits; ++b) {
            const size_t bit = k * size_t(bits) + size_t(b);
            (*storage)[bit / 8] |= uint8_t(((v >> b) & 1) << (bit % 8));
        }
    }
    CodeStream s;
    s.bytes = storage->data();
    s.size = storage->size();
    s.hold = storage;
    s.bits = bits;
    s.isSigned = isSigned;
    s.count = int64_t(values.size());
    return s;
}

int64_t PackedWeight::columns() const { return shape.empty() || shape[0] == 0 ? 1 : elementCount(shape) / shape[0]; }

size_t PackedWeight::storedBytes() const {
    return size_t(codes.size + mask.size) + table.size() * sizeof(float) + (scale.size() + offset.size()) * sizeof(float) +
           setBefore.size() * sizeof(uint32_t);
}

void PackedWeight::finish() {
    if (!sparse) return;
    const int64_t n = elementCount(codeShape);
    setBefore.assign(size_t(n / 512 + 1), 0);
    uint32_t set = 0;
    for (int64_t k = 0; k < n; ++k) {
        if (k % 512 == 0) setBefore[size_t(k / 512)] = set;
        set += mask.bit(k);
    }
    if (n % 512 == 0) setBefore[size_t(n / 512)] = set;
}

int64_t PackedWeight::setRank(int64_t position) const {
    int64_t rank = setBefore[size_t(position / 512)];
    for (int64_t k = position / 512 * 512; k < position;) {
        if (k % 64 == 0 && k + 64 <= position && uint64_t(k / 8 + 8) <= mask.size) {
            uint64_t w;
            std::memcpy(&w, mask.bytes + k / 8, 8);
            rank += __builtin_popcountll(w);
            k += 64;
        } else {
            rank += mask.bit(k++);
        }
    }
    return rank;
}

bool PackedWeight::simdRuns() const {
    if (!avx2() || kind != Kind::Palette || !runsAlongRows() || codes.bits < 1 || codes.bits > 8) return false;
    const int64_t run = columns() / (groups.size() >= 2 ? groups[1] : 1);
    return run % 8 == 0 && entries == (int64_t(1) << codes.bits);
}

bool PackedWeight::runsAlongRows() const {
    if (sparse || vector != 1 || kind == Kind::Values) return false;
    for (size_t d = 2; d < groups.size(); ++d) {
        if (groups[d] != 1) return false;
    }
    return true;
}

void PackedWeight::decodeRows(int64_t r0, int64_t r1, float* out) const {
    const int64_t cols = columns();
    if (!runsAlongRows()) {
        for (int64_t r = r0; r < r1; ++r) decodeRowGeneric(r, out + (r - r0) * cols);
        return;
    }
    // One table (or scale) for each of the row's `across` runs of columns.
    const int64_t across = groups.size() >= 2 ? groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = shape.empty() ? 1 : shape[0] / groups[0];
    thread_local std::vector<int32_t> ids;
    ids.resize(size_t(run));
    const bool simd = simdRuns();
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t j = 0; j < across; ++j) {
            float* o = out + (r - r0) * cols + j * run;
            if (simd) {
                const int64_t g = (r / rowsPerGroup) * across + j;
                decodeRunAvx2(codes, r * cols + j * run, run, table.data() + g * entries, entries, o);
                continue;
            }
            codes.unpack(r * cols + j * run, run, ids.data());
            const int64_t g = (r / rowsPerGroup) * across + j;
            if (kind == Kind::Palette) {
                lookUp(table.data() + g * entries, entries, ids.data(), run, o);
                continue;
            }
            const double s = scale[size_t(g)], z = offset.empty() ? 0.0 : offset[size_t(g)];
            for (int64_t i = 0; i < run; ++i) o[i] = float(s * (double(ids[size_t(i)]) - z));
            if (roundsToHalf) roundToHalfInPlace(o, size_t(run));
        }
    }
}

void PackedWeight::decodeRowGeneric(int64_t r, float* out) const {
    const size_t rank = shape.size();
    const int64_t cols = columns();
    const Shape& positions = kind == Kind::Palette ? codeShape : shape;
    std::vector<int64_t> p(rank), q(rank);
    for (int64_t c = 0; c < cols; ++c) {
        indexOfElement(r * cols + c, shape, p);
        int64_t v = 0;
        q = p;
        if (vectorAxis >= 0) {
            v = p[size_t(vectorAxis)] % vector;
            q[size_t(vectorAxis)] /= vector;
        }
        int64_t at = 0, group = 0;
        for (size_t d = 0; d < rank; ++d) {
            at = at * positions[d] + q[d];
            group = group * groups[d] + q[d] / (positions[d] / groups[d]);
        }
        if (sparse) {
            if (!mask.bit(at)) {
                out[c] = 0.f;
                continue;
            }
            at = setRank(at);
        }
        float value;
        if (kind == Kind::Values) {
            codes.values(at, 1, &value);
            if (roundsToHalf) value = roundToHalf(value);
        } else {
            int32_t code;
            codes.unpack(at, 1, &code);
            if (kind == Kind::Palette) {
                value = table[size_t((group * entries + code) * vector + v)];
            } else {
                const double z = offset.empty() ? 0.0 : offset[size_t(group)];
                value = float(scale[size_t(group)] * (double(code) - z));
                if (roundsToHalf) value = roundToHalf(value);
            }
        }
        out[c] = value;
    }
}

Tensor expandPacked(const PackedWeight& w, ElementType type) {
    Tensor out = Tensor::make(ElementType::Float32, w.shape);
    const int64_t cols = w.columns();
    float* o = out.f();
    parallelFor(w.rows(), std::max<int64_t>(1, (int64_t(1) << 16) / std::max<int64_t>(cols, 1)),
                [&](int64_t b, int64_t e) { w.decodeRows(b, e, o + b * cols); });
    out.type = type;
    return out;
}

void packedRows(const PackedWeight& w, const float* x, int64_t m, int64_t r0, int64_t r1, int64_t rows, float* y, const float* bias) {
    if (w.simdRuns() && m >= 1 && m <= 4) {
        switch (m) {
            case 1: return paletteRowsAvx2<1>(w, x, r0, r1, rows, y, bias);
            case 2: return paletteRowsAvx2<2>(w, x, r0, r1, rows, y, bias);
            case 3: return paletteRowsAvx2<3>(w, x, r0, r1, rows, y, bias);
            default: return paletteRowsAvx2<4>(w, x, r0, r1, rows, y, bias);
        }
    }
    const int64_t k = w.columns();
    thread_local std::vector<float> row;
    row.resize(size_t(k));
    for (int64_t r = r0; r < r1; ++r) {
        w.decodeRows(r, r + 1, row.data());
        for (int64_t j = 0; j < m; ++j) {
            const float d = dot(x + j * k, row.data(), k);
            y[j * rows + r] = bias ? bias[r] + d : d;
        }
    }
}

void packedProduct(const PackedWeight& w, const float* x, int64_t m, float* c, bool accumulate) {
    const int64_t rows = w.rows(), k = w.columns();
    // Panels of about a megabyte of decoded rows: they stay in a core's cache
    // while the product reads them, and there are enough for every worker.
    const int64_t panel = std::clamp<int64_t>((int64_t(1) << 18) / std::max<int64_t>(k, 1), 16, std::max<int64_t>(rows, 16));
    const int64_t panels = (rows + panel - 1) / panel;
    parallelFor(panels, 1, [&](int64_t b, int64_t e) {
        thread_local std::vector<float> decoded;
        decoded.resize(size_t(panel * k));
        for (int64_t p = b; p < e; ++p) {
            const int64_t r0 = p * panel, r1 = std::min(rows, r0 + panel);
            w.decodeRows(r0, r1, decoded.data());
            gemm(false, true, m, r1 - r0, k, 1.f, x, k, decoded.data(), k, accumulate ? 1.f : 0.f, c + r0, rows, false);
        }
    });
}

namespace {

const Binding* argumentOf(const Statement& s, std::string_view name) {
    for (const auto& [n, b] : s.arguments) {
        if (n == name) return &b;
    }
    return nullptr;
}

bool isFloatResult(const NamedValue& r) { return r.type.element == ElementType::Float16 || r.type.element == ElementType::Float32; }

// The palette of the newer form: lut [groups of idShape..., entries, vector].
bool readPalette(PackedWeight& w, const Shape& idShape, const Tensor& lut, const Statement& s, const PackedSource& source) {
    const int64_t r = int64_t(idShape.size());
    if (r == 0 || lut.rank() != r + 2) return false;
    w.entries = lut.shape[size_t(r)];
    w.vector = lut.shape[size_t(r + 1)];
    if (w.entries != (int64_t(1) << w.codes.bits) || w.vector < 1) return false;
    w.codeShape = idShape;
    w.groups.assign(lut.shape.begin(), lut.shape.begin() + r);
    for (int64_t d = 0; d < r; ++d) {
        if (w.groups[size_t(d)] <= 0 || idShape[size_t(d)] % w.groups[size_t(d)] != 0) return false;
    }
    w.shape = idShape;
    if (w.vector > 1) {
        const Binding* axis = argumentOf(s, "vector_axis");
        if (!axis) return false;
        int64_t a = int64_t(source.tensor(*axis).at(0));
        if (a < 0) a += r;
        if (a < 0 || a >= r) return false;
        w.vectorAxis = a;
        w.shape[size_t(a)] *= w.vector;
    }
    w.table = lut.toFloats();
    if (w.roundsToHalf) roundToHalfInPlace(w.table.data(), w.table.size());
    return true;
}

// Scales and offsets of one shape tiling the data's.
bool readShiftScale(PackedWeight& w, const Shape& shape, const Statement& s, const PackedSource& source) {
    const Binding* scaleArg = argumentOf(s, "scale");
    const Binding* offsetArg = argumentOf(s, "offset");
    if (!scaleArg || shape.empty()) return false;
    const Tensor scale = source.tensor(*scaleArg);
    if (scale.rank() != int64_t(shape.size())) return false;
    w.kind = PackedWeight::Kind::ShiftScale;
    w.shape = w.codeShape = shape;
    w.groups = scale.shape;
    for (size_t d = 0; d < shape.size(); ++d) {
        if (w.groups[d] <= 0 || shape[d] % w.groups[d] != 0) return false;
    }
    for (int64_t k = 0; k < scale.count(); ++k) w.scale.push_back(float(scale.at(k)));
    if (offsetArg) {
        const Tensor offset = source.tensor(*offsetArg);
        if (offset.shape != scale.shape) return false;
        for (int64_t k = 0; k < offset.count(); ++k) w.offset.push_back(float(offset.at(k)));
    }
    return true;
}

bool integerCodes(const CodeStream& c) { return !c.isFloat && c.bits >= 1 && c.bits <= 8; }

}  // namespace

std::shared_ptr<const PackedWeight> packWeight(const Statement& s, const PackedSource& source) {
    if (s.results.size() != 1 || !isFloatResult(s.results[0])) return nullptr;
    auto w = std::make_shared<PackedWeight>();
    w->roundsToHalf = s.results[0].type.element == ElementType::Float16;
    auto codesOf = [&](const char* name) -> std::optional<CodeStream> {
        const Binding* b = argumentOf(s, name);
        return b ? source.codes(*b) : std::nullopt;
    };
    if (s.op == "constexpr_lut_to_dense") {
        const Binding* lutArg = argumentOf(s, "lut");
        auto codes = codesOf("indices");
        if (!lutArg || !codes) return nullptr;
        const Tensor lut = source.tensor(*lutArg);
        if (const Binding* shapeArg = argumentOf(s, "shape")) {
            // Older form: bytes of packed indices, a flat palette, the shape.
            if (codes->bits != 8 || codes->isSigned || codes->isFloat || lut.rank() != 1) return nullptr;
            int bits = 0;
            while (bits < 9 && (int64_t(1) << bits) < lut.count()) ++bits;
            if (bits < 1 || bits > 8 || (int64_t(1) << bits) != lut.count()) return nullptr;
            w->shape = w->codeShape = source.tensor(*shapeArg).toInts();
            const int64_t n = elementCount(w->shape);
            if (w->shape.empty() || codes->size * 8 < uint64_t(n) * uint64_t(bits)) return nullptr;
            codes->bits = bits;
            codes->count = n;
            w->codes = *codes;
            w->entries = lut.count();
            w->groups.assign(w->shape.size(), 1);
            w->table = lut.toFloats();
            if (w->roundsToHalf) roundToHalfInPlace(w->table.data(), w->table.size());
        } else {
            if (!integerCodes(*codes) || codes->isSigned) return nullptr;
            w->codes = *codes;
            if (!readPalette(*w, source.shapeOf(*argumentOf(s, "indices")), lut, s, source)) return nullptr;
        }
    } else if (s.op == "constexpr_blockwise_shift_scale") {
        auto codes = codesOf("data");
        if (!codes || !integerCodes(*codes) || (codes->bits != 4 && codes->bits != 8)) return nullptr;
        w->codes = *codes;
        if (!readShiftScale(*w, source.shapeOf(*argumentOf(s, "data")), s, source)) return nullptr;
    } else if (s.op == "constexpr_sparse_to_dense") {
        const Binding* maskArg = argumentOf(s, "mask");
        const Binding* valuesArg = argumentOf(s, "nonzero_data");
        if (!maskArg || !valuesArg) return nullptr;
        const Statement* p = maskArg->kind == Binding::Kind::Variable ? source.producer(maskArg->name) : nullptr;
        if (p && valuesArg->kind == Binding::Kind::Variable && p->results.size() == 2 && p->results[0].name == maskArg->name &&
            p->results[1].name == valuesArg->name) {
            // A mask and its set positions' values from one sparse-aware op.
            if (p->results[1].type.element == ElementType::Float16) w->roundsToHalf = true;
            const bool palette = p->op == "constexpr_lut_to_sparse";
            if (!palette && p->op != "constexpr_sparse_blockwise_shift_scale") return nullptr;
            const Binding* m = argumentOf(*p, palette ? "indices_mask" : "data_mask");
            const Binding* v = argumentOf(*p, palette ? "indices_nonzero_data" : "nonzero_data");
            const Binding* lutArg = argumentOf(*p, "lut");
            if (!m || !v || (palette && !lutArg)) return nullptr;
            auto mask = source.codes(*m);
            auto codes = source.codes(*v);
            if (!mask || mask->bits != 1 || mask->isFloat || !codes || !integerCodes(*codes)) return nullptr;
            w->codes = *codes;
            w->mask = *mask;
            const Shape maskShape = source.shapeOf(*m);
            if (palette) {
                if (codes->isSigned || !readPalette(*w, maskShape, source.tensor(*lutArg), *p, source)) return nullptr;
            } else if (codes->bits != 4 && codes->bits != 8) {
                return nullptr;
            } else if (!readShiftScale(*w, maskShape, *p, source)) {
                return nullptr;
            }
        } else {
            // Stored values at the set bits of a mask.
            auto values = source.codes(*valuesArg);
            auto mask = source.codes(*maskArg);
            if (!values || !values->isFloat || !mask || mask->isFloat) return nullptr;
            w->kind = PackedWeight::Kind::Values;
            if (const Binding* shapeArg = argumentOf(s, "shape")) {
                if (mask->bits != 8 || mask->isSigned) return nullptr;
                w->shape = source.tensor(*shapeArg).toInts();
            } else {
                if (mask->bits != 1) return nullptr;
                w->shape = source.shapeOf(*maskArg);
            }
            const int64_t n = elementCount(w->shape);
            if (w->shape.empty() || mask->size * 8 < uint64_t(n)) return nullptr;
            mask->bits = 1;
            mask->count = n;
            w->mask = *mask;
            w->codes = *values;
            w->codeShape = w->shape;
            w->groups.assign(w->shape.size(), 1);
        }
        w->sparse = true;
        if (w->mask.size * 8 < uint64_t(elementCount(w->codeShape))) return nullptr;
        w->finish();
        const int64_t n = elementCount(w->codeShape);
        if (w->setRank(n) != w->codes.count) return nullptr;
    } else {
        return nullptr;
    }
    if (!w->sparse && w->codes.count != elementCount(w->codeShape)) return nullptr;
    return w;
}

}  // namespace platform::ml
