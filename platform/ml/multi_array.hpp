#pragma once
// A multi-dimensional array of numbers handed to and returned by models.
//
// MultiArray is a handle: copies share the same memory (like a reference), so
// feature providers and caches hold arrays without copying them. clone() makes
// an independent copy. Strides are in elements and may describe padded rows;
// memory may belong to the array, to the caller (with an optional deallocator)
// or to another array (views).
//
// Every block of memory keeps a version of its contents for callers that
// want to know cheaply whether an array changed (a model reusing what an
// unchanged input gave): the array's own writes move it on. Once a writable
// pointer has been handed out (dataPointer(), data<T>()), or the memory is
// the caller's, writes can happen unseen and the array reports no version.
// Handles may be used from several threads as long as no thread writes
// elements another reads at the same time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/float16.hpp"

namespace platform::ml {

enum class MultiArrayDataType { Float16, Float32, Float64, Int32, Int8 };

size_t elementSize(MultiArrayDataType type);
std::string dataTypeName(MultiArrayDataType type);  // "Float16", "Float32", "Double", "Int32", "Int8"

template <class T> struct DataTypeOf;
template <> struct DataTypeOf<Float16> { static constexpr MultiArrayDataType value = MultiArrayDataType::Float16; };
template <> struct DataTypeOf<uint16_t> { static constexpr MultiArrayDataType value = MultiArrayDataType::Float16; };
template <> struct DataTypeOf<float> { static constexpr MultiArrayDataType value = MultiArrayDataType::Float32; };
template <> struct DataTypeOf<double> { static constexpr MultiArrayDataType value = MultiArrayDataType::Float64; };
template <> struct DataTypeOf<int32_t> { static constexpr MultiArrayDataType value = MultiArrayDataType::Int32; };
template <> struct DataTypeOf<int8_t> { static constexpr MultiArrayDataType value = MultiArrayDataType::Int8; };

// Which contents a block held: `block` is unique in the process, `writes`
// counts the writes made through the array's own methods.
struct ContentsVersion {
    uint64_t block = 0;
    uint64_t writes = 0;
    bool operator==(const ContentsVersion&) const = default;
};

class MultiArray {
public:
    static constexpr size_t alignment = 64;  // bytes; every owned block starts here

    // An empty array (no shape, no data); valid() is false.
    MultiArray() = default;
    // A new zero-filled array with packed row-major strides.
    MultiArray(std::vector<int64_t> shape, MultiArrayDataType dataType);
    // A new zero-filled array with the given strides (e.g. padded rows); the
    // block is large enough for the farthest element.
    MultiArray(std::vector<int64_t> shape, MultiArrayDataType dataType, std::vector<int64_t> strides);
    // A new packed array whose elements hold no particular values until
    // written: for a result about to be written whole.
    static MultiArray unfilled(std::vector<int64_t> shape, MultiArrayDataType dataType);
    // An array over memory owned by the caller. The deallocator, if any, runs
    // when the last handle goes away; without one the caller keeps the memory
    // alive for as long as the array is used.
    MultiArray(void* data, std::vector<int64_t> shape, MultiArrayDataType dataType,
               std::vector<int64_t> strides, std::function<void(void*)> deallocator = {});

    // A view into another array's memory, starting offsetElements elements
    // after its data pointer. The view keeps the source's memory alive.
    // Throws ModelError when the view reaches past the source's extent.
    static MultiArray view(const MultiArray& source, int64_t offsetElements, std::vector<int64_t> shape,
                           std::vector<int64_t> strides = {});

    // Throws ModelError for a negative dimension or a shape too large to count.
    static std::vector<int64_t> packedStrides(const std::vector<int64_t>& shape);

    bool valid() const { return static_cast<bool>(storage_); }
    const std::vector<int64_t>& shape() const { return shape_; }
    const std::vector<int64_t>& strides() const { return strides_; }
    MultiArrayDataType dataType() const { return dataType_; }
    int64_t count() const;  // number of logical elements
    bool isContiguous() const;
    // Elements from the data pointer to one past the farthest element.
    int64_t extent() const;

    // A writable pointer: from now on the array reports no contents version.
    void* dataPointer() const {
        expose();
        return data_;
    }
    // Typed writable pointer, as dataPointer(); throws ModelError when T is
    // not this array's type.
    template <class T> T* data() const {
        checkType(DataTypeOf<T>::value);
        expose();
        return static_cast<T*>(data_);
    }
    // For reading only: these leave the contents version alone.
    const void* constDataPointer() const { return data_; }
    template <class T> const T* constData() const {
        checkType(DataTypeOf<T>::value);
        return static_cast<const T*>(data_);
    }
    // Hands `write` the writable pointer for the length of the call, then
    // moves the contents version on; the pointer must not be kept.
    template <class F> void withMutableBytes(F&& write) const {
        struct Written {
            const MultiArray& array;
            ~Written() { array.noteWrite(); }
        } written{*this};
        write(data_);
    }
    // The version of the contents, or nullopt when writes may have happened
    // unseen (caller memory, or a writable pointer handed out).
    std::optional<ContentsVersion> contentsVersion() const;

    // Element offset (from the data pointer) of a full index.
    int64_t offsetOf(const std::vector<int64_t>& index) const;
    // Offset of the flat row-major logical index, following the strides.
    int64_t offsetOfFlat(int64_t flatIndex) const;

    // Number-style access by flat logical index (converts to and from the
    // element type; float to integer truncates toward zero).
    double value(int64_t flatIndex) const;
    void setValue(int64_t flatIndex, double v) const;
    double valueAt(const std::vector<int64_t>& index) const;
    void setValueAt(const std::vector<int64_t>& index, double v) const;

    // Every logical element as float / written from floats (row-major).
    std::vector<float> toFloats() const;
    void assign(const std::vector<float>& values) const;  // sizes must match
    void fill(double v) const;

    // A deep copy with packed strides.
    MultiArray clone() const;
    // Copies every logical element from a source of the same shape, any
    // layout and any type (converting values).
    void copyFrom(const MultiArray& source) const;

private:
    struct Block;
    void checkType(MultiArrayDataType t) const;
    void expose() const;
    void noteWrite() const;

    std::vector<int64_t> shape_;
    std::vector<int64_t> strides_;
    MultiArrayDataType dataType_ = MultiArrayDataType::Float32;
    std::shared_ptr<Block> storage_;  // keeps the memory alive
    void* data_ = nullptr;
    int64_t capacity_ = -1;  // elements reachable from data_, -1 when unknown (caller memory)
};

}  // namespace platform::ml
