#pragma once
// A weight kept as its weight file stores it: palette indices of 1 to 8 bits
// with their tables, or 4- and 8-bit values with blockwise scales and
// offsets, either of them over every position or over the set positions of a
// sparsity mask. Products read it a row at a time, decoding the row where
// they use it, so the plan holds the compressed bytes (mapped from the file)
// rather than their dense expansion. Every decoded value equals what folding
// the op that made the weight gives at that position.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/program.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

// Codes of `bits` each, packed least significant bit first (the weight
// files' order); 16- and 32-bit streams are fp16 or fp32 values.
struct CodeStream {
    std::shared_ptr<const void> hold;  // keeps bytes alive (a mapped file, or own storage)
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;  // bytes
    int bits = 8;
    bool isSigned = false;  // int4 and int8 codes
    bool isFloat = false;   // fp16 (16 bits) or fp32 (32 bits) values
    int64_t count = 0;

    // Codes [first, first + n) as integers (not for float streams; up to 16 bits).
    void unpack(int64_t first, int64_t n, int32_t* out) const;
    // Values [first, first + n) of a float stream.
    void values(int64_t first, int64_t n, float* out) const;
    // Bit `at` of a 1-bit stream.
    bool bit(int64_t at) const { return (bytes[at >> 3] >> (at & 7)) & 1; }
};

// Packs integer values into a stream of `bits` each (the inline literals of small models).
CodeStream packCodes(const std::vector<int64_t>& values, int bits, bool isSigned);

struct PackedWeight {
    enum class Kind { Palette, ShiftScale, Values };
    Kind kind = Kind::Palette;
    Shape shape;               // dense
    bool roundsToHalf = false;  // the values as declared fp16
    CodeStream codes;
    // Palette: the codes lie in codeShape (the dense shape with the vector
    // axis divided by `vector`); table [groups of codeShape..., entries, vector].
    Shape codeShape;
    int64_t vectorAxis = -1, vector = 1, entries = 0;
    std::vector<int64_t> groups;  // per dimension of codeShape
    // The tables, rounded as declared, in one form: where every entry is an
    // fp16 value, their fp16 bits (halfValues: as the weight file stores
    // them, mapped, where it does), else fp32 (table). A builder may set
    // table alone: finish() moves an fp16-valued one to halfValues.
    std::vector<float> table;
    CodeStream halfValues;
    bool halfTable = false;  // every entry an fp16 value
    // Five- and six-bit codes with a full fp16 table: matrix-vector products
    // look its values up in registers, as fp16 words or by their bytes.
    bool halfPlanesFit = false;
    // ShiftScale: scale and offset of shape `groups` tiling the dense shape.
    std::vector<float> scale, offset;  // offset empty: none (both held exactly in fp32)
    // Sparse: one mask bit per position of codeShape (ShiftScale, Values:
    // of the dense shape); codes then hold the set positions' codes in order.
    bool sparse = false;
    CodeStream mask;
    std::vector<uint32_t> setBefore;  // set bits before each 512-bit block

    int64_t rows() const { return shape.empty() ? 1 : shape[0]; }
    int64_t columns() const;
    // Dense rows [r0, r1) into out, row after row, as fp32.
    void decodeRows(int64_t r0, int64_t r1, float* out) const;
    // Bytes of the compressed form (codes, mask and tables).
    size_t storedBytes() const;

    // Completes a weight whose fields are set: the mask's block counts, halfTable.
    void finish();
    // Set mask bits before a position.
    int64_t setRank(int64_t position) const;
    // Palette runs of whole groups of eight codes, decoded eight at a time.
    bool simdRuns() const;
    // The fp32 entries of table g (entries x vector of them): where the
    // tables are fp16, widened into `scratch`.
    const float* tableOf(int64_t g, float* scratch) const;
    // Entry `at` of the tables, counted across them.
    float tableValue(int64_t at) const;
    // The fp16 bits of table g, where halfTable.
    const uint16_t* halfTableOf(int64_t g) const { return reinterpret_cast<const uint16_t*>(halfValues.bytes) + g * entries * vector; }

private:
    void decodeRowGeneric(int64_t r, float* out) const;
    bool runsAlongRows() const;
};

// The dense values of a packed weight as an fp32 tensor (by every worker).
Tensor expandPacked(const PackedWeight& w, ElementType type);
// y[j·rows + r] = w[r]·x[j] for r in [r0, r1) and m input vectors of w's
// columns, each row decoded where it is used (on the calling thread).
void packedRows(const PackedWeight& w, const float* x, int64_t m, int64_t r0, int64_t r1, int64_t rows, float* y, const float* bias);
// The kernels packedRows has for palettes whose codes run along the rows (it
// takes the widest the host runs; tests and benches ask for each): the codes
// decoded in registers where they are multiplied (by permutes of the fp16
// table itself where it holds fp16 values and the codes have five or six
// bits, else 16 or 8 wide), or each row decoded and then summed. Other weights always take the last.
enum class PaletteRows { Avx512Vbmi, Avx512, Avx2, Decoded };
bool hostRuns(PaletteRows kernel);
void packedRows(const PackedWeight& w, const float* x, int64_t m, int64_t r0, int64_t r1, int64_t rows, float* y, const float* bias,
                PaletteRows kernel);
// C[m, rows] (+)= X[m, k] · Wᵀ for a packed w [rows, k]: the rows decoded a
// panel at a time into the panels of the product; the panels depend on the
// shapes alone.
void packedProduct(const PackedWeight& w, const float* x, int64_t m, float* c, bool accumulate);

// What a plan resolves a weight-decompression statement's arguments to.
class PackedSource {
public:
    virtual ~PackedSource() = default;
    // The codes a binding holds (a weight file's bytes as stored), or nullopt
    // where it holds no numbers.
    virtual std::optional<CodeStream> codes(const Binding& b) const = 0;
    virtual Shape shapeOf(const Binding& b) const = 0;
    // A small parameter's value (a palette, scales, a shape).
    virtual Tensor tensor(const Binding& b) const = 0;
    // The decompression statement that defines a variable, or null.
    virtual const Statement* producer(const std::string& variable) const = 0;
};

// The weight a constexpr_lut_to_dense, constexpr_blockwise_shift_scale or
// constexpr_sparse_to_dense statement makes, kept packed; null for a form
// that is not (fp16 data, a palette smaller than its indices allow, or
// anything malformed, which the dense fold reports).
std::shared_ptr<const PackedWeight> packWeight(const Statement& s, const PackedSource& source);

}  // namespace platform::ml
