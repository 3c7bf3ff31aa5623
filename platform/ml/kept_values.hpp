#pragma once
// What a model keeps between its predictions: for a part of its plan whose
// values depend only on constants and a set of inputs (a region), the values
// other steps read from it, as a prediction computed them, together with a
// copy of the inputs they came from. A later prediction whose inputs hold the
// same contents takes those values instead of running the region again (a
// decoder step does not recompute the cross-attention keys of the window it
// was given at the step before).
//
// Entries are immutable once kept and shared with the predictions that use
// them; the least recently used go first when the kept bytes would pass the
// model's allowance. Every member may be called from several threads at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ml/multi_array.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

class KeptValues {
public:
    // An input's contents as an entry was computed from them: packed bytes
    // of the logical elements in the array's own type.
    struct Input {
        MultiArrayDataType type = MultiArrayDataType::Float32;
        std::vector<int64_t> shape;
        std::vector<unsigned char> bytes;
    };
    // What an array looked like when its contents were copied or last
    // matched, so that the same array, unwritten since, matches without a
    // compare of its bytes.
    struct Seen {
        std::optional<ContentsVersion> version;
        const void* data = nullptr;
        MultiArrayDataType type = MultiArrayDataType::Float32;
        std::vector<int64_t> shape, strides;
        bool operator==(const Seen&) const = default;
    };
    struct Entry {
        std::vector<Input> inputs;     // the region's inputs, in its order
        std::vector<Seen> seen;        // those inputs' arrays as they were copied
        std::vector<Tensor> frontier;  // the region's frontier values, in its order
    };

    explicit KeptValues(size_t allowanceBytes) : allowance_(allowanceBytes) {}

    // The kept entry of the region whose inputs hold what these arrays hold,
    // or nullptr. An array whose contents version is the one last matched
    // needs no compare of its bytes.
    std::shared_ptr<const Entry> find(size_t region, const std::vector<const MultiArray*>& arrays);
    // A new entry holding copies of the inputs, before the region runs; the
    // caller adds the frontier values.
    static std::shared_ptr<Entry> start(const std::vector<const MultiArray*>& arrays);
    // Keeps a complete entry, unless it alone passes the allowance.
    void keep(size_t region, std::shared_ptr<const Entry> entry);

    size_t allowanceBytes() const { return allowance_; }
    size_t keptBytes() const;

private:
    struct Kept {
        size_t region = 0;
        std::shared_ptr<const Entry> entry;
        std::vector<Seen> seen;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    static Seen seenOf(const MultiArray& array);
    static bool sameContents(const Input& kept, const MultiArray& array);
    static size_t bytesOf(const Entry& entry);

    const size_t allowance_;
    mutable std::mutex mutex_;
    std::vector<Kept> kept_;
    size_t bytes_ = 0;
    uint64_t clock_ = 0;
};

}  // namespace platform::ml
