#include "platform/ml/plan_passes.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "platform/ml/op_context.hpp"
#include "platform/ml/slot_readers.hpp"

namespace platform::ml {

namespace {

constexpr const char* attention = "scaled_dot_product_attention";

bool known(const std::vector<int64_t>& dims) {
    return std::all_of(dims.begin(), dims.end(), [](int64_t d) { return d >= 0; });
}

void dropSteps(std::vector<Step>& steps, const std::vector<bool>& dead) {
    size_t w = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        if (dead[k]) continue;
        if (w != k) steps[w] = std::move(steps[k]);
        ++w;
    }
    steps.resize(w);
}

// The reshape that splits the heads of an attention's key or value (`name`),
// read with heads and positions swapped, where attention alone reads what it
// gives and it alone reads its input; the step that gives that input.
struct HeadSplit {
    Argument* operand = nullptr;  // attention's; null where there is no such reshape
    Step* reshape = nullptr;
    Step* source = nullptr;
};
HeadSplit headSplitOf(std::vector<Step>& steps, const SlotReaders& readers, Step& attention, const std::string& name) {
    auto soleReader = [&](int slot) { return readers.readOnce(slot) && readers.producer(slot) >= 0; };
    const bool swapped = name == "key" ? attention.hints.keySwapped : attention.hints.valueSwapped;
    Argument* a = attention.argument(name);
    if (!a || a->kind != Argument::Kind::Slot || !swapped || !soleReader(a->slot)) return {};
    Step& reshape = steps[size_t(readers.producer(a->slot))];
    const Argument* x = reshape.argument("x");
    if (reshape.op != "reshape" || !reshape.parts.empty() || reshape.resultSlots.size() != 1 || !x || x->kind != Argument::Kind::Slot ||
        !soleReader(x->slot)) {
        return {};
    }
    return {a, &reshape, &steps[size_t(readers.producer(x->slot))]};
}

// The transposes that put heads before sequence positions around attention
// are the only copies of the keys and values an attention step makes: an
// attention op reads (and writes) that layout through strides instead, when
// the transpose has no other reader.
bool swapsHeadsAndPositions(const Step& step) {
    if (step.op != "transpose" || step.resultSlots.size() != 1) return false;
    const Argument* perm = step.argument("perm");
    const Argument* x = step.argument("x");
    if (!perm || perm->kind != Argument::Kind::Constant || !x || x->kind != Argument::Kind::Slot) return false;
    auto p = perm->constant.toInts();
    int64_t r = int64_t(p.size());
    if (r < 3) return false;
    for (int64_t k = 0; k < r; ++k) {
        int64_t want = k == r - 3 ? r - 2 : k == r - 2 ? r - 3 : k;
        if (p[size_t(k)] != want && p[size_t(k)] != want - r) return false;
    }
    return true;
}

void fuseAttentionTransposes(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    std::vector<bool> dead(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        Step& step = steps[k];
        if (step.op != attention || step.resultSlots.size() != 1) continue;
        StepHints& hints = step.hints;
        for (auto& [name, a] : step.arguments) {
            bool* swapped = name == "query" ? &hints.querySwapped : name == "key" ? &hints.keySwapped
                                                                  : name == "value" ? &hints.valueSwapped
                                                                                    : nullptr;
            if (!swapped || a.kind != Argument::Kind::Slot) continue;
            const int from = readers.producer(a.slot);
            if (from < 0 || dead[size_t(from)] || !readers.readOnce(a.slot)) continue;
            const Step& t = steps[size_t(from)];
            if (!swapsHeadsAndPositions(t)) continue;
            a = *t.argument("x");
            dead[size_t(from)] = true;
            *swapped = true;
        }
        const int out = step.resultSlots[0];
        for (size_t j = k + 1; j < steps.size() && readers.readOnce(out); ++j) {
            Step& t = steps[j];
            const Argument* x = t.argument("x");
            if (!x || x->kind != Argument::Kind::Slot || x->slot != out) continue;
            if (swapsHeadsAndPositions(t)) {
                step.resultSlots = t.resultSlots;
                step.results = t.results;
                dead[j] = true;
                hints.outputSwapped = true;
            }
            break;
        }
    }
    dropSteps(steps, dead);
}

// Slots only attention reads as keys or values, directly or through a
// reshape: those take fp16 values as stored, so a window's cross-attention
// keys and values are never widened. A concat whose fp16 result only
// attention reads (a self-attention cache grown by the step's new key) is
// marked to keep fp16 storage, and its inputs count as read by attention.
std::set<int> slotsAttentionReadsAsHalf(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    std::function<bool(int, int)> onlyAttention = [&](int slot, int depth) {
        if (readers.returned(slot) || readers.of(slot).empty()) return false;
        for (const auto& reading : readers.of(slot)) {
            const Step& step = steps[reading.step];
            const std::string& name = reading.name;
            bool keyOrValue = step.op == attention && (name == "key" || name == "value");
            bool reshapeToAttention = depth == 0 && step.op == "reshape" && name == "x" && step.resultSlots.size() == 1 &&
                                      onlyAttention(step.resultSlots[0], depth + 1);
            bool halfConcat = step.op == "concat" && name == "values" && step.hints.halfOutput;
            if (!keyOrValue && !reshapeToAttention && !halfConcat) return false;
        }
        return true;
    };
    for (auto& step : steps) {
        if (step.op != "concat" || step.resultSlots.size() != 1 || step.results.size() != 1) continue;
        if (step.results[0].type.element != ElementType::Float16 || !onlyAttention(step.resultSlots[0], 0)) continue;
        step.hints.halfOutput = true;
    }
    std::set<int> out;
    for (int slot = 0; slot < int(readers.slotCount()); ++slot) {
        if (onlyAttention(slot, 0)) out.insert(slot);
    }
    return out;
}

// A concat that grows a key or value cache only for attention, through a
// reshape that splits the heads, is not run: attention is handed the cache
// and the new rows and reads each where it lies, so a step copies no cache.
void attendToConcatParts(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        if (step.op != attention) continue;
        for (const std::string name : {"key", "value"}) {
            const HeadSplit split = headSplitOf(steps, readers, step, name);
            if (!split.operand) continue;
            Step& reshape = *split.reshape;
            Step& concat = *split.source;
            Argument* values = concat.argument("values");
            Argument* axis = concat.argument("axis");
            Argument* interleave = concat.argument("interleave");
            if (concat.op != "concat" || concat.results.size() != 1 || !concat.hints.halfOutput || !values ||
                values->kind != Argument::Kind::List || !axis || axis->kind != Argument::Kind::Constant || axis->constant.count() != 1 ||
                (interleave && (interleave->kind != Argument::Kind::Constant || interleave->constant.count() != 1 ||
                                interleave->constant.at(0) != 0))) {
                continue;
            }
            // [..., rows, width] split into [..., rows, heads, width / heads], joined along the rows.
            const auto& joined = concat.results[0].type;
            const auto& heads = reshape.results[0].type;
            const int64_t rank = int64_t(joined.dims.size());
            int64_t along = int64_t(axis->constant.at(0));
            if (along < 0) along += rank;
            if (rank < 2 || along != rank - 2 || !known(joined.dims) || !known(heads.dims) || int64_t(heads.dims.size()) != rank + 1 ||
                !std::equal(joined.dims.begin(), joined.dims.end() - 1, heads.dims.begin()) ||
                heads.dims[size_t(rank - 1)] * heads.dims[size_t(rank)] != joined.dims.back() || heads.dims[size_t(rank - 1)] < 1) {
                continue;
            }
            *split.operand = *values;
            (name == "key" ? step.hints.keyHeads : step.hints.valueHeads) = heads.dims[size_t(rank - 1)];
            dead[size_t(&reshape - steps.data())] = dead[size_t(&concat - steps.data())] = true;
        }
    }
    dropSteps(steps, dead);
}

