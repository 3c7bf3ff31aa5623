#pragma once
// What an op kernel sees: its named arguments (tensors, constants or lists),
// what the plan's passes found out about its step (StepHints), the declared
// result types, and where to put its results.
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ml/model_error.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/step.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

class OpContext {
public:
    OpContext(const Step& step, std::vector<Tensor>& slots, int opset) : opset(opset), step_(step), slots_(slots) {}

    bool has(std::string_view name) const { return find(name) != nullptr; }
    const Tensor& in(std::string_view name) const;  // numeric only
    const Tensor& anyValue(std::string_view name) const;  // text too
    const Tensor* optional(std::string_view name) const;
    std::vector<Tensor> list(std::string_view name) const;

    int64_t intArg(std::string_view name, int64_t fallback) const;
    double floatArg(std::string_view name, double fallback) const;
    bool boolArg(std::string_view name, bool fallback) const;
    std::string stringArg(std::string_view name, const std::string& fallback) const;
    std::vector<int64_t> intsArg(std::string_view name) const;  // empty when absent
    // A numeric value the step's hints hand over (`name` for errors).
    const Tensor& in(const Argument& hinted, std::string_view name) const;
    const StepHints& hints() const { return step_.hints; }

    size_t resultCount() const { return step_.results.size(); }
    const NamedValue& result(size_t i = 0) const { return step_.results.at(i); }
    ElementType outType(size_t i = 0) const { return step_.results.at(i).type.element; }
    const std::string& op() const { return step_.op; }

    const int opset;
    std::vector<Tensor> outputs;
    bool outputsAreViews = false;  // results share memory with an input
    bool outputsRounded = false;   // fp32-held results declared fp16 hold fp16 values already

private:
    const Argument* find(std::string_view name) const;
    const Tensor& resolve(const Argument& a) const;

    const Step& step_;
    std::vector<Tensor>& slots_;
};

// nullptr when the op is not implemented.
Kernel findKernel(std::string_view op);
// Ops that run at load when every argument is a constant (all but state ops).
bool isStateOp(std::string_view op);
// Whether the op's kernel reads fp16 constants of this parameter as stored
// (Tensor::half); every other kernel sees them widened to fp32.
bool takesHalfWeights(std::string_view op, std::string_view parameter);
// Whether the op's kernel reads compressed weights of this parameter as
// stored (Tensor::packed); every other kernel sees them decompressed. A
// gather decodes the rows it takes (a vocabulary's embeddings).
bool takesPackedWeights(std::string_view op, std::string_view parameter);

// Helpers shared by the kernels.
int64_t normalizeAxis(int64_t axis, int64_t rank);  // throws when out of range
Shape broadcastShapes(const Shape& a, const Shape& b);
// Element strides of `shape` right-aligned to `target`, 0 along the axes it
// broadcasts; false when the shape does not broadcast to the target.
bool broadcastStrides(const Shape& shape, const Shape& target, std::vector<int64_t>& strides);
// The element offset of entry i of `batch` (row-major) under per-axis strides.
inline int64_t batchOffset(int64_t i, const Shape& batch, const std::vector<int64_t>& strides) {
    int64_t off = 0;
    for (size_t d = batch.size(); d-- > 0;) {
        off += (i % batch[d]) * strides[d];
        i /= batch[d];
    }
    return off;
}
// The element strides of a packed row-major tensor of `shape`.
inline std::vector<int64_t> packedStrides(const Shape& shape) {
    std::vector<int64_t> strides(shape.size());
    int64_t v = 1;
    for (size_t k = shape.size(); k-- > 0;) {
        strides[k] = v;
        v *= shape[k];
    }
    return strides;
}
// The product of the dimensions [from, to) of `shape`; 1 for none.
inline int64_t axesProduct(const Shape& shape, int64_t from, int64_t to) {
    int64_t n = 1;
    for (int64_t d = from; d < to; ++d) n *= shape[size_t(d)];
    return n;
}
// Steps a row-major index over the first `axes` axes of `shape` on to the
// next position (the last of those axes fastest), to all zeros after the last.
inline void nextIndex(std::vector<int64_t>& index, const Shape& shape, size_t axes) {
    for (size_t d = axes; d-- > 0;) {
        if (++index[d] < shape[d]) return;
        index[d] = 0;
    }
}
inline void nextIndex(std::vector<int64_t>& index, const Shape& shape) { nextIndex(index, shape, index.size()); }
// The row-major index of element `flat` of `shape`.
inline void indexOfElement(int64_t flat, const Shape& shape, std::vector<int64_t>& index) {
    for (size_t d = shape.size(); d-- > 0;) {
        index[d] = flat % shape[d];
        flat /= shape[d];
    }
}
// A loop body as the worker threads receive it. A small body that copies as
// plain bytes (a lambda capturing a few references) travels by value, so a
// worker need not first fetch the caller's freshly written stack; a larger
// one travels as a pointer to it.
class LoopBody {
public:
    static constexpr size_t words = 3;
    using Call = void (*)(const uint64_t* stored, int64_t begin, int64_t end);

