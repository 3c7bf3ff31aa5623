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

// The fp32 entries of a weight's table g, widened again only where g
// changes (an fp16 table's widening then comes once for a group's rows).
class TableOf {
public:
    explicit TableOf(const PackedWeight& w) : w_(w) {}
    const float* operator()(int64_t g) {
        if (g != g_) {
            values_ = w_.tableOf(g, scratch_);
            g_ = g;
        }
        return values_;
    }

private:
    const PackedWeight& w_;
    int64_t g_ = -1;
    const float* values_ = nullptr;
    alignas(64) float scratch_[256];
};

// The bytes of a weight's tables in the form they are held, and of one group's.
inline const void* heldTables(const PackedWeight& w) { return w.halfTable ? static_cast<const void*>(w.halfValues.bytes) : w.table.data(); }
inline size_t heldTableBytes(const PackedWeight& w) { return w.halfTable ? size_t(w.halfValues.size) : w.table.size() * sizeof(float); }
inline size_t heldGroupBytes(const PackedWeight& w, int64_t across) {
    return size_t(across * w.entries * w.vector) * (w.halfTable ? sizeof(uint16_t) : sizeof(float));
}

// Lanes whose index has bit k set, as blendv's sign bits.
__attribute__((target("avx2"))) inline __m256 selectBit(__m256i id, int k) { return _mm256_castsi256_ps(_mm256_slli_epi32(id, 31 - k)); }

// Eight codes of Bits each from byte `at` of the stream (Bits whole bytes),
// one to a lane: one load takes them, two shifts spread them.
template <int Bits>
__attribute__((target("avx2,fma"))) inline __m256i codes8(const CodeStream& codes, uint64_t at) {
    uint64_t w = 0;
    if (at + 8 <= codes.size) {
        std::memcpy(&w, codes.bytes + at, 8);
    } else {
        std::memcpy(&w, codes.bytes + at, Bits);
    }
    const __m256i v = _mm256_srlv_epi64(_mm256_set1_epi64x(int64_t(w)), _mm256_setr_epi64x(0, 2 * Bits, 4 * Bits, 6 * Bits));
    return _mm256_and_si256(_mm256_srlv_epi32(_mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 0, 0)), _mm256_setr_epi32(0, Bits, 0, Bits, 0, Bits, 0, Bits)),
                            _mm256_set1_epi32((1 << Bits) - 1));
}

// A table of 2^Bits entries held in registers, looked up eight codes at a
// time by in-register permutes, the parts' results picked by the codes' bits
// above the third; eight bits take a gather.
template <int Bits>
struct Lookup8 {
    static constexpr int parts = Bits <= 3 ? 1 : Bits <= 6 ? 1 << (Bits - 3) : 0;
    __m256 t[parts > 0 ? parts : 1];
    __attribute__((target("avx2,fma"))) explicit Lookup8(const float* table) {
        if constexpr (Bits <= 3) {
            alignas(32) float filled[8];
            for (int e = 0; e < 8; ++e) filled[e] = table[e % (1 << Bits)];
            t[0] = _mm256_load_ps(filled);
        } else {
            for (int p = 0; p < parts; ++p) t[p] = _mm256_loadu_ps(table + 8 * p);
        }
    }
    __attribute__((target("avx2,fma"))) __m256 operator()(__m256i id, const float* table) const {
        if constexpr (parts == 0) {
            return _mm256_i32gather_ps(table, id, 4);
        } else {
            return pick<parts>(t, id);
        }
    }
    // The entries of n parts from p: halves picked by the bit above a half's.
    template <int N>
    __attribute__((target("avx2,fma"), always_inline)) static __m256 pick(const __m256* p, __m256i id) {
        if constexpr (N == 1) {
            return _mm256_permutevar8x32_ps(p[0], id);
        } else {
            constexpr int bit = N == 2 ? 3 : N == 4 ? 4 : 5;
            return _mm256_blendv_ps(pick<N / 2>(p, id), pick<N / 2>(p + N / 2, id), selectBit(id, bit));
        }
    }
};

// Palette values of n codes from the first's (n and first multiples of
// eight) into out.
template <int Bits>
__attribute__((target("avx2,fma"))) void decodeRunAvx2(const CodeStream& codes, int64_t first, int64_t n, const float* table, float* out) {
    const Lookup8<Bits> look(table);
    uint64_t at = uint64_t(first) / 8 * Bits;
    for (int64_t k = 0; k < n; k += 8, at += Bits) _mm256_storeu_ps(out + k, look(codes8<Bits>(codes, at), table));
}

void decodeRunAvx2(const CodeStream& codes, int64_t first, int64_t n, const float* table, float* out) {
    switch (codes.bits) {
        case 1: return decodeRunAvx2<1>(codes, first, n, table, out);
        case 2: return decodeRunAvx2<2>(codes, first, n, table, out);
        case 3: return decodeRunAvx2<3>(codes, first, n, table, out);
        case 4: return decodeRunAvx2<4>(codes, first, n, table, out);
        case 5: return decodeRunAvx2<5>(codes, first, n, table, out);
        case 6: return decodeRunAvx2<6>(codes, first, n, table, out);
        case 7: return decodeRunAvx2<7>(codes, first, n, table, out);
        default: return decodeRunAvx2<8>(codes, first, n, table, out);
    }
}

