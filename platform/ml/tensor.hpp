#pragma once
// The interpreter's working value: a packed row-major tensor. Floating types
// are held as fp32 (fp16 values rounded to fp16 precision), integer and bool
// types as int32, strings as text; fp16 weights may stay fp16 (`half`).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ml/program.hpp"

namespace platform::ml {

using Shape = std::vector<int64_t>;
struct PackedWeight;

int64_t elementCount(const Shape& shape);
std::string shapeText(const Shape& shape);

struct Tensor {
    ElementType type = ElementType::Float32;
    Shape shape;
    std::shared_ptr<void> hold;  // owns (or keeps alive) the memory at ptr
    void* ptr = nullptr;
    std::shared_ptr<const std::vector<std::string>> strings;
    // fp16 constants (weights) keep their stored half bit patterns: ptr holds
    // uint16 values and only kernels that ask for them see such a tensor.
    bool half = false;
    // A compressed weight kept as stored (ptr null): only the products that
    // ask for such weights see one.
    std::shared_ptr<const PackedWeight> packed;

    static Tensor make(ElementType type, Shape shape);  // uninitialised
    static Tensor makeHalf(Shape shape);                 // uninitialised, fp16 storage (half set)
    // The same for values kept past the prediction that makes them: in a block of
    // their own size, never a larger idle one whose spare they would hold as long.
    static Tensor makeHalfToKeep(Shape shape);
    static Tensor zeros(ElementType type, Shape shape);
    static Tensor scalarFloat(float v, ElementType type = ElementType::Float32);
    static Tensor scalarInt(int32_t v, ElementType type = ElementType::Int32);
    static Tensor fromInts(const std::vector<int64_t>& values, ElementType type = ElementType::Int32);
    static Tensor text(std::vector<std::string> values, Shape shape);

    bool isFloat() const { return isFloatType(type); }
    bool isString() const { return type == ElementType::String; }
    int64_t count() const { return elementCount(shape); }
    int64_t rank() const { return int64_t(shape.size()); }
    float* f() const { return static_cast<float*>(ptr); }
    int32_t* i() const { return static_cast<int32_t*>(ptr); }
    const uint16_t* h() const { return static_cast<const uint16_t*>(ptr); }

    // The same values in fp32 storage (itself unless half).
    Tensor widened() const;

    // Same data under another shape (no copy).
    Tensor reshaped(Shape newShape) const;
    // Element as a number whatever the storage.
    double at(int64_t flat) const;
    std::vector<int64_t> toInts() const;
    std::vector<float> toFloats() const;
    // Converts storage to the given element type (a copy unless it already is).
    Tensor convertedTo(ElementType target) const;
};

// A number stored as int32 as a cast stores it: truncated toward zero, and
// wrapped as a two's complement store when out of range (NaN gives 0).
int32_t wrappedInt32(double v);

// The tensor itself when it holds a floating type, else its values as fp32.
Tensor asFloat(const Tensor& t);

// The most bytes one tensor made on this thread may take while the object
// lives. A model file can declare any shape, so a plan's constants are folded
// and its predictions run under a limit derived from what the model brings
// (its weights, its inputs and states): a tensor past it is refused with
// ModelError before it is allocated. Limits nest; the smallest open one holds.
class TensorByteLimit {
public:
    explicit TensorByteLimit(size_t bytes);
    ~TensorByteLimit();
    TensorByteLimit(const TensorByteLimit&) = delete;
    TensorByteLimit& operator=(const TensorByteLimit&) = delete;

    // The limit for a model whose weights, inputs and states take `bytes`:
    // room for its largest layer's values with a floor for small models.
    static size_t forModel(size_t bytes);
    // The limit open on this thread; SIZE_MAX when none is.
    static size_t current();

private:
    size_t previous_;
};

// Throws ModelError when `count` elements of `elementBytes` each, a tensor of
// `shape`, would pass the open limit: for kernels that size working buffers
// other than tensors from a model's numbers.
void checkTensorBytes(const Shape& shape, int64_t count, size_t elementBytes);

// Large tensors' buffers are recycled; a prediction tells whose (a plan's)
// predictions run from now on, and the many buffers another's left go.
void serveRecycledBuffers(const void* owner);

// While one lives, the large buffers freed on this thread served steps whose
// values the prediction keeps (the plan's later predictions take those values
// and skip the steps): they go back to the system at once rather than lying
// idle until the prediction after next.
class KeptWorkBuffers {
public:
    explicit KeptWorkBuffers(bool kept);
    ~KeptWorkBuffers();
    KeptWorkBuffers(const KeptWorkBuffers&) = delete;
    KeptWorkBuffers& operator=(const KeptWorkBuffers&) = delete;

private:
    bool previous_;
};

// The recycled buffers' bytes now: mapped in all, and of those lying idle in
// the cache (`idleOfOthers` left by predictions of another plan than the
// one whose predictions run). For measuring where memory goes.
struct RecycledBufferBytes {
    size_t mapped = 0, idle = 0, idleOfOthers = 0;
};
RecycledBufferBytes recycledBufferBytes();

}  // namespace platform::ml