// A linear whose result only an exact GELU reads becomes one step that
// applies the GELU to its rows as they are summed: one pass over the
// feed-forward activations and one hand-off fewer.
void fuseGeluIntoLinear(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    auto exactGeluOf = [](const Step& s, int slot) {
        if (s.op != "gelu" || s.resultSlots.size() != 1 || !isFloatType(s.results[0].type.element)) return false;
        bool readsSlot = false;
        for (const auto& [name, a] : s.arguments) {
            if (name == "x") {
                readsSlot = a.kind == Argument::Kind::Slot && a.slot == slot;
            } else if (name != "mode" || a.kind != Argument::Kind::Constant || !a.constant.isString() || !a.constant.strings ||
                       a.constant.strings->size() != 1 || (*a.constant.strings)[0] != "EXACT") {
                return false;
            }
        }
        return readsSlot;
    };
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        if (step.op != "linear" || !step.parts.empty() || step.resultSlots.size() != 1) continue;
        const int out = step.resultSlots[0];
        const int reader = readers.lastWholeReader(out);
        if (!readers.readOnce(out) || reader < 0 || !exactGeluOf(steps[size_t(reader)], out)) continue;
        Step& gelu = steps[size_t(reader)];
        // A product declared fp16 hands the GELU its sums rounded.
        step.hints.gelu = step.results[0].type.element == ElementType::Float16 ? FusedGelu::OfHalfSums : FusedGelu::OfSums;
        step.results = gelu.results;
        step.resultSlots = gelu.resultSlots;
        dead[size_t(reader)] = true;
    }
    dropSteps(steps, dead);
}