// y[i·rows + r] (+ bias[r]) = the lanes of row r's two sums for each of M vectors.
template <int M>
__attribute__((target("avx2,fma"))) inline void storeSums8(const __m256 (&acc)[M][2], int64_t r, int64_t rows, float* y, const float* bias) {
    for (int i = 0; i < M; ++i) {
        const __m256 v = _mm256_add_ps(acc[i][0], acc[i][1]);
        __m128 h = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        h = _mm_add_ps(h, _mm_movehl_ps(h, h));
        const float sum = _mm_cvtss_f32(_mm_add_ss(h, _mm_movehdup_ps(h)));
        y[i * rows + r] = bias ? bias[r] + sum : sum;
    }
}

// y[i·rows + r] = w[r]·x[i] (+ bias[r]) for rows [r0, r1) and M vectors, each
// weight decoded in registers where it is multiplied: two sums of eight
// lanes for each vector (blocks of eight codes in turn), so that the sums'
// latency does not bound the loop.
template <int Bits, int M>
__attribute__((target("avx2,fma"))) void paletteRowsAvx2(const PackedWeight& w, const float* x, int64_t r0, int64_t r1, int64_t rows,
                                                         float* y, const float* bias) {
    const int64_t cols = w.columns(), across = w.groups.size() >= 2 ? w.groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = w.shape[0] / w.groups[0];
    TableOf tableOf(w);
    for (int64_t r = r0; r < r1; ++r) {
        __m256 acc[M][2];
        for (int i = 0; i < M; ++i) acc[i][0] = acc[i][1] = _mm256_setzero_ps();
        for (int64_t j = 0; j < across; ++j) {
            const float* table = tableOf((r / rowsPerGroup) * across + j);
            const Lookup8<Bits> look(table);
            const float* xs = x + j * run;
            uint64_t at = uint64_t(r * cols + j * run) / 8 * Bits;
            int64_t k = 0;
            for (; k + 16 <= run; k += 16, at += 2 * Bits) {
                const __m256 v0 = look(codes8<Bits>(w.codes, at), table), v1 = look(codes8<Bits>(w.codes, at + Bits), table);
#pragma GCC unroll 4
                for (int i = 0; i < M; ++i) {
                    acc[i][0] = _mm256_fmadd_ps(v0, _mm256_loadu_ps(xs + i * cols + k), acc[i][0]);
                    acc[i][1] = _mm256_fmadd_ps(v1, _mm256_loadu_ps(xs + i * cols + k + 8), acc[i][1]);
                }
            }
            if (k < run) {
                const __m256 v = look(codes8<Bits>(w.codes, at), table);
                for (int i = 0; i < M; ++i) acc[i][0] = _mm256_fmadd_ps(v, _mm256_loadu_ps(xs + i * cols + k), acc[i][0]);
            }
        }
        storeSums8<M>(acc, r, rows, y, bias);
    }
}

constexpr uint64_t askedAhead = 8192;

// Asks for the bytes [at, at + n) of a stream 8 KB ahead, up to `end`: a
// worker's share of a product is a few hundred KB, and the hardware's
// prefetchers, which start only once a stream is under way, leave a core's
// share of the bandwidth unused at each start.
inline void askAhead(const uint8_t* bytes, uint64_t at, uint64_t n, uint64_t end) {
    for (uint64_t b = at + askedAhead; b < std::min(end, at + askedAhead + n); b += 64) _mm_prefetch(reinterpret_cast<const char*>(bytes + b), _MM_HINT_T0);
}

// Asks for the first bytes of a range, which askAhead skips: a worker's
// pieces of a small product are a few dozen KB, and each started on misses
// the prefetchers had not caught up with.
inline void askStart(const uint8_t* bytes, uint64_t at, uint64_t end) {
    for (uint64_t b = at; b < std::min(end, at + askedAhead); b += 64) _mm_prefetch(reinterpret_cast<const char*>(bytes + b), _MM_HINT_T0);
}

// Asks for the tables of the next row group at the last row of a group: the
// tables lie apart from the codes, where no prefetcher follows them, and a
// group's first row would otherwise wait for its table's lines from memory.
inline void askForNextTables(const void* tables, size_t size, size_t perGroup, int64_t r, int64_t rowsPerGroup) {
    if ((r + 1) % rowsPerGroup != 0) return;
    const size_t first = size_t((r + 1) / rowsPerGroup) * perGroup;
    const char* bytes = static_cast<const char*>(tables);
    for (size_t b = first; b < std::min(size, first + perGroup); b += 64) _mm_prefetch(bytes + b, _MM_HINT_T0);
}

bool avx512() {
    static const bool has = avx2() && hasAvx512() && __builtin_cpu_supports("avx512bw");
    return has;
}

