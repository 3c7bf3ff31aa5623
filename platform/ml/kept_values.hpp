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
// them. An entry that has not matched yet is a candidate: a region holds one
// more candidate than it has entries that matched (one per window decoded at
// once, and the next), a new one replacing the oldest. A region whose inputs
// change at every prediction (a stateless model's, or a step's token) thus
// holds one at most; after three candidates in a row went unmatched though a
// later prediction missed them, it keeps nothing for a number of misses that
// doubles with each further one, and after six the candidate it then keeps
// goes at the first miss it sees: a stateless model ends up keeping nothing.
//
// Until a region has matched once, its candidates hold no copy of their
// inputs, only what the arrays looked like and a fingerprint of their
// contents: one whose arrays are found unwritten is taken, and its inputs
// are copied then (they hold what they held); one whose contents come again
// in other arrays makes that prediction keep a copy. A region whose inputs
// change at every step (a decoder's caches) thus never copies them.
//
// To make room for a new entry, other regions' candidates go first, then
// entries no recent prediction used, least recently used first; never an
// entry the keeping prediction itself found or kept. A new entry that finds
// no room is not kept and its inputs are not copied. An entry no prediction
// used for `forgetAfter` predictions goes (a window done with).
//
// A prediction may name holders (units of work open on its thread, see
// KeptValuesHold): the entries it finds or keeps are held by each of them,
// and an entry goes as soon as the last holder that held it is released,
// whatever the rules above would still keep (the window is done with).
//
// Every member may be called from several threads at once.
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
        std::vector<Tensor> frontier;  // the region's frontier values, in its order; fp16 values in fp16 storage
    };
    // The entries one prediction found or kept, which its own keeps never
    // push out.
    using InUse = std::vector<std::shared_ptr<const Entry>>;

    // Entries one of the last this many predictions used stay, room or not.
    static constexpr uint64_t recentPredictions = 4;
    // Entries no prediction used for this many go, room or not (a window
    // done with).
    static constexpr uint64_t forgetAfter = 64;
    // Unmatched candidates in a row after which a region pauses.
    static constexpr int unmatchedBeforePause = 3;

    KeptValues(size_t allowanceBytes, size_t regionCount);

    // The units of work a prediction belongs to, by their ids.
    using Holders = std::vector<uint64_t>;

    // A new prediction's clock reading, for its finds and keeps.
    uint64_t startPrediction();
    // The kept entry of the region whose inputs hold what these arrays hold,
    // or nullptr; a found entry is held by `holders` too. An array whose
    // contents version is the one last matched needs no compare of its bytes.
    std::shared_ptr<const Entry> find(uint64_t now, size_t region, const std::vector<const MultiArray*>& arrays,
                                      const Holders& holders = {});
    // After a miss: whether the region keeps what this prediction computes
    // (false while it pauses after unmatched entries).
    bool wanted(size_t region);
    // Keeps the region's frontier values with copies of the inputs, copied
    // once room is found, never pushing out an entry of `inUse` (which gets
    // the new entry), held by `holders`. False when the entry is not kept.
    bool keep(uint64_t now, size_t region, const std::vector<const MultiArray*>& arrays, std::vector<Tensor> frontier, InUse& inUse,
              const Holders& holders = {});
    // The holder's unit of work is done: the entries it held that no other
    // holder holds go (a prediction using one keeps its values until it ends).
    void release(uint64_t holder);

    size_t allowanceBytes() const { return allowance_; }
    size_t keptBytes() const;
    // The largest entry that found no room, and the bytes kept when it came;
    // zero bytes while every entry found room.
    struct Shortfall {
        size_t entryBytes = 0, keptBytes = 0;
    };
    Shortfall shortfall() const;

private:
    struct Kept {
        size_t region = 0;
        std::shared_ptr<const Entry> entry;
        std::vector<Seen> seen;
        size_t bytes = 0;
        uint64_t lastUse = 0;
        uint64_t keptAt = 0;     // the clock when it was kept
        int64_t missesSeen = 0;  // misses of predictions started after that
        bool matched = false;
        // No copy of the inputs (entry->inputs empty), only their fingerprints.
        bool deferred = false, copying = false;
        std::vector<uint64_t> fingerprints;
        Holders holders;  // the open units of work that found or kept it
    };
    struct RegionRecord {
        int unmatchedInARow = 0;
        int64_t pause = 0;  // misses still to keep nothing for
        bool matchedOnce = false;
    };
    // A deferred entry found unwritten, with its inputs copied, or the entry
    // as it was where there is no room for them.
    std::shared_ptr<const Entry> copied(std::shared_ptr<const Entry> entry, const std::vector<const MultiArray*>& arrays);
    static Seen seenOf(const MultiArray& array);
    static bool sameContents(const Input& kept, const MultiArray& array);
    static Input copyOf(const MultiArray& array);
    static size_t bytesOf(const std::vector<const MultiArray*>& arrays, const std::vector<Tensor>& frontier);
    // Under the lock: takes kept_[k] out, an unmatched one `counted` against
    // its region.
    void drop(size_t k, std::vector<std::shared_ptr<const Entry>>& dropped, bool counted = true);
    // Under the lock: drops what no prediction used for long.
    void dropForgotten(uint64_t now, std::vector<std::shared_ptr<const Entry>>& dropped);
    // Under the lock: adds the holders the entry does not have yet.
    static void hold(Kept& k, const Holders& holders);

    const size_t allowance_;
    mutable std::mutex mutex_;
    std::vector<Kept> kept_;
    std::vector<RegionRecord> regions_;
    size_t bytes_ = 0;  // kept and reserved
    uint64_t clock_ = 0;
    Shortfall shortfall_;
};

}  // namespace platform::ml