// A linear whose result only an add reads, beside another float value (a
// residual connection), becomes one step that adds that value to its rows as
// they are summed: one op fewer, and its rows pass between threads once.
void fuseResidualIntoLinear(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    // The slot the add sums with `slot`, or -1 when it is no such add.
    auto residualOf = [](const Step& s, int slot) {
        if (s.op != "add" || s.resultSlots.size() != 1 || !isFloatType(s.results[0].type.element) || s.arguments.size() != 2) return -1;
        const Argument* x = s.argument("x");
        const Argument* y = s.argument("y");
        if (!x || !y || x->kind != Argument::Kind::Slot || y->kind != Argument::Kind::Slot) return -1;
        if (x->slot == slot && y->slot != slot) return y->slot;
        if (y->slot == slot && x->slot != slot) return x->slot;
        return -1;
    };
    std::vector<bool> dead(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        Step& step = steps[k];
        if (step.op != "linear" || !step.parts.empty() || step.resultSlots.size() != 1 || !isFloatType(step.results[0].type.element)) continue;
        if (step.hints.gelu != FusedGelu::None) continue;
        const int out = step.resultSlots[0];
        const int reader = readers.lastWholeReader(out);
        if (!readers.readOnce(out) || reader < 0) continue;
        Step& add = steps[size_t(reader)];
        const int residual = residualOf(add, out);
        // The residual must exist when the product runs.
        if (residual < 0 || readers.producer(residual) > int(k)) continue;
        Argument value;
        value.kind = Argument::Kind::Slot;
        value.slot = residual;
        step.hints.residual = std::move(value);
        // The product's declared type is fp16: the add reads it rounded.
        step.hints.residualRoundsSums = step.results[0].type.element == ElementType::Float16;
        step.results = add.results;
        step.resultSlots = add.resultSlots;
        dead[size_t(reader)] = true;
    }
    dropSteps(steps, dead);
}