// A pshufb control and shifts that spread sixteen codes of `bits` each (their
// 2·bits bytes in every 128-bit lane) one to a 32-bit lane: each code in its
// lane's low bits, with the next code's bits above it, which no lookup reads.
struct Spread16 {
    __m512i control, shift;
};

__attribute__((target("avx512f,avx512bw"))) Spread16 spread16(int bits) {
    alignas(64) uint8_t control[64];
    alignas(64) uint32_t shift[16];
    for (int i = 0; i < 16; ++i) {
        // A code of up to eight bits spans at most two bytes.
        const int bit = i * bits, byte = bit / 8;
        control[4 * i] = uint8_t(byte);
        control[4 * i + 1] = byte + 1 < 2 * bits ? uint8_t(byte + 1) : 0x80;
        control[4 * i + 2] = control[4 * i + 3] = 0x80;
        shift[i] = uint32_t(bit % 8);
    }
    return {_mm512_load_si512(control), _mm512_load_si512(shift)};
}

// Sixteen codes from byte `at` of the stream, spread (a copy where fewer than
// sixteen bytes remain, so that no load passes the stream's end). Here and
// below the masked forms of intrinsics: GCC 12's unmasked ones trip its
// uninitialised-value warnings.
__attribute__((target("avx512f,avx512bw"))) inline __m512i codes16(const CodeStream& codes, uint64_t at, const Spread16& s) {
    __m128i raw;
    if (at + 16 <= codes.size) {
        raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes.bytes + at));
    } else {
        alignas(16) uint8_t last[16] = {};
        std::memcpy(last, codes.bytes + at, size_t(std::min<uint64_t>(16, codes.size - at)));
        raw = _mm_load_si128(reinterpret_cast<const __m128i*>(last));
    }
    return _mm512_maskz_srlv_epi32(0xffff, _mm512_shuffle_epi8(_mm512_maskz_broadcast_i32x4(0xffff, raw), s.control), s.shift);
}

// A table of 2^Bits entries held in registers, looked up sixteen codes at a
// time by permutes; the bits above a code's are ignored (up to four bits the
// table repeats to fill sixteen entries). Eight bits take a gather.
template <int Bits>
struct Lookup16 {
    __m512 t[4];
    __attribute__((target("avx512f,avx512bw"))) explicit Lookup16(const float* table) {
        if constexpr (Bits < 4) {
            alignas(64) float filled[16];
            for (int e = 0; e < 16; ++e) filled[e] = table[e % (1 << Bits)];
            t[0] = _mm512_load_ps(filled);
        } else if constexpr (Bits <= 6) {
            for (int p = 0; p < (1 << Bits) / 16; ++p) t[p] = _mm512_loadu_ps(table + 16 * p);
        }
    }
    __attribute__((target("avx512f,avx512bw"))) __m512 operator()(__m512i id, const float* table) const {
        if constexpr (Bits <= 4) {
            return _mm512_maskz_permutexvar_ps(0xffff, id, t[0]);
        } else if constexpr (Bits == 5) {
            return _mm512_permutex2var_ps(t[0], id, t[1]);
        } else if constexpr (Bits == 6) {
            const __mmask16 high = _mm512_test_epi32_mask(id, _mm512_set1_epi32(32));
            return _mm512_mask_blend_ps(high, _mm512_permutex2var_ps(t[0], id, t[1]), _mm512_permutex2var_ps(t[2], id, t[3]));
        } else {
            return _mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xffff, _mm512_and_si512(id, _mm512_set1_epi32((1 << Bits) - 1)), table, 4);
        }
    }
};

