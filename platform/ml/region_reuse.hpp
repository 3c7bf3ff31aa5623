#pragma once
// The parts of a plan whose values depend only on constants and a few inputs
// (regions), found once when the plan is made, and one prediction's dealings
// with the values a model keeps of them between predictions (KeptValues):
// which regions take kept values, which steps still run, and what the
// prediction keeps of the others.
//
//   Regions regions(steps, inputs, returned, slotCount);
//   RegionUse use(regions, steps, outputSlots, slotCount, kept, inputArrays);   // finds
//   ... load the inputs where use.reads(slot), then use.place(slots)
//   ... for each step k where use.runs(k): run it, then use.gave(k, slots)
//   use.keep();   // before any output backing is written
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/ml/kept_values.hpp"
#include "platform/ml/multi_array.hpp"
#include "platform/ml/op_context.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/state.hpp"

namespace platform::ml {

class Regions {
public:
    // Steps whose values depend only on constants and these inputs, no state,
    // with products that outweigh a compare and a copy of the inputs.
    struct Region {
        std::vector<int> inputs;    // indices into the plan's inputs, ascending
        std::vector<int> frontier;  // its slots that other steps read or the model returns
        // Per frontier value: read as kept, in fp16 storage (only attention
        // reads it, as keys or values); the others are widened when taken.
        std::vector<char> readAsStored;
        // Its inputs and frontier as kept, from the declared shapes (a
        // dimension known only at run time counts as one).
        size_t declaredBytes = 0;
    };
    // A plan input: its slot and declared type.
    struct Input {
        int slot = -1;
        const ValueType* type = nullptr;
    };

    Regions() = default;
    // `steps` as they will run; `returned` the slots the plan returns.
    Regions(const std::vector<Step>& steps, const std::vector<Input>& inputs, const std::set<int>& returned, int slotCount);

    const std::vector<Region>& all() const { return regions_; }
    bool empty() const { return regions_.empty(); }
    // What one prediction keeps of every region, from the declared shapes.
    size_t declaredBytes() const;
    // The slots step k makes that are held in fp16 storage once made (a
    // region's cross-attention keys: half the bytes kept and read at each step).
    const std::vector<int>& narrowed(size_t k) const { return narrowed_[k]; }

    // When the regions marked in `taken` take kept values: the steps still
    // to run, and the slots they (or the outputs) read.
    struct StepsToRun {
        std::vector<char> steps, slots;
    };
    StepsToRun stepsToRun(const std::vector<char>& taken, const std::vector<Step>& steps, const std::vector<int>& outputSlots,
                          int slotCount) const;

private:
    friend class RegionUse;
    std::vector<Region> regions_;
    std::vector<int> stepRegion_;  // per step: its region, or -1
    // Per step: the (region, frontier index) of each frontier value it gives.
    std::vector<std::vector<std::pair<int, int>>> frontierGiven_;
    std::vector<std::vector<int>> narrowed_;
};

// One prediction's use of kept values. Without `kept` (reuse off) it takes
// nothing and keeps nothing. What it finds or keeps is held by the units of
// work open on its thread (KeptValuesHold).
class RegionUse {
public:
    // Finds the entries of the regions whose inputs (`inputArrays`, by plan
    // input) hold what they held when their values were kept.
    RegionUse(const Regions& regions, const std::vector<Step>& steps, const std::vector<int>& outputSlots, int slotCount,
              KeptValues* kept, const std::vector<const MultiArray*>& inputArrays);

    // The regions taken from kept values.
    int64_t takenCount() const;
    // Whether step k still runs, and whether the steps still to run (or the
    // outputs) read the slot: all of them unless a region was taken.
    bool runs(size_t k) const { return !anyTaken_ || toRun_.steps[k]; }
    bool reads(int slot) const { return !anyTaken_ || toRun_.slots[size_t(slot)]; }
    // Whether step k belongs to a region whose values this prediction keeps.
    bool keeps(size_t k) const {
        const int r = regions_.stepRegion_[k];
        return r >= 0 && fresh_[size_t(r)];
    }
    // An input read in place shares the caller's storage: what is kept of it
    // is copied, so it does not change with the caller's array.
    void readsInPlace(std::shared_ptr<void> callerStorage);
    // Keeps nothing computed from an input that shares memory with the
    // state: the prediction writes the state, and the entry's copy of the
    // input, taken when it is kept, would hold what was written, not what
    // was read. Called before the steps run.
    void keepNothingSharing(const State& state);
    // Puts the taken regions' frontier values into the slots still read.
    void place(std::vector<Tensor>& slots) const;
    // After step k ran: the values it gave that stay in fp16 storage are
    // narrowed (reuse on or off, so both give the same), and the frontier
    // values it gave are noted for the regions that keep them.
    void gave(size_t k, std::vector<Tensor>& slots);
    // Keeps the complete ones where there is room; the inputs are copied
    // then, so this comes before any output backing (which may be an input)
    // is written.
    void keep();

private:
    const Regions& regions_;
    KeptValues* kept_;
    uint64_t now_ = 0;
    KeptValues::Holders holders_;  // the units of work open on the predicting thread
    std::vector<std::vector<const MultiArray*>> arrays_;  // per region
    std::vector<char> taken_, fresh_;
    std::vector<std::shared_ptr<const KeptValues::Entry>> found_;
    std::vector<std::vector<Tensor>> frontier_;  // per fresh region
    KeptValues::InUse inUse_;
    std::vector<std::shared_ptr<void>> callerStorage_;
    bool anyTaken_ = false, anyFresh_ = false;
    Regions::StepsToRun toRun_;
};

}  // namespace platform::ml
