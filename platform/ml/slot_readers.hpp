#pragma once
// Who reads each slot of a plan's steps and which step gives it, found in
// one walk over the steps (their grouped parts and hints included): what the
// plan's passes and its regions ask of the data flow. A pass that changes the
// steps makes a new one.
//
//   SlotReaders readers(steps, returned);
//   if (readers.readOnce(slot) && readers.producer(slot) >= 0) ...   // fuse the two
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "platform/ml/step.hpp"

namespace platform::ml {

class SlotReaders {
public:
    struct Reading {
        size_t step = 0;
        std::string name;    // the argument's; empty for a grouped part's or a hint's
        bool whole = false;  // the slot is the whole argument, not an item of its list
    };

    // `returned`: the slots the plan returns.
    SlotReaders(const std::vector<Step>& steps, const std::set<int>& returned);

    // Every reading of the slot in step order; a step that reads it twice reads it twice.
    const std::vector<Reading>& of(int slot) const;
    size_t count(int slot) const { return of(slot).size(); }
    bool returned(int slot) const { return returned_.count(slot) != 0; }
    // Read by one reading only, and not returned: its reader may take it over.
    bool readOnce(int slot) const { return count(slot) == 1 && !returned(slot); }
    // The step that gives the slot, or -1 (an input).
    int producer(int slot) const;
    // The last step that reads the slot as a whole argument, or -1.
    int lastWholeReader(int slot) const;
    // One past the highest slot the steps read or give.
    size_t slotCount() const { return readings_.size(); }

private:
    std::vector<std::vector<Reading>> readings_;
    std::vector<int> producer_;
    const std::set<int>& returned_;
};

}  // namespace platform::ml