// paletteRowsAvx2 sixteen wide: two sums of sixteen lanes for each vector
// (blocks of sixteen codes in turn), eight codes left at the end of a run
// added to the first.
template <int Bits, int M>
__attribute__((target("avx512f,avx512bw"))) void paletteRowsAvx512(const PackedWeight& w, const float* x, int64_t r0, int64_t r1,
                                                                    int64_t rows, float* y, const float* bias) {
    const int64_t cols = w.columns(), across = w.groups.size() >= 2 ? w.groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = w.shape[0] / w.groups[0];
    const Spread16 spread = spread16(Bits);
    const uint64_t rowBytes = uint64_t(cols) * Bits / 8, end = std::min(w.codes.size, uint64_t(r1) * rowBytes);
    TableOf tableOf(w);
    askStart(w.codes.bytes, uint64_t(r0) * rowBytes, end);
    for (int64_t r = r0; r < r1; ++r) {
        askAhead(w.codes.bytes, uint64_t(r) * rowBytes, rowBytes, end);
        askForNextTables(heldTables(w), heldTableBytes(w), heldGroupBytes(w, across), r, rowsPerGroup);
        __m512 acc[M][2];
        for (int i = 0; i < M; ++i) acc[i][0] = acc[i][1] = _mm512_setzero_ps();
        for (int64_t j = 0; j < across; ++j) {
            const float* table = tableOf((r / rowsPerGroup) * across + j);
            const Lookup16<Bits> look(table);
            const float* xs = x + j * run;
            uint64_t at = uint64_t(r * cols + j * run) / 8 * Bits;
            int64_t k = 0;
            for (; k + 32 <= run; k += 32, at += 4 * Bits) {
                const __m512 v0 = look(codes16(w.codes, at, spread), table);
                const __m512 v1 = look(codes16(w.codes, at + 2 * Bits, spread), table);
#pragma GCC unroll 4
                for (int i = 0; i < M; ++i) {
                    acc[i][0] = _mm512_fmadd_ps(v0, _mm512_loadu_ps(xs + i * cols + k), acc[i][0]);
                    acc[i][1] = _mm512_fmadd_ps(v1, _mm512_loadu_ps(xs + i * cols + k + 16), acc[i][1]);
                }
            }
            if (k + 16 <= run) {
                const __m512 v = look(codes16(w.codes, at, spread), table);
                for (int i = 0; i < M; ++i) acc[i][0] = _mm512_fmadd_ps(v, _mm512_loadu_ps(xs + i * cols + k), acc[i][0]);
                k += 16;
                at += 2 * Bits;
            }
            if (k < run) {
                const __m512 v = look(codes16(w.codes, at, spread), table);
                for (int i = 0; i < M; ++i) {
                    acc[i][0] = _mm512_mask3_fmadd_ps(v, _mm512_maskz_loadu_ps(0xff, xs + i * cols + k), acc[i][0], 0xff);
                }
            }
        }
        for (int i = 0; i < M; ++i) {
            const float sum = sum16(_mm512_add_ps(acc[i][0], acc[i][1]));
            y[i * rows + r] = bias ? bias[r] + sum : sum;
        }
    }
}