// add(mul(a, b), mul(c, d)) whose products nothing else reads (a cache
// blended with a step's new row by two masks) becomes one step: one pass
// over the cache instead of three, each with its hand-off.
void fuseSumsOfProducts(std::vector<Step>& steps, const std::set<int>& returned, const std::vector<PlanPort>& inputs) {
    const SlotReaders readers(steps, returned);
    auto soleReader = [&](int slot) { return readers.readOnce(slot) && readers.producer(slot) >= 0; };
    std::map<int, ElementType> slotType;
    for (const auto& port : inputs) slotType[port.slot] = port.type.element;
    for (const auto& step : steps) {
        for (size_t r = 0; r < step.resultSlots.size() && r < step.results.size(); ++r) slotType[step.resultSlots[r]] = step.results[r].type.element;
    }
    auto floatOperand = [&](const Argument& a) {
        if (a.kind == Argument::Kind::Slot) return slotType.count(a.slot) && isFloatType(slotType[a.slot]);
        return a.kind == Argument::Kind::Constant && a.slot == -1 && a.constant.isFloat() && !a.constant.half && a.constant.ptr;
    };
    auto operands = [&](const Step& s, const Argument*& x, const Argument*& y) {
        x = y = nullptr;
        if (!s.parts.empty() || s.resultSlots.size() != 1 || !isFloatType(s.results[0].type.element) || s.arguments.size() != 2) return false;
        x = s.argument("x");
        y = s.argument("y");
        return x && y;
    };
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        const Argument *x = nullptr, *y = nullptr;
        if (step.op != "add" || !operands(step, x, y) || x->kind != Argument::Kind::Slot || y->kind != Argument::Kind::Slot ||
            x->slot == y->slot) {
            continue;
        }
        std::vector<size_t> products;
        for (int slot : {x->slot, y->slot}) {
            if (!soleReader(slot)) break;
            const size_t k = size_t(readers.producer(slot));
            const Argument *a = nullptr, *b = nullptr;
            if (dead[k] || steps[k].op != "mul" || !operands(steps[k], a, b) || !floatOperand(*a) || !floatOperand(*b)) break;
            products.push_back(k);
        }
        if (products.size() != 2) continue;
        std::vector<std::pair<std::string, Argument>> arguments;
        ProductSumHints sum;
        const char* names[4] = {"a", "b", "c", "d"};
        for (size_t p = 0; p < 2; ++p) {
            const Step& mul = steps[products[p]];
            for (const auto& [name, a] : mul.arguments) {
                const size_t operand = 2 * p + (name == "x" ? 0 : 1);
                // A transpose that only this product reads is read through.
                if (a.kind == Argument::Kind::Slot && soleReader(a.slot)) {
                    const Step& t = steps[size_t(readers.producer(a.slot))];
                    const Argument* tx = t.argument("x");
                    const Argument* perm = t.argument("perm");
                    if (!dead[size_t(readers.producer(a.slot))] && t.op == "transpose" && t.parts.empty() && t.resultSlots.size() == 1 && tx &&
                        tx->kind == Argument::Kind::Slot && floatOperand(*tx) && slotType[tx->slot] == t.results[0].type.element && perm &&
                        perm->kind == Argument::Kind::Constant && perm->constant.ptr && !perm->constant.isString()) {
                        arguments.emplace_back(names[operand], *tx);
                        sum.perms[operand] = perm->constant.toInts();
                        dead[size_t(readers.producer(a.slot))] = true;
                        continue;
                    }
                }
                arguments.emplace_back(names[operand], a);
            }
            (p == 0 ? sum.firstRounds : sum.secondRounds) = mul.results[0].type.element == ElementType::Float16;
            dead[products[p]] = true;
        }
        step.arguments = std::move(arguments);
        step.kernel = sumOfProducts;
        step.hints.productSum = std::move(sum);
    }
    dropSteps(steps, dead);
}

// A sum of products that only attention reads as keys or values (directly or
// through a reshape that splits the heads) writes its fp16 values in fp16
// storage: half the bytes written, and half those the attention reads.
void sumsOfProductsForAttentionInHalf(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    std::function<bool(int, bool)> onlyAttention = [&](int slot, bool throughReshape) {
        if (readers.returned(slot) || readers.of(slot).empty()) return false;
        for (const auto& reading : readers.of(slot)) {
            const Step& step = steps[reading.step];
            const bool keyOrValue = step.op == attention && step.parts.empty() && reading.whole && (reading.name == "key" || reading.name == "value");
            const bool reshape = throughReshape && step.op == "reshape" && reading.whole && reading.name == "x" && step.parts.empty() &&
                                 step.resultSlots.size() == 1 && onlyAttention(step.resultSlots[0], false);
            if (!keyOrValue && !reshape) return false;
        }
        return true;
    };
    for (auto& step : steps) {
        if (!step.hints.productSum || step.resultSlots.size() != 1 || step.results[0].type.element != ElementType::Float16) continue;
        if (onlyAttention(step.resultSlots[0], true)) step.hints.halfOutput = true;
    }
}

