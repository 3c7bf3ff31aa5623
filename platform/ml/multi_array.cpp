#include "platform/ml/multi_array.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ml/model_error.hpp"

namespace platform::ml {

size_t elementSize(MultiArrayDataType type) {
    switch (type) {
        case MultiArrayDataType::Float16: return 2;
        case MultiArrayDataType::Float32: return 4;
        case MultiArrayDataType::Float64: return 8;
        case MultiArrayDataType::Int32: return 4;
        case MultiArrayDataType::Int8: return 1;
    }
    return 4;
}

std::string dataTypeName(MultiArrayDataType type) {
    switch (type) {
        case MultiArrayDataType::Float16: return "Float16";
        case MultiArrayDataType::Float32: return "Float32";
        case MultiArrayDataType::Float64: return "Double";
        case MultiArrayDataType::Int32: return "Int32";
        case MultiArrayDataType::Int8: return "Int8";
    }
    return "Unknown";
}

namespace {

// Shapes come from model files. A dimension of zero empties the array, but
// the packed strides of the other dimensions are still their products, so
// those are bounded too (a zero counts as one).
void checkShape(const std::vector<int64_t>& shape) {
    int64_t n = 1;
    for (int64_t d : shape) {
        if (d < 0) throw ModelError("MultiArray: negative dimension in shape");
        if (__builtin_mul_overflow(n, std::max<int64_t>(d, 1), &n) || n > (int64_t(1) << 40)) {
            throw ModelError("MultiArray: shape is too large");
        }
    }
}

int64_t extentOf(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides) {
    int64_t last = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 0) return 0;
        int64_t reach = 0;
        if (__builtin_mul_overflow(shape[i] - 1, strides[i], &reach) || __builtin_add_overflow(last, reach, &last)) {
            throw ModelError("MultiArray: strides reach too far");
        }
    }
    return last + 1;
}

std::atomic<uint64_t> blocksMade{0};

}  // namespace