bool avx512Vbmi() {
    static const bool has = avx512() && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// paletteRowsAvx512 for tables of fp16 values and codes of five or six bits
// (where the permutes of a 32- or 64-entry fp32 table cost most), 64 codes at
// a time: one load takes their bytes, a byte permute gives each group of four
// codes a 64-bit lane of its own and a multishift each code a 16-bit lane,
// and a word permute looks up 32 of them in the fp16 table itself, held in
// two registers (a 32-entry one twice, so that the bit above a five-bit code,
// which is the next code's, picks the same value). The values come in the
// codes' order and are widened. Four sums of sixteen lanes for each vector,
// one for each sixteen of the 64.
template <int Bits, int M>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void halfPaletteRowsVbmi(const PackedWeight& w, const float* x, int64_t r0, int64_t r1,
                                                                                int64_t rows, float* y, const float* bias) {
    const int64_t cols = w.columns(), across = w.groups.size() >= 2 ? w.groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = w.shape[0] / w.groups[0];
    // Codes 4L to 4L + 3 of a half (L < 8) begin at bit 4·Bits·L of it: lane L
    // takes the bytes from there, and its word j the bits from 4·Bits·L % 8 + j·Bits.
    alignas(64) uint8_t arrange[2][64], shift[64];
    for (int half = 0; half < 2; ++half) {
        for (int lane = 0; lane < 8; ++lane) {
            const int bit = 4 * Bits * (8 * half + lane);
            for (int j = 0; j < 8; ++j) arrange[half][8 * lane + j] = uint8_t(std::min(bit / 8 + j, 63));
        }
    }
    for (int lane = 0; lane < 8; ++lane) {
        for (int j = 0; j < 8; ++j) shift[8 * lane + j] = uint8_t((4 * Bits * lane) % 8 + j / 2 * Bits);
    }
    const __m512i firstHalf = _mm512_load_si512(arrange[0]), secondHalf = _mm512_load_si512(arrange[1]), shifts = _mm512_load_si512(shift);
    const uint64_t rowBytes = uint64_t(cols) * Bits / 8, end = std::min(w.codes.size, uint64_t(r1) * rowBytes);
    const uint8_t* const last = w.codes.bytes + w.codes.size;
    const int64_t tableWords = int64_t(1) << Bits;
    askStart(w.codes.bytes, uint64_t(r0) * rowBytes, end);
    for (int64_t r = r0; r < r1; ++r) {
        askAhead(w.codes.bytes, uint64_t(r) * rowBytes, rowBytes, end);
        askForNextTables(w.halfValues.bytes, w.halfValues.size, heldGroupBytes(w, across), r, rowsPerGroup);
        __m512 acc[M][4];
        for (int i = 0; i < M; ++i) acc[i][0] = acc[i][1] = acc[i][2] = acc[i][3] = _mm512_setzero_ps();
        for (int64_t j = 0; j < across; ++j) {
            const uint16_t* table = w.halfTableOf((r / rowsPerGroup) * across + j);
            const __m512i low = _mm512_loadu_si512(table), high = tableWords == 64 ? _mm512_loadu_si512(table + 32) : low;
            const float* xs = x + j * run;
            const uint8_t* codes = w.codes.bytes + uint64_t(r * cols + j * run) / 8 * Bits;
            for (int64_t k = 0; k < run; k += 64, codes += 8 * Bits) {
                const int64_t n = std::min<int64_t>(64, run - k);
                // A masked load only near the stream's end: whole loads keep the prefetchers on.
                const __m512i raw = codes + 64 <= last ? _mm512_loadu_si512(codes) : _mm512_maskz_loadu_epi8((uint64_t(1) << (n * Bits / 8)) - 1, codes);
                const __m512i ids[2] = {_mm512_maskz_multishift_epi64_epi8(~uint64_t(0), shifts, _mm512_maskz_permutexvar_epi8(~uint64_t(0), firstHalf, raw)),
                                        _mm512_maskz_multishift_epi64_epi8(~uint64_t(0), shifts, _mm512_maskz_permutexvar_epi8(~uint64_t(0), secondHalf, raw))};
                const __m512i a = _mm512_permutex2var_epi16(low, ids[0], high), b = _mm512_permutex2var_epi16(low, ids[1], high);
                const __m512 v[4] = {_mm512_maskz_cvtph_ps(0xffff, _mm512_maskz_extracti64x4_epi64(0xff, a, 0)),
                                     _mm512_maskz_cvtph_ps(0xffff, _mm512_maskz_extracti64x4_epi64(0xff, a, 1)),
                                     _mm512_maskz_cvtph_ps(0xffff, _mm512_maskz_extracti64x4_epi64(0xff, b, 0)),
                                     _mm512_maskz_cvtph_ps(0xffff, _mm512_maskz_extracti64x4_epi64(0xff, b, 1))};
                if (n == 64) {
#pragma GCC unroll 4
                    for (int i = 0; i < M; ++i) {
                        acc[i][0] = _mm512_fmadd_ps(v[0], _mm512_loadu_ps(xs + i * cols + k), acc[i][0]);
                        acc[i][1] = _mm512_fmadd_ps(v[1], _mm512_loadu_ps(xs + i * cols + k + 16), acc[i][1]);
                        acc[i][2] = _mm512_fmadd_ps(v[2], _mm512_loadu_ps(xs + i * cols + k + 32), acc[i][2]);
                        acc[i][3] = _mm512_fmadd_ps(v[3], _mm512_loadu_ps(xs + i * cols + k + 48), acc[i][3]);
                    }
                    continue;
                }
#pragma GCC unroll 4
                for (int g = 0; g < 4; ++g) {
                    const __mmask16 lanes = __mmask16((1u << std::clamp<int64_t>(n - 16 * g, 0, 16)) - 1);
#pragma GCC unroll 4
                    for (int i = 0; i < M; ++i) {
                        acc[i][g] = _mm512_mask3_fmadd_ps(v[g], _mm512_maskz_loadu_ps(lanes, xs + i * cols + k + 16 * g), acc[i][g], lanes);
                    }
                }
            }
        }
        for (int i = 0; i < M; ++i) {
            const float sum = sum16(_mm512_add_ps(_mm512_add_ps(acc[i][0], acc[i][1]), _mm512_add_ps(acc[i][2], acc[i][3])));
            y[i * rows + r] = bias ? bias[r] + sum : sum;
        }
    }
}

// A table's fp16 values as byte planes, the low bytes of sixteen entries to
// each 128-bit part and their high bytes to another, repeated in both lanes:
// a byte shuffle looks up sixteen codes of each lane in one part.
template <int Bits>
struct HalfPlanes16 {
    static constexpr int parts = (1 << Bits) / 16;
    __m256i low[parts], high[parts];
    __attribute__((target("avx2"))) explicit HalfPlanes16(const uint16_t* values) {
        // Each lane's eight values into their low bytes, then their high bytes.
        const __m256i apart = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
        for (int p = 0; p < parts; ++p) {
            const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 16 * p)), apart);
            low[p] = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(2, 0, 2, 0));
            high[p] = _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 3, 1));
        }
    }
    // The bytes for 32 codes of a byte each; a part is picked by the code's
    // bits above the fourth (shifted to each byte's sign for the blend).
    template <int N>
    __attribute__((target("avx2"), always_inline)) static __m256i pick(const __m256i* t, __m256i id) {
        if constexpr (N == 1) {
            return _mm256_shuffle_epi8(t[0], id);
        } else {
            constexpr int bit = N == 2 ? 4 : N == 4 ? 5 : 6;
            return _mm256_blendv_epi8(pick<N / 2>(t, id), pick<N / 2>(t + N / 2, id), _mm256_slli_epi16(id, 7 - bit));
        }
    }
};

