#include "platform/ml/region_reuse.hpp"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/ml/array_conversion.hpp"
#include "platform/ml/kept_values_hold.hpp"
#include "platform/ml/slot_readers.hpp"

namespace platform::ml {

namespace {

// Elements of a declared shape; a dimension known only at run time counts as one.
double knownCount(const std::vector<int64_t>& dims) {
    double n = 1;
    for (int64_t d : dims) n *= double(std::max<int64_t>(d, 1));
    return n;
}

// Multiply-adds of a product step from the declared shapes (a floor where a
// shape is known only at run time); zero for every other op.
double productWork(const Step& step, const std::vector<const ValueType*>& slotType) {
    if (!step.parts.empty()) {
        double work = 0;
        for (const auto& part : step.parts) work += productWork(part, slotType);
        return work;
    }
    if (step.results.empty()) return 0;
    auto dimsOf = [&](const char* name) -> std::vector<int64_t> {
        const Argument* a = step.argument(name);
        if (a && a->kind == Argument::Kind::Constant) return a->constant.shape;
        if (a && a->kind == Argument::Kind::Slot && slotType[size_t(a->slot)]) return slotType[size_t(a->slot)]->dims;
        return {};
    };
    const auto& result = step.results[0].type.dims;
    const double out = knownCount(result);
    if (step.op == "linear") {
        const auto w = dimsOf("weight");
        return w.size() == 2 ? out * double(std::max<int64_t>(w[1], 1)) : 0;
    }
    if (step.op == "matmul") {
        const auto x = dimsOf("x");
        const Argument* t = step.argument("transpose_x");
        const bool transposed = t && t->kind == Argument::Kind::Constant && t->constant.count() == 1 && t->constant.at(0) != 0;
        if (x.size() < 2) return 0;
        return out * double(std::max<int64_t>(x[x.size() - (transposed ? 2 : 1)], 1));
    }
    if (step.op == "conv" || step.op == "conv_transpose") {
        const auto w = dimsOf("weight");
        if (w.empty() || result.size() < 2) return 0;
        return out * knownCount(w) / double(std::max<int64_t>(result[1], 1));
    }
    // At least one query row over every key and value.
    if (step.op == "scaled_dot_product_attention") return 2 * (out + knownCount(dimsOf("key")));
    return 0;
}

// A region pays when its products do this many multiply-adds per byte of its
// inputs: where they do fewer, comparing and copying the inputs costs about
// what running the region does.
constexpr double workPerInputByte = 16;

// Bytes a value of the declared type takes as kept: fp16 in fp16 storage.
double keptBytesOf(const ValueType& type) {
    const double each = type.element == ElementType::Float16 ? 2 : double(elementSize(arrayTypeFor(type.element)));
    return knownCount(type.dims) * each;
}

}  // namespace

Regions::Regions(const std::vector<Step>& steps, const std::vector<Input>& inputs, const std::set<int>& returned, int slotCount) {
    const size_t n = steps.size();
    stepRegion_.assign(n, -1);
    frontierGiven_.assign(n, {});
    narrowed_.assign(n, {});
    std::vector<const ValueType*> slotType(size_t(slotCount), nullptr);
    for (const auto& port : inputs) slotType[size_t(port.slot)] = port.type;
    for (const Step& step : steps) {
        for (size_t r = 0; r < step.resultSlots.size() && r < step.results.size(); ++r) slotType[size_t(step.resultSlots[r])] = &step.results[r].type;
    }
    const SlotReaders readers(steps, returned);
    // The inputs each slot's value depends on, and whether a state does.
    std::vector<std::vector<int>> from(static_cast<size_t>(slotCount));
    std::vector<char> stateful(size_t(slotCount), 0);
    for (size_t i = 0; i < inputs.size(); ++i) from[size_t(inputs[i].slot)] = {int(i)};
    std::map<std::vector<int>, std::vector<size_t>> groups;
    for (size_t k = 0; k < n; ++k) {
        const Step& step = steps[k];
        bool tainted = isStateOp(step.op);
        std::vector<int> set;
        for (int slot : slotsRead(step)) {
            tainted = tainted || stateful[size_t(slot)];
            set.insert(set.end(), from[size_t(slot)].begin(), from[size_t(slot)].end());
        }
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        for (int slot : step.resultSlots) {
            from[size_t(slot)] = set;
            stateful[size_t(slot)] = tainted;
        }
        if (!tainted && !set.empty()) groups[set].push_back(k);
    }
    for (const auto& [set, members] : groups) {
        double inputBytes = 0, work = 0;
        for (int i : set) {
            const ValueType& t = *inputs[size_t(i)].type;
            inputBytes += knownCount(t.dims) * double(elementSize(arrayTypeFor(t.element)));
        }
        for (size_t k : members) work += productWork(steps[k], slotType);
        if (work < workPerInputByte * inputBytes) continue;
        const int index = int(regions_.size());
        Region region;
        region.inputs = set;
        double bytes = inputBytes;
        for (size_t k : members) stepRegion_[k] = index;
        for (size_t k : members) {
            for (int slot : steps[k].resultSlots) {
                const auto& readBy = readers.of(slot);
                bool outside = readers.returned(slot) ||
                               std::any_of(readBy.begin(), readBy.end(), [&](const auto& r) { return stepRegion_[r.step] != index; });
                if (!outside) continue;
                frontierGiven_[k].emplace_back(index, int(region.frontier.size()));
                region.frontier.push_back(slot);
                bytes += keptBytesOf(*slotType[size_t(slot)]);
                // Values only attention reads as keys or values are kept, and
                // read at every step, in the fp16 they hold.
                bool keysOnly = !readers.returned(slot) && !readBy.empty() && slotType[size_t(slot)]->element == ElementType::Float16;
                for (const auto& r : readBy) {
                    const Step& reader = steps[r.step];
                    keysOnly = keysOnly && reader.op == "scaled_dot_product_attention" && reader.parts.empty() && r.whole &&
                               (r.name == "key" || r.name == "value");
                }
                region.readAsStored.push_back(keysOnly);
                if (keysOnly) narrowed_[k].push_back(slot);
            }
        }
        if (region.frontier.empty()) {
            for (size_t k : members) {
                stepRegion_[k] = -1;
                frontierGiven_[k].clear();
                narrowed_[k].clear();
            }
            continue;
        }
        region.declaredBytes = size_t(bytes);
        regions_.push_back(std::move(region));
    }
}

size_t Regions::declaredBytes() const {
    size_t bytes = 0;
    for (const auto& region : regions_) bytes += region.declaredBytes;
    return bytes;
}

Regions::StepsToRun Regions::stepsToRun(const std::vector<char>& taken, const std::vector<Step>& steps, const std::vector<int>& outputSlots,
                                        int slotCount) const {
    StepsToRun plan;
    plan.steps.assign(steps.size(), 0);
    plan.slots.assign(size_t(slotCount), 0);
    for (int slot : outputSlots) {
        if (slot >= 0) plan.slots[size_t(slot)] = 1;
    }
    for (size_t k = steps.size(); k-- > 0;) {
        const Step& step = steps[k];
        if (stepRegion_[k] >= 0 && taken[size_t(stepRegion_[k])]) continue;
        bool wanted = isStateOp(step.op) ||
                      std::any_of(step.resultSlots.begin(), step.resultSlots.end(), [&](int slot) { return plan.slots[size_t(slot)]; });
        if (!wanted) continue;
        plan.steps[k] = 1;
        forEachSlotRead(step, [&](int slot, std::string_view, bool) { plan.slots[size_t(slot)] = 1; });
    }
    return plan;
}

namespace {

bool sameOwner(const std::shared_ptr<void>& a, const std::shared_ptr<void>& b) { return !a.owner_before(b) && !b.owner_before(a); }

// A copy of values held in fp16 storage that belongs to nobody else, to keep.
Tensor ownedHalfCopy(const Tensor& v) {
    Tensor t = Tensor::makeHalfToKeep(v.shape);
    t.type = v.type;
    std::memcpy(t.ptr, v.ptr, size_t(v.count()) * 2);
    return t;
}

// fp16 storage for values declared fp16 (fp16 values already, so nothing
// changes but the bytes they take), narrowed by every worker, as they are kept.
Tensor narrowedInParallel(const Tensor& v) {
    if (v.half || !v.isFloat() || !v.ptr) return v;
    Tensor t = Tensor::makeHalfToKeep(v.shape);
    floatToHalfInParallel(v.f(), static_cast<uint16_t*>(t.ptr), v.count());
    return t;
}

// A kept value in fp16 storage as steps that read fp32 storage take it.
Tensor widenedInParallel(const Tensor& v) {
    if (!v.half) return v;
    Tensor t = Tensor::make(v.type, v.shape);
    halfToFloatInParallel(v.h(), t.f(), v.count());
    return t;
}

}  // namespace

RegionUse::RegionUse(const Regions& regions, const std::vector<Step>& steps, const std::vector<int>& outputSlots, int slotCount,
                     KeptValues* kept, const std::vector<const MultiArray*>& inputArrays)
    : regions_(regions), kept_(kept) {
    const size_t count = regions.all().size();
    taken_.assign(count, 0);
    fresh_.assign(count, 0);
    found_.resize(count);
    frontier_.resize(count);
    arrays_.resize(count);
    if (!kept) return;
    now_ = kept->startPrediction();
    holders_ = KeptValuesHold::open();
    for (size_t r = 0; r < count; ++r) {
        const auto& region = regions.all()[r];
        for (int i : region.inputs) arrays_[r].push_back(inputArrays[size_t(i)]);
        found_[r] = kept->find(now_, r, arrays_[r], holders_);
        if (found_[r]) {
            taken_[r] = anyTaken_ = true;
            inUse_.push_back(found_[r]);
        } else if (kept->wanted(r)) {
            fresh_[r] = anyFresh_ = true;
            frontier_[r].resize(region.frontier.size());
        }
    }
    if (anyTaken_) toRun_ = regions.stepsToRun(taken_, steps, outputSlots, slotCount);
}

int64_t RegionUse::takenCount() const { return std::count(taken_.begin(), taken_.end(), 1); }

void RegionUse::place(std::vector<Tensor>& slots) const {
    for (size_t r = 0; r < taken_.size(); ++r) {
        if (!taken_[r]) continue;
        const auto& region = regions_.all()[r];
        for (size_t f = 0; f < region.frontier.size(); ++f) {
            const int slot = region.frontier[f];
            if (!toRun_.slots[size_t(slot)]) continue;
            const Tensor& value = found_[r]->frontier[f];
            slots[size_t(slot)] = region.readAsStored[f] ? value : widenedInParallel(value);
        }
    }
}

namespace {

bool overlaps(const MultiArray& a, const MultiArray& b) {
    auto range = [](const MultiArray& m) {
        const auto begin = reinterpret_cast<uintptr_t>(m.constDataPointer());
        return std::pair(begin, begin + uintptr_t(m.extent()) * elementSize(m.dataType()));
    };
    const auto [a0, a1] = range(a);
    const auto [b0, b1] = range(b);
    return a0 < b1 && b0 < a1;
}

}  // namespace

void RegionUse::keepNothingSharing(const State& state) {
    for (size_t r = 0; r < fresh_.size(); ++r) {
        if (!fresh_[r]) continue;
        for (const MultiArray* array : arrays_[r]) {
            for (const auto& [name, buffer] : state.buffers()) {
                if (overlaps(*array, buffer)) fresh_[r] = 0;
            }
        }
        if (!fresh_[r]) frontier_[r].clear();
    }
}

void RegionUse::readsInPlace(std::shared_ptr<void> callerStorage) {
    if (anyFresh_) callerStorage_.push_back(std::move(callerStorage));
}

void RegionUse::gave(size_t k, std::vector<Tensor>& slots) {
    for (int slot : regions_.narrowed(k)) slots[size_t(slot)] = narrowedInParallel(slots[size_t(slot)]);
    const auto& callerStorage = callerStorage_;
    for (const auto& [r, f] : regions_.frontierGiven_[k]) {
        if (!fresh_[size_t(r)]) continue;
        Tensor value = slots[size_t(regions_.all()[size_t(r)].frontier[size_t(f)])];
        // A value that still shares a caller's array would change with it.
        if (value.half && std::any_of(callerStorage.begin(), callerStorage.end(), [&](const auto& h) { return sameOwner(h, value.hold); })) {
            value = ownedHalfCopy(value);
        }
        frontier_[size_t(r)][size_t(f)] = std::move(value);
    }
}

void RegionUse::keep() {
    for (size_t r = 0; r < fresh_.size(); ++r) {
        if (!fresh_[r]) continue;
        auto& frontier = frontier_[r];
        const bool complete = std::all_of(frontier.begin(), frontier.end(), [](const Tensor& t) { return t.ptr || t.strings; });
        if (complete) kept_->keep(now_, r, arrays_[r], std::move(frontier), inUse_, holders_);
        frontier.clear();
    }
}

}  // namespace platform::ml