struct MultiArray::Block {
    Block(void* memory, std::function<void(void*)> release, bool exposed)
        : memory(memory), release(std::move(release)), id(blocksMade.fetch_add(1, std::memory_order_relaxed) + 1),
          exposed(exposed) {}
    ~Block() {
        if (release) release(memory);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void* memory;
    std::function<void(void*)> release;
    const uint64_t id;
    std::atomic<uint64_t> writes{0};
    std::atomic<bool> exposed;
};

namespace {

// An aligned block of at least `bytes`, zero-filled where asked.
template <class Block>
std::shared_ptr<Block> allocateBlock(size_t bytes, void*& data, bool zeroed) {
    size_t rounded = std::max<size_t>(MultiArray::alignment, (bytes + 63) / 64 * 64);
    void* block = std::aligned_alloc(MultiArray::alignment, rounded);
    if (!block) throw ModelError("MultiArray: out of memory");
    if (zeroed) std::memset(block, 0, rounded);
    data = block;
    try {
        return std::make_shared<Block>(block, [](void* p) { std::free(p); }, false);
    } catch (...) {
        std::free(block);
        throw;
    }
}

}  // namespace

void MultiArray::expose() const {
    if (storage_ && !storage_->exposed.load(std::memory_order_relaxed)) storage_->exposed.store(true, std::memory_order_relaxed);
}

void MultiArray::noteWrite() const {
    if (storage_) storage_->writes.fetch_add(1, std::memory_order_relaxed);
}

std::optional<ContentsVersion> MultiArray::contentsVersion() const {
    if (!storage_ || storage_->exposed.load(std::memory_order_relaxed)) return std::nullopt;
    return ContentsVersion{storage_->id, storage_->writes.load(std::memory_order_relaxed)};
}

std::vector<int64_t> MultiArray::packedStrides(const std::vector<int64_t>& shape) {
    checkShape(shape);  // bounds the products below
    std::vector<int64_t> strides(shape.size());
    int64_t s = 1;
    for (size_t i = shape.size(); i-- > 0;) {
        strides[i] = s;
        s *= std::max<int64_t>(shape[i], 1);
    }
    return strides;
}

MultiArray::MultiArray(std::vector<int64_t> shape, MultiArrayDataType dataType)
    : MultiArray(shape, dataType, packedStrides(shape)) {}

MultiArray::MultiArray(std::vector<int64_t> shape, MultiArrayDataType dataType, std::vector<int64_t> strides)
    : shape_(std::move(shape)), strides_(std::move(strides)), dataType_(dataType) {
    checkShape(shape_);
    if (strides_.size() != shape_.size()) throw ModelError("MultiArray: strides and shape differ in length");
    capacity_ = extentOf(shape_, strides_);
    storage_ = allocateBlock<Block>(size_t(capacity_) * elementSize(dataType_), data_, true);
}

MultiArray MultiArray::unfilled(std::vector<int64_t> shape, MultiArrayDataType dataType) {
    checkShape(shape);
    MultiArray a;
    a.strides_ = packedStrides(shape);
    a.shape_ = std::move(shape);
    a.dataType_ = dataType;
    a.capacity_ = extentOf(a.shape_, a.strides_);
    a.storage_ = allocateBlock<Block>(size_t(a.capacity_) * elementSize(dataType), a.data_, false);
    return a;
}

MultiArray::MultiArray(void* data, std::vector<int64_t> shape, MultiArrayDataType dataType,
                       std::vector<int64_t> strides, std::function<void(void*)> deallocator)
    : shape_(std::move(shape)), strides_(std::move(strides)), dataType_(dataType), data_(data) {
    checkShape(shape_);
    if (strides_.empty() && !shape_.empty()) strides_ = packedStrides(shape_);
    if (strides_.size() != shape_.size()) throw ModelError("MultiArray: strides and shape differ in length");
    // The caller can write its memory without the array seeing it.
    storage_ = std::make_shared<Block>(data, std::move(deallocator), true);
}

MultiArray MultiArray::view(const MultiArray& source, int64_t offsetElements, std::vector<int64_t> shape,
                            std::vector<int64_t> strides) {
    if (strides.empty()) strides = packedStrides(shape);
    if (strides.size() != shape.size()) throw ModelError("MultiArray view: strides and shape differ in length");
    checkShape(shape);
    int64_t available = source.capacity_ >= 0 ? source.capacity_ : source.extent();
    if (offsetElements < 0 || offsetElements + extentOf(shape, strides) > available) {
        throw ModelError("MultiArray view: the view reaches past the source array");
    }
    MultiArray v;
    v.shape_ = std::move(shape);
    v.strides_ = std::move(strides);
    v.dataType_ = source.dataType_;
    v.storage_ = source.storage_;
    v.data_ = static_cast<char*>(source.data_) + offsetElements * int64_t(elementSize(source.dataType_));
    v.capacity_ = available - offsetElements;
    return v;
}

int64_t MultiArray::count() const {
    if (!valid()) return 0;
    int64_t n = 1;
    for (int64_t d : shape_) n *= d;
    return n;
}

// As strides_ == packedStrides(shape_), without making the packed strides.
bool MultiArray::isContiguous() const {
    if (strides_.size() != shape_.size()) return false;
    int64_t s = 1;
    for (size_t i = shape_.size(); i-- > 0;) {
        if (strides_[i] != s) return false;
        s *= std::max<int64_t>(shape_[i], 1);
    }
    return true;
}

int64_t MultiArray::extent() const { return extentOf(shape_, strides_); }

void MultiArray::checkType(MultiArrayDataType t) const {
    if (t != dataType_) {
        throw ModelError("MultiArray: element type " + dataTypeName(t) + " requested from a " +
                         dataTypeName(dataType_) + " array");
    }
}

int64_t MultiArray::offsetOf(const std::vector<int64_t>& index) const {
    if (index.size() != shape_.size()) throw ModelError("MultiArray: index rank differs from the array's");
    int64_t off = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        if (index[i] < 0 || index[i] >= shape_[i]) throw ModelError("MultiArray: index out of range");
        off += index[i] * strides_[i];
    }
    return off;
}

int64_t MultiArray::offsetOfFlat(int64_t flatIndex) const {
    int64_t off = 0;
    for (size_t i = shape_.size(); i-- > 0;) {
        int64_t d = shape_[i];
        off += (flatIndex % d) * strides_[i];
        flatIndex /= d;
    }
    return off;
}