// A sum of products in fp16 storage that only attention reads as keys or
// values, through a reshape that splits the heads (a step's cache blended
// with its new row, read channel by channel through a transpose), is not run
// on its own: attention takes its operands and blends the rows it reads where
// it reads them, so no blended cache is written and read back, and a step's
// caches take no loop of their own. The sums are the op's own, bit for bit.
void attendToBlendedCaches(std::vector<Step>& steps, const std::set<int>& returned) {
    const SlotReaders readers(steps, returned);
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        if (step.op != attention || !step.parts.empty()) continue;
        for (const std::string name : {"key", "value"}) {
            const HeadSplit heads = headSplitOf(steps, readers, step, name);
            if (!heads.operand) continue;
            Step& reshape = *heads.reshape;
            Step& sum = *heads.source;
            if (!sum.hints.productSum || !sum.hints.halfOutput || sum.resultSlots.size() != 1 || !sum.parts.empty()) continue;
            // [1, rows, width] split into [1, rows, heads, width / heads].
            const auto& blended = sum.results[0].type;
            const auto& split = reshape.results[0].type;
            if (blended.element != ElementType::Float16 || blended.dims.size() != 3 || !known(blended.dims) || blended.dims[0] != 1 ||
                split.dims.size() != 4 || !known(split.dims) || split.dims[0] != 1 || split.dims[1] != blended.dims[1] ||
                split.dims[2] * split.dims[3] != blended.dims[2]) {
                continue;
            }
            auto taken = std::make_shared<BlendedOperand>();
            const char* names[4] = {"a", "b", "c", "d"};
            for (int k = 0; k < 4; ++k) taken->operands[k] = std::move(*sum.argument(names[k]));
            taken->sum = *sum.hints.productSum;
            taken->halfOutput = sum.hints.halfOutput;
            taken->shape = Shape(split.dims.begin(), split.dims.end());
            step.arguments.erase(std::find_if(step.arguments.begin(), step.arguments.end(), [&](const auto& arg) { return arg.first == name; }));
            (name == "key" ? step.hints.keyBlend : step.hints.valueBlend) = std::move(taken);
            dead[size_t(&reshape - steps.data())] = dead[size_t(&sum - steps.data())] = true;
        }
    }
    dropSteps(steps, dead);
}

// Inputs that only sums of products read (on their own, or where attention
// blends its keys or values), each through a slice that takes one packed
// block of it (a layer's part of a stacked cache) and reshapes:
// those take the fp16 values as stored, so a step's caches are not widened
// whole before each layer reads its part.
std::set<int> slotsSumsOfProductsReadAsHalf(const std::vector<Step>& steps, const std::set<int>& returned,
                                            const std::vector<PlanPort>& inputs) {
    const SlotReaders readers(steps, returned);
    auto constant = [](const Step& s, const char* name) -> const Argument* {
        const Argument* a = s.argument(name);
        return a && a->kind == Argument::Kind::Constant ? a : nullptr;
    };
    // An operand of the sum attention blends its keys or values by (attendToBlendedCaches).
    auto blendOperand = [](const Step& step, int slot) {
        if (step.op != attention) return false;
        for (const auto* blend : {step.hints.keyBlend.get(), step.hints.valueBlend.get()}) {
            if (!blend) continue;
            for (const auto& operand : blend->operands) {
                if (operand.kind == Argument::Kind::Slot && operand.slot == slot) return true;
            }
        }
        return false;
    };
    // Read only as an operand of sums of products, directly or through reshapes.
    std::function<bool(int, int)> onlySums = [&](int slot, int depth) {
        if (readers.returned(slot) || readers.of(slot).empty() || depth > 2) return false;
        for (const auto& reading : readers.of(slot)) {
            const Step& step = steps[reading.step];
            const std::string& name = reading.name;
            const bool sum = (step.hints.productSum && reading.whole && (name == "a" || name == "b" || name == "c" || name == "d")) ||
                             (!reading.whole && name.empty() && blendOperand(step, slot));
            const bool reshape = step.op == "reshape" && reading.whole && name == "x" && step.parts.empty() && step.resultSlots.size() == 1 &&
                                 onlySums(step.resultSlots[0], depth + 1);
            if (!sum && !reshape) return false;
        }
        return true;
    };
    std::set<int> out;
    for (const auto& port : inputs) {
        if (port.type.element != ElementType::Float16 || !known(port.type.dims) || readers.of(port.slot).empty()) continue;
        bool all = true;
        for (const auto& reading : readers.of(port.slot)) {
            const Step& step = steps[reading.step];
            // A slice of one packed block: whole in every dimension after the first it cuts, one wide before it.
            const Argument* begin = constant(step, "begin");
            const bool plain = step.op == "slice_by_index" && reading.whole && reading.name == "x" && step.parts.empty() &&
                               step.resultSlots.size() == 1 && begin && step.arguments.size() == 3 && constant(step, "end") &&
                               known(step.results[0].type.dims) && step.results[0].type.element == ElementType::Float16;
            if (!plain) {
                all = false;
                break;
            }
            const auto& cut = step.results[0].type.dims;
            const auto& whole = port.type.dims;
            bool block = cut.size() == whole.size();
            size_t first = 0;
            while (block && first < cut.size() && cut[first] == whole[first]) ++first;
            for (size_t d = 0; block && d < first; ++d) block = cut[d] == 1 || first == cut.size();
            for (size_t d = first + 1; block && d < cut.size(); ++d) block = cut[d] == whole[d];
            if (!block || !onlySums(step.resultSlots[0], 0)) {
                all = false;
                break;
            }
        }
        if (all) out.insert(port.slot);
    }
    return out;
}