// paletteRowsAvx2 for tables of fp16 values and codes of five or six bits,
// where permutes of eight fp32 entries need four or eight a block: 32 codes
// at a time are narrowed to a byte each, byte shuffles of the tables' byte
// planes look up the bytes of their values, which are interleaved and
// widened. Blocks of eight codes left at a run's end go as paletteRowsAvx2
// takes them.
template <int Bits, int M>
__attribute__((target("avx2,fma,f16c"))) void halfPaletteRowsAvx2(const PackedWeight& w, const float* x, int64_t r0, int64_t r1, int64_t rows,
                                                                  float* y, const float* bias) {
    const int64_t cols = w.columns(), across = w.groups.size() >= 2 ? w.groups[1] : 1, run = cols / across;
    const int64_t rowsPerGroup = w.shape[0] / w.groups[0];
    const uint64_t rowBytes = uint64_t(cols) * Bits / 8, end = std::min(w.codes.size, uint64_t(r1) * rowBytes);
    // Packing four blocks of eight leaves dword q of the bytes holding codes
    // 4(2(q % 4) + q / 4) onwards; this puts them back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    HalfPlanes16<Bits> planes(w.halfTableOf(0));
    int64_t planesOf = 0;
    TableOf tableOf(w);
    askStart(w.codes.bytes, uint64_t(r0) * rowBytes, end);
    for (int64_t r = r0; r < r1; ++r) {
        askAhead(w.codes.bytes, uint64_t(r) * rowBytes, rowBytes, end);
        askForNextTables(w.halfValues.bytes, w.halfValues.size, heldGroupBytes(w, across), r, rowsPerGroup);
        __m256 acc[M][2];
        for (int i = 0; i < M; ++i) acc[i][0] = acc[i][1] = _mm256_setzero_ps();
        for (int64_t j = 0; j < across; ++j) {
            const int64_t g = (r / rowsPerGroup) * across + j;
            if (g != planesOf) {
                planes = HalfPlanes16<Bits>(w.halfTableOf(g));
                planesOf = g;
            }
            const float* xs = x + j * run;
            uint64_t at = uint64_t(r * cols + j * run) / 8 * Bits;
            int64_t k = 0;
            for (; k + 32 <= run; k += 32, at += 4 * Bits) {
                const __m256i c01 = _mm256_packus_epi32(codes8<Bits>(w.codes, at), codes8<Bits>(w.codes, at + Bits)),
                              c23 = _mm256_packus_epi32(codes8<Bits>(w.codes, at + 2 * Bits), codes8<Bits>(w.codes, at + 3 * Bits));
                const __m256i id = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(c01, c23), order);
                const __m256i low = HalfPlanes16<Bits>::template pick<HalfPlanes16<Bits>::parts>(planes.low, id),
                              high = HalfPlanes16<Bits>::template pick<HalfPlanes16<Bits>::parts>(planes.high, id);
                // Lane 0 of a holds codes 0-7, of b 8-15; lane 1 of each the 16 after.
                const __m256i a = _mm256_unpacklo_epi8(low, high), b = _mm256_unpackhi_epi8(low, high);
                const __m256 v0 = _mm256_cvtph_ps(_mm256_castsi256_si128(a)), v1 = _mm256_cvtph_ps(_mm256_castsi256_si128(b)),
                             v2 = _mm256_cvtph_ps(_mm256_extracti128_si256(a, 1)), v3 = _mm256_cvtph_ps(_mm256_extracti128_si256(b, 1));
#pragma GCC unroll 4
                for (int i = 0; i < M; ++i) {
                    const float* xi = xs + i * cols + k;
                    acc[i][0] = _mm256_fmadd_ps(v0, _mm256_loadu_ps(xi), acc[i][0]);
                    acc[i][1] = _mm256_fmadd_ps(v1, _mm256_loadu_ps(xi + 8), acc[i][1]);
                    acc[i][0] = _mm256_fmadd_ps(v2, _mm256_loadu_ps(xi + 16), acc[i][0]);
                    acc[i][1] = _mm256_fmadd_ps(v3, _mm256_loadu_ps(xi + 24), acc[i][1]);
                }
            }
            if (k < run) {
                const float* table = tableOf(g);
                const Lookup8<Bits> look(table);
                for (; k < run; k += 8, at += Bits) {
                    const __m256 v = look(codes8<Bits>(w.codes, at), table);
                    for (int i = 0; i < M; ++i) acc[i][0] = _mm256_fmadd_ps(v, _mm256_loadu_ps(xs + i * cols + k), acc[i][0]);
                }
            }
        }
        storeSums8<M>(acc, r, rows, y, bias);
    }
}


// The arguments of a rows kernel, and the kernel instantiated for the
// weight's code width and the count of vectors.
struct RowsCall {
    const PackedWeight& w;
    const float* x;
    int64_t m, r0, r1, rows;
    float* y;
    const float* bias;
};

template <int Bits, int M>
struct Avx2Rows {
    static void run(const RowsCall& c) { paletteRowsAvx2<Bits, M>(c.w, c.x, c.r0, c.r1, c.rows, c.y, c.bias); }
};
template <int Bits, int M>
struct Avx512Rows {
    static void run(const RowsCall& c) { paletteRowsAvx512<Bits, M>(c.w, c.x, c.r0, c.r1, c.rows, c.y, c.bias); }
};
template <int Bits, int M>
struct HalfVbmiRows {
    static void run(const RowsCall& c) { halfPaletteRowsVbmi<Bits, M>(c.w, c.x, c.r0, c.r1, c.rows, c.y, c.bias); }
};