namespace {

double readElement(const void* data, MultiArrayDataType type, int64_t off) {
    switch (type) {
        case MultiArrayDataType::Float16: return halfBitsToFloat(static_cast<const uint16_t*>(data)[off]);
        case MultiArrayDataType::Float32: return static_cast<const float*>(data)[off];
        case MultiArrayDataType::Float64: return static_cast<const double*>(data)[off];
        case MultiArrayDataType::Int32: return static_cast<const int32_t*>(data)[off];
        case MultiArrayDataType::Int8: return static_cast<const int8_t*>(data)[off];
    }
    return 0;
}

void writeElement(void* data, MultiArrayDataType type, int64_t off, double v) {
    switch (type) {
        case MultiArrayDataType::Float16: static_cast<uint16_t*>(data)[off] = floatToHalfBits(float(v)); break;
        case MultiArrayDataType::Float32: static_cast<float*>(data)[off] = float(v); break;
        case MultiArrayDataType::Float64: static_cast<double*>(data)[off] = v; break;
        case MultiArrayDataType::Int32: static_cast<int32_t*>(data)[off] = int32_t(v); break;
        case MultiArrayDataType::Int8: static_cast<int8_t*>(data)[off] = int8_t(v); break;
    }
}

}  // namespace

double MultiArray::value(int64_t flatIndex) const {
    if (flatIndex < 0 || flatIndex >= count()) throw ModelError("MultiArray: index out of range");
    return readElement(data_, dataType_, offsetOfFlat(flatIndex));
}

void MultiArray::setValue(int64_t flatIndex, double v) const {
    if (flatIndex < 0 || flatIndex >= count()) throw ModelError("MultiArray: index out of range");
    writeElement(data_, dataType_, offsetOfFlat(flatIndex), v);
    noteWrite();
}

double MultiArray::valueAt(const std::vector<int64_t>& index) const {
    return readElement(data_, dataType_, offsetOf(index));
}

void MultiArray::setValueAt(const std::vector<int64_t>& index, double v) const {
    writeElement(data_, dataType_, offsetOf(index), v);
    noteWrite();
}

std::vector<float> MultiArray::toFloats() const {
    std::vector<float> out(static_cast<size_t>(count()));
    if (out.empty()) return out;  // an empty array may hold no storage at all
    if (isContiguous() && dataType_ == MultiArrayDataType::Float16) {
        convertHalfToFloat(static_cast<const uint16_t*>(data_), out.data(), out.size());
    } else if (isContiguous() && dataType_ == MultiArrayDataType::Float32) {
        std::memcpy(out.data(), data_, out.size() * 4);
    } else {
        for (size_t i = 0; i < out.size(); ++i) out[i] = float(readElement(data_, dataType_, offsetOfFlat(int64_t(i))));
    }
    return out;
}

void MultiArray::assign(const std::vector<float>& values) const {
    if (int64_t(values.size()) != count()) throw ModelError("MultiArray: assigned values do not match the element count");
    for (size_t i = 0; i < values.size(); ++i) writeElement(data_, dataType_, offsetOfFlat(int64_t(i)), values[i]);
    noteWrite();
}

void MultiArray::fill(double v) const {
    int64_t n = count();
    for (int64_t i = 0; i < n; ++i) writeElement(data_, dataType_, offsetOfFlat(i), v);
    noteWrite();
}

MultiArray MultiArray::clone() const {
    MultiArray out(shape_, dataType_);
    out.copyFrom(*this);
    return out;
}

void MultiArray::copyFrom(const MultiArray& source) const {
    if (source.shape_ != shape_) throw ModelError("MultiArray: copy between arrays of different shapes");
    struct Written {
        const MultiArray& array;
        ~Written() { array.noteWrite(); }
    } written{*this};
    int64_t n = count();
    if (n == 0) return;  // an empty array may hold no storage at all
    if (source.dataType_ == dataType_ && source.strides_ == strides_) {
        std::memcpy(data_, source.data_, size_t(extent()) * elementSize(dataType_));
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        writeElement(data_, dataType_, offsetOfFlat(i), readElement(source.data_, source.dataType_, source.offsetOfFlat(i)));
    }
}

}  // namespace platform::ml