    LoopBody() = default;
    template <class F>
    explicit LoopBody(const F& f) {
        if constexpr (std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof stored && alignof(F) <= alignof(uint64_t)) {
            std::memcpy(stored, &f, sizeof f);
            call = [](const uint64_t* s, int64_t b, int64_t e) {
                // A byte copy is a copy for this type.
                alignas(F) unsigned char copy[sizeof(F)];
                std::memcpy(copy, s, sizeof(F));
                (*std::launder(reinterpret_cast<const F*>(copy)))(b, e);
            };
        } else {
            const F* object = &f;
            std::memcpy(stored, &object, sizeof object);
            call = [](const uint64_t* s, int64_t b, int64_t e) {
                const F* object;
                std::memcpy(&object, s, sizeof object);
                (*object)(b, e);
            };
        }
    }
    void operator()(int64_t begin, int64_t end) const { call(stored, begin, end); }

    Call call = nullptr;
    uint64_t stored[words] = {};
};

// Runs body(begin, end) over [0, n) split across the worker threads when n is
// large enough to pay for it; chunk c is [c * per, min(n, (c + 1) * per)).
// The chunks depend on n, grain and the number of workers alone: a loop that
// finds the pool taken runs the same chunks on its caller.
void parallelFor(int64_t n, int64_t grain, const LoopBody& body);
template <class F>
void parallelFor(int64_t n, int64_t grain, const F& fn) {
    parallelFor(n, grain, LoopBody(fn));
}
// Runs body over [0, n) in chunks of `piece` indices (the last shorter), as
// many as that makes, whatever the pool's size: chunk c is the caller's or a
// worker's own in turn, and one not started when its owner is held up (a
// busy CPU) is taken by a thread whose own are done, so the loop's end waits
// for one small chunk at most rather than a worker's whole share.
void parallelForPieces(int64_t n, int64_t piece, const LoopBody& body);
template <class F>
void parallelForPieces(int64_t n, int64_t piece, const F& fn) {
    parallelForPieces(n, piece, LoopBody(fn));
}
// parallelForPieces, each thread's own chunks given consecutive pieces (its
// first chunk the first of its run): a thread reads on where it left off
// rather than a piece every few threads further. Which thread takes which
// chunk is as parallelForPieces has it.
void parallelForPieceRuns(int64_t n, int64_t piece, const LoopBody& body);
template <class F>
void parallelForPieceRuns(int64_t n, int64_t piece, const F& fn) {
    parallelForPieceRuns(n, piece, LoopBody(fn));
}
// Threads a parallel loop can use, the caller's included.
int64_t parallelWorkers();
// While one lives, parallel loops cut their work as a pool of `workers`
// threads would, and parallelWorkers() says so, whatever the pool's size:
// for tests that a result does not depend on the machine's core count.
class PoolWidthForTesting {
public:
    explicit PoolWidthForTesting(int64_t workers);
    ~PoolWidthForTesting();
    PoolWidthForTesting(const PoolWidthForTesting&) = delete;
    PoolWidthForTesting& operator=(const PoolWidthForTesting&) = delete;

private:
    int64_t previous_;
};
// fp16 to fp32 and back by every worker, for values of a window's size (one
// core alone converts slower than memory moves).
void halfToFloatInParallel(const uint16_t* in, float* out, int64_t n);
void floatToHalfInParallel(const float* in, uint16_t* out, int64_t n);
// Copies a strided view of src (element strides, may be negative, starting
// at offset) into packed dst of the given shape; T is float or int32_t.
template <class T>
void gatherStrided(const T* src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides, T* dst);
// Rows [row0, row1) of that copy (a row: the innermost dimension), written
// from dst on, on the calling thread.
template <class T>
void gatherStridedRows(const T* src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides, T* dst, int64_t row0,
                       int64_t row1);

using KernelTable = std::vector<std::pair<std::string_view, Kernel>>;
// Row-major C = alpha·op(A)·op(B) + beta·C. OpenBLAS runs single-threaded
// (its spinning threads would fight the worker pool); with parallel set,
// C is split across the pool instead: into its rows (or columns), or into
// tiles of both where it is large in both.
void gemm(bool transA, bool transB, int64_t m, int64_t n, int64_t k, float alpha, const float* a, int64_t lda,
          const float* b, int64_t ldb, float beta, float* c, int64_t ldc, bool parallel = true);
