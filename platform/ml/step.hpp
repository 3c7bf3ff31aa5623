#pragma once
// One step of a plan as its kernel runs it: the op's arguments resolved to
// slots, constants or lists, the slots of its results and those released
// after it, and what the plan's passes found out about it (StepHints). The
// hints are typed fields, so a pass and the kernel that reads it cannot
// disagree on a name. Built once with the plan, read by every prediction.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ml/program.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

struct Argument {
    enum class Kind { Slot, Constant, List };
    Kind kind = Kind::Constant;
    int slot = -1;
    Tensor constant;
    std::vector<Argument> items;
};

class OpContext;
using Kernel = void (*)(OpContext&);

// add(mul(a, b), mul(c, d)) run as one pass (a cache blended with a step's
// new row by two masks): how it reads its operands a, b, c and d.
struct ProductSumHints {
    // The transpose an operand is read through; empty: as it lies.
    std::vector<int64_t> perms[4];
    // Whether each product is rounded to fp16, as its mul declared.
    bool firstRounds = false, secondRounds = false;
};

// Keys or values blended from a cache and a step's row by a sum of products
// that attention took over: it blends the rows it reads where it reads them.
struct BlendedOperand {
    Argument operands[4];  // the sum's a, b, c, d
    ProductSumHints sum;
    bool halfOutput = false;
    Shape shape;  // as attention reads it: [1, rows, heads, width / heads]
};

// The exact GELU a linear op applies to its sums, its only reader having been
// that GELU: of the sums as they are, or of the sums rounded to fp16 where the
// product declared fp16 (as the GELU would have read them).
enum class FusedGelu { None, OfSums, OfHalfSums };

// What the plan's passes tell a step's kernel beyond the op's own arguments.
// The defaults leave the op as the program wrote it.
struct StepHints {
    // scaled_dot_product_attention: operands that lie with heads and
    // positions swapped (a transpose it reads through), and its result
    // written so.
    bool querySwapped = false, keySwapped = false, valueSwapped = false, outputSwapped = false;
    // ... key or value handed over as a concat's list of parts (a cache and
    // the step's new rows), each split into this many heads; 0: whole.
    int64_t keyHeads = 0, valueHeads = 0;
    // ... key or value blended where attention reads it (null: read as given).
    std::shared_ptr<const BlendedOperand> keyBlend, valueBlend;
    // concat, sum of products: fp16 results in fp16 storage (only attention reads them).
    bool halfOutput = false;
    // linear: the GELU it applies to its sums.
    FusedGelu gelu = FusedGelu::None;
    // linear: a value added to the sums (a residual connection), to the sums
    // rounded to fp16 where residualRoundsSums.
    std::optional<Argument> residual;
    bool residualRoundsSums = false;
    // Set: the step is add(mul(a, b), mul(c, d)) in one pass, its operands
    // the arguments "a" ... "d".
    std::optional<ProductSumHints> productSum;
};

struct Step {
    std::string op;
    int line = 0;
    Kernel kernel = nullptr;
    std::vector<std::pair<std::string, Argument>> arguments;
    std::vector<NamedValue> results;
    std::vector<int> resultSlots;
    std::vector<int> release;  // slots whose last reader is this step
    // Linear ops reading one input, run together (results in their order);
    // the step's own arguments then list only that input.
    std::vector<Step> parts;
    bool movesValues = false;  // the op only moves values (a transpose, a reshape)
    // A reshape to a fixed shape of a slot no later step reads: the slot's
    // tensor moves to the result under that shape (renamed, not copied).
    int renamedSlot = -1;
    Shape renamedShape;
    StepHints hints;

    // The argument of that name, or nullptr (the plan refuses a name given twice).
    const Argument* argument(std::string_view name) const {
        for (const auto& [n, a] : arguments) {
            if (n == name) return &a;
        }
        return nullptr;
    }
    Argument* argument(std::string_view name) {
        return const_cast<Argument*>(static_cast<const Step&>(*this).argument(name));
    }
};

// Calls read(slot, name, whole) for every slot the step reads, in order, once
// per reading: `name` is the argument's (an item of its list's too) and empty
// for a grouped part's or a hint's; `whole` says the slot is the argument itself.
template <class Read>
void forEachSlotRead(const Step& step, Read&& read) {
    auto items = [&](auto& self, const Argument& a, std::string_view name) -> void {
        if (a.kind == Argument::Kind::Slot) read(a.slot, name, false);
        for (const auto& item : a.items) self(self, item, name);
    };
    auto hinted = [&](auto& self, const Step& s) -> void {
        const StepHints& h = s.hints;
        if (h.residual) items(items, *h.residual, {});
        for (const auto* blend : {h.keyBlend.get(), h.valueBlend.get()}) {
            if (!blend) continue;
            for (const auto& operand : blend->operands) items(items, operand, {});
        }
        for (const auto& part : s.parts) {
            for (const auto& [name, a] : part.arguments) items(items, a, {});
            self(self, part);
        }
    };
    for (const auto& [name, a] : step.arguments) {
        if (a.kind == Argument::Kind::Slot) {
            read(a.slot, std::string_view(name), true);
        } else {
            for (const auto& item : a.items) items(items, item, name);
        }
    }
    hinted(hinted, step);
}

// Every slot a step reads, its grouped parts' and its hints' included.
inline std::vector<int> slotsRead(const Step& step) {
    std::vector<int> used;
    forEachSlotRead(step, [&](int slot, std::string_view, bool) { used.push_back(slot); });
    return used;
}

}  // namespace platform::ml