// Consecutive linear ops on one input with fp16 weights (the query, key and
// value projections) become one step whose products share a parallel loop:
// one hand-off instead of three, and no worker idles between them.
void groupLinearsOfOneInput(std::vector<Step>& steps) {
    auto input = [](const Step& s) -> const Argument* {
        if (s.op != "linear" || s.results.size() != 1 || !s.parts.empty()) return nullptr;
        const Argument* weight = s.argument("weight");
        if (weight && (weight->kind != Argument::Kind::Constant || !(weight->constant.half || weight->constant.packed) ||
                       weight->constant.rank() != 2)) {
            return nullptr;
        }
        const Argument* x = s.argument("x");
        return x && x->kind == Argument::Kind::Slot ? x : nullptr;
    };
    std::vector<Step> out;
    for (size_t k = 0; k < steps.size();) {
        const Argument* x = input(steps[k]);
        size_t end = k + 1;
        while (x && end < steps.size() && input(steps[end]) && input(steps[end])->slot == x->slot) ++end;
        if (end - k < 2) {
            out.push_back(std::move(steps[k++]));
            continue;
        }
        Step group;
        group.op = "linear";
        group.line = steps[k].line;
        group.arguments.emplace_back("x", *x);
        for (; k < end; ++k) {
            group.results.push_back(steps[k].results[0]);
            group.resultSlots.push_back(steps[k].resultSlots[0]);
            group.parts.push_back(std::move(steps[k]));
        }
        out.push_back(std::move(group));
    }
    steps = std::move(out);
}

bool onlyMovesValues(const std::string& op) {
    static const char* ops[] = {"transpose", "reshape", "concat", "slice_by_index", "slice_by_size", "split",
                                "squeeze", "expand_dims", "identity", "stack", "tile"};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return op == o; });
}

}  // namespace

std::set<int> rewriteSteps(std::vector<Step>& steps, const std::set<int>& returned, const std::vector<PlanPort>& inputs) {
    fuseAttentionTransposes(steps, returned);
    std::set<int> asStored = slotsAttentionReadsAsHalf(steps, returned);
    attendToConcatParts(steps, returned);
    fuseGeluIntoLinear(steps, returned);
    fuseResidualIntoLinear(steps, returned);
    fuseSumsOfProducts(steps, returned, inputs);
    sumsOfProductsForAttentionInHalf(steps, returned);
    attendToBlendedCaches(steps, returned);
    asStored.merge(slotsSumsOfProductsReadAsHalf(steps, returned, inputs));
    groupLinearsOfOneInput(steps);
    for (auto& step : steps) step.movesValues = onlyMovesValues(step.op);
    std::set<int> inputSlots;
    for (const auto& port : inputs) {
        if (port.type.element == ElementType::Float16 && asStored.count(port.slot)) inputSlots.insert(port.slot);
    }
    return inputSlots;
}

// A reshape whose input no later step reads, to a shape the program fixes
// (no dimension inferred or copied): a decoder step runs dozens of them to
// split and join attention heads, each otherwise a copy of the tensor's
// handle and shape with the bookkeeping of an op around it.
void markRenamingReshape(Step& step) {
    if (step.op != "reshape" || step.resultSlots.size() != 1 || !step.parts.empty()) return;
    const Argument* x = step.argument("x");
    const Argument* shape = step.argument("shape");
    if (!x || x->kind != Argument::Kind::Slot || !shape || shape->kind != Argument::Kind::Constant) return;
    if (std::find(step.release.begin(), step.release.end(), x->slot) == step.release.end()) return;
    const Shape want = shape->constant.toInts();
    const auto& declared = step.results[0].type.dims;
    if (want.empty() || want != declared || std::any_of(want.begin(), want.end(), [](int64_t d) { return d <= 0; })) return;
    step.renamedSlot = x->slot;
    step.renamedShape = want;
}

}  // namespace platform::ml