// How gemm splits C: by pieces of `piece` rows (byRows) or columns, from the
// shapes alone; piece 0 where it runs whole.
struct GemmPieces {
    bool byRows = false;
    int64_t piece = 0;
};
GemmPieces gemmPieces(int64_t m, int64_t n, int64_t k, bool parallel);
Tensor matmulTensors(const Tensor& a, const Tensor& b, bool transposeA, bool transposeB, ElementType outType);
// Runs a step's linear parts, each giving what it would alone, the fp16
// matrix-vector products in one parallel loop; their results in order.
// `part` tells which part a thrown error belongs to.
// `rounded` tells whether every result declared fp16 holds fp16 values already.
std::vector<Tensor> runLinearGroup(const std::vector<Step>& parts, std::vector<Tensor>& slots, int opset, size_t& part,
                                   bool& rounded);
// add(mul(a, b), mul(c, d)) as one fused op gives it (a cache blended with a
// step's new row by two masks): the operands, each read through its strides
// along the result's dimensions (0 where it is broadcast), the roundings, and
// whether the result goes by 16 x 16 tiles (an operand read across its rows,
// through a transpose).
struct ProductSum {
    Tensor operands[4];
    std::vector<int64_t> strides[4];
    Shape shape;
    bool roundFirst = false, roundSecond = false, roundSum = false, halfOut = false, tiled = false;
};
// From the operands a, b, c and d of add(mul(a, b), mul(c, d)) and how the
// plan has it read them; the result declared `outType`, in fp16 storage when
// halfOut is wanted and the type is fp16.
ProductSum productSumOf(const Tensor (&operands)[4], const ProductSumHints& how, ElementType outType, bool halfOutWanted);
// The kernel of a step that runs add(mul(a, b), mul(c, d)) in one pass
// (StepHints::productSum), its operands the arguments "a" ... "d".
void sumOfProducts(OpContext& c);
// Results [row0, row1) x [column0, column1) of plane `plane` (the dimensions
// before the last two), written from `out` on, `outRow` elements a row, on the
// calling thread; tiled sums only.
void productSumRegion(const ProductSum& s, int64_t plane, int64_t row0, int64_t row1, int64_t column0, int64_t column1, void* out,
                      int64_t outRow);
// Asks for the memory that columns [column0, column1) of rows [row0, row1) read across.
void askForProductSumRows(const ProductSum& s, int64_t plane, int64_t column0, int64_t column1, int64_t row0, int64_t row1);
// The exact (erf) GELU of n values; in and out may be the same.
void geluExactRange(const float* in, float* out, int64_t n);
// y[r] (+)= W[r, :]·x for r in [0, rows): W row-major [rows, k]. Threads
// split the rows; used where a full matrix product would spend more on
// threading than on arithmetic (one token, one stream).
void matrixVector(const float* w, const float* x, int64_t rows, int64_t k, float* y, bool accumulate);
Tensor addBroadcast(const Tensor& a, const Tensor& b);  // fp32 result
void softmaxRows(const float* in, float* out, int64_t outer, int64_t n, int64_t inner);
// out[k] = e^(in[k] − m) for k in [0, n) (in may equal out); returns their sum.
float expShiftedSum(const float* in, float* out, int64_t n, float m);
// The same on the calling thread only, for rows [begin, end) of contiguous data.
void softmaxRowsSerial(const float* in, float* out, int64_t begin, int64_t end, int64_t n);
// The op's "axes" argument normalised for `rank`, sorted and without repeats;
// every axis when the op gives none.
std::vector<int64_t> sortedAxes(const OpContext& c, int64_t rank);
// Moves the listed axes to the end (in order), copying.
Tensor moveAxesLast(const Tensor& x, const std::vector<int64_t>& axes);
Tensor transposeTensor(const Tensor& x, const std::vector<int64_t>& perm);
// The values in fp16 storage (half set): the tensor itself when it is, else
// narrowed (values declared fp16 are fp16 values already).
Tensor halfStored(const Tensor& v);
// Joins values along an axis into fp16 storage.
Tensor concatHalf(std::vector<Tensor> vs, int64_t axis, bool interleave);

void addElementwiseKernels(KernelTable& table);
void addLinearKernels(KernelTable& table);
void addNormKernels(KernelTable& table);
void addReduceKernels(KernelTable& table);
void addShapeKernels(KernelTable& table);
void addIndexKernels(KernelTable& table);
void addConstKernels(KernelTable& table);
void addRecurrentKernels(KernelTable& table);
void addPoolKernels(KernelTable& table);

}  // namespace platform::ml
