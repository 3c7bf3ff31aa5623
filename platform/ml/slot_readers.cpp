#include "platform/ml/slot_readers.hpp"

namespace platform::ml {

SlotReaders::SlotReaders(const std::vector<Step>& steps, const std::set<int>& returned) : returned_(returned) {
    auto grow = [&](int slot) {
        if (size_t(slot) >= readings_.size()) {
            readings_.resize(size_t(slot) + 1);
            producer_.resize(size_t(slot) + 1, -1);
        }
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        forEachSlotRead(steps[k], [&](int slot, std::string_view name, bool whole) {
            grow(slot);
            readings_[size_t(slot)].push_back({k, std::string(name), whole});
        });
        for (int slot : steps[k].resultSlots) {
            grow(slot);
            producer_[size_t(slot)] = int(k);
        }
    }
}

const std::vector<SlotReaders::Reading>& SlotReaders::of(int slot) const {
    static const std::vector<Reading> none;
    return slot >= 0 && size_t(slot) < readings_.size() ? readings_[size_t(slot)] : none;
}

int SlotReaders::producer(int slot) const {
    return slot >= 0 && size_t(slot) < producer_.size() ? producer_[size_t(slot)] : -1;
}

int SlotReaders::lastWholeReader(int slot) const {
    const auto& readings = of(slot);
    for (size_t r = readings.size(); r-- > 0;) {
        if (readings[r].whole) return int(readings[r].step);
    }
    return -1;
}

}  // namespace platform::ml