template <int Bits, int M>
struct HalfAvx2Rows {
    static void run(const RowsCall& c) { halfPaletteRowsAvx2<Bits, M>(c.w, c.x, c.r0, c.r1, c.rows, c.y, c.bias); }
};

template <template <int, int> class Kernel, int Bits>
void forCount(const RowsCall& c) {
    switch (c.m) {
        case 1: return Kernel<Bits, 1>::run(c);
        case 2: return Kernel<Bits, 2>::run(c);
        case 3: return Kernel<Bits, 3>::run(c);
        default: return Kernel<Bits, 4>::run(c);
    }
}

template <template <int, int> class Kernel>
void forWidth(const RowsCall& c) {
    switch (c.w.codes.bits) {
        case 1: return forCount<Kernel, 1>(c);
        case 2: return forCount<Kernel, 2>(c);
        case 3: return forCount<Kernel, 3>(c);
        case 4: return forCount<Kernel, 4>(c);
        case 5: return forCount<Kernel, 5>(c);
        case 6: return forCount<Kernel, 6>(c);
        case 7: return forCount<Kernel, 7>(c);
        default: return forCount<Kernel, 8>(c);
    }
}

// False where the weight is not one it takes: a table of fp32 values, or
// codes of other than five or six bits (up to four, one permute of a
// sixteen-entry table costs less; eight take more than 64 entries).
bool halfPaletteRowsVbmi(const RowsCall& c) {
    if (!c.w.halfPlanesFit) return false;
    switch (c.w.codes.bits) {
        case 5: forCount<HalfVbmiRows, 5>(c); return true;
        case 6: forCount<HalfVbmiRows, 6>(c); return true;
        default: return false;
    }
}

// The same for the byte-shuffle kernel of AVX2 hosts (five or six bits: a
// table of up to sixteen entries takes one fp32 permute a block).
bool halfPaletteRowsAvx2(const RowsCall& c) {
    static const bool f16c = hasF16C();
    if (!c.w.halfPlanesFit || !f16c) return false;
    switch (c.w.codes.bits) {
        case 5: forCount<HalfAvx2Rows, 5>(c); return true;
        case 6: forCount<HalfAvx2Rows, 6>(c); return true;
        default: return false;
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
    return size_t(codes.size + mask.size + halfValues.size) + table.size() * sizeof(float) + (scale.size() + offset.size()) * sizeof(float) +
           setBefore.size() * sizeof(uint32_t);
}

void PackedWeight::finish() {
    halfTable = kind == Kind::Palette &&
                (halfValues.bytes || std::all_of(table.begin(), table.end(), [](float v) { return roundToHalf(v) == v; }));
    if (halfTable && !halfValues.bytes) {
        auto bits = std::make_shared<std::vector<uint16_t>>(table.size());
        for (size_t k = 0; k < table.size(); ++k) (*bits)[k] = floatToHalfBits(table[k]);
        halfValues = CodeStream{};
        halfValues.bytes = reinterpret_cast<const uint8_t*>(bits->data());
        halfValues.size = bits->size() * sizeof(uint16_t);
        halfValues.hold = bits;
        halfValues.bits = 16;
        halfValues.isFloat = true;
        halfValues.count = int64_t(bits->size());
        table = {};
    }
    halfPlanesFit = halfTable && (codes.bits == 5 || codes.bits == 6) && entries == int64_t(1) << codes.bits;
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

const float* PackedWeight::tableOf(int64_t g, float* scratch) const {
    const int64_t n = entries * vector;
    if (!halfTable) return table.data() + g * n;
    convertHalfToFloat(halfTableOf(g), scratch, size_t(n));
    return scratch;
}

float PackedWeight::tableValue(int64_t at) const {
    return halfTable ? halfBitsToFloat(reinterpret_cast<const uint16_t*>(halfValues.bytes)[at]) : table[size_t(at)];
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
    TableOf tableOf(*this);
    for (int64_t r = r0; r < r1; ++r) {
        for (int64_t j = 0; j < across; ++j) {
            float* o = out + (r - r0) * cols + j * run;
            if (simd) {
                const int64_t g = (r / rowsPerGroup) * across + j;
                decodeRunAvx2(codes, r * cols + j * run, run, tableOf(g), o);
                continue;
            }
            codes.unpack(r * cols + j * run, run, ids.data());
            const int64_t g = (r / rowsPerGroup) * across + j;
            if (kind == Kind::Palette) {
                lookUp(tableOf(g), entries, ids.data(), run, o);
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
                value = tableValue((group * entries + code) * vector + v);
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

bool hostRuns(PaletteRows kernel) {
    switch (kernel) {
        case PaletteRows::Avx512Vbmi: return avx512Vbmi();
        case PaletteRows::Avx512: return avx512();
        case PaletteRows::Avx2: return avx2();
        default: return true;
    }
}

void packedRows(const PackedWeight& w, const float* x, int64_t m, int64_t r0, int64_t r1, int64_t rows, float* y, const float* bias) {
    static const PaletteRows widest = avx512Vbmi() ? PaletteRows::Avx512Vbmi
                                      : avx512()   ? PaletteRows::Avx512
                                      : avx2()     ? PaletteRows::Avx2
                                                   : PaletteRows::Decoded;
    packedRows(w, x, m, r0, r1, rows, y, bias, widest);
}

void packedRows(const PackedWeight& w, const float* x, int64_t m, int64_t r0, int64_t r1, int64_t rows, float* y, const float* bias,
                PaletteRows kernel) {
    const bool simd = kernel != PaletteRows::Decoded && w.simdRuns() && m >= 1 && m <= 4;
    const RowsCall call{w, x, m, r0, r1, rows, y, bias};
    if (simd && kernel == PaletteRows::Avx512Vbmi && halfPaletteRowsVbmi(call)) return;
    if (simd && (kernel == PaletteRows::Avx512 || kernel == PaletteRows::Avx512Vbmi)) return forWidth<Avx512Rows>(call);
    if (simd && halfPaletteRowsAvx2(call)) return;
    if (simd) return forWidth<Avx2Rows>(call);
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
        // A recycled working block, not a worker's own: the blocks go back when the
        // product ends, and do not stay resident beside every worker for the process's life.
        const Tensor decoded = Tensor::make(ElementType::Float32, {panel, k});
        for (int64_t p = b; p < e; ++p) {
            const int64_t r0 = p * panel, r1 = std::min(rows, r0 + panel);
            w.decodeRows(r0, r1, decoded.f());
            gemm(false, true, m, r1 - r0, k, 1.f, x, k, decoded.f(), k, accumulate ? 1.f : 0.f, c + r0, rows, false);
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

// A palette's tables: fp16 ones as the weight file stores them, mapped, where
// none is NaN (a NaN is no fp16 value a table may be held as); else their
// values widened and rounded as declared.
bool readTables(PackedWeight& w, const Binding& lut, const Shape& shape, const PackedSource& source) {
    if (const std::optional<CodeStream> stored = source.codes(lut); stored && stored->isFloat && stored->bits == 16 && stored->hold) {
        const uint16_t* v = reinterpret_cast<const uint16_t*>(stored->bytes);
        if (stored->count == elementCount(shape) && std::none_of(v, v + stored->count, [](uint16_t h) { return (h & 0x7fff) > 0x7c00; })) {
            w.halfValues = *stored;
            return true;
        }
    }
    const Tensor values = source.tensor(lut);
    if (values.shape != shape) return false;
    w.table = values.toFloats();
    if (w.roundsToHalf) roundToHalfInPlace(w.table.data(), w.table.size());
    return true;
}

// The palette of the newer form: lut [groups of idShape..., entries, vector].
bool readPalette(PackedWeight& w, const Shape& idShape, const Binding& lutArg, const Statement& s, const PackedSource& source) {
    const int64_t r = int64_t(idShape.size());
    const Shape lut = source.shapeOf(lutArg);
    if (r == 0 || int64_t(lut.size()) != r + 2) return false;
    w.entries = lut[size_t(r)];
    w.vector = lut[size_t(r + 1)];
    if (w.entries != (int64_t(1) << w.codes.bits) || w.vector < 1) return false;
    w.codeShape = idShape;
    w.groups.assign(lut.begin(), lut.begin() + r);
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
    return readTables(w, lutArg, lut, source);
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
        if (const Binding* shapeArg = argumentOf(s, "shape")) {
            // Older form: bytes of packed indices, a flat palette, the shape.
            const Shape lut = source.shapeOf(*lutArg);
            if (codes->bits != 8 || codes->isSigned || codes->isFloat || lut.size() != 1) return nullptr;
            int bits = 0;
            while (bits < 9 && (int64_t(1) << bits) < lut[0]) ++bits;
            if (bits < 1 || bits > 8 || (int64_t(1) << bits) != lut[0]) return nullptr;
            w->shape = w->codeShape = source.tensor(*shapeArg).toInts();
            const int64_t n = elementCount(w->shape);
            if (w->shape.empty() || codes->size * 8 < uint64_t(n) * uint64_t(bits)) return nullptr;
            codes->bits = bits;
            codes->count = n;
            w->codes = *codes;
            w->entries = lut[0];
            w->groups.assign(w->shape.size(), 1);
            if (!readTables(*w, *lutArg, lut, source)) return nullptr;
        } else {
            if (!integerCodes(*codes) || codes->isSigned) return nullptr;
            w->codes = *codes;
            if (!readPalette(*w, source.shapeOf(*argumentOf(s, "indices")), *lutArg, s, source)) return nullptr;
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
                if (codes->isSigned || !readPalette(*w, maskShape, *lutArg, *p, source)) return nullptr;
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
    } else {
        return nullptr;
    }
    if (!w->sparse && w->codes.count != elementCount(w->codeShape)) return nullptr;
    w->finish();
    if (w->sparse && w->setRank(elementCount(w->codeShape)) != w->codes.count) return nullptr;
    return w;
}

}  // namespace platform::ml
