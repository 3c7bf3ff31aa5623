#include "platform/ml/execution_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>

#include "platform/ml/float16.hpp"

namespace platform::ml {

namespace {

std::string at(int line) { return "model.mil line " + std::to_string(line); }

// A failure of one op of a grouped step, which names that op's own line.
struct PartError : ModelError {
    PartError(int line, const std::string& what) : ModelError(what), line(line) {}
    int line;
};

float fp8e4m3(uint8_t b) {
    int sign = b >> 7, exp = (b >> 3) & 0xf, man = b & 7;
    if (exp == 0xf && man == 7) return NAN;
    float v = exp == 0 ? std::ldexp(float(man) / 8.f, -6) : std::ldexp(1.f + float(man) / 8.f, exp - 7);
    return sign ? -v : v;
}

bool shapeFits(const ValueType& declared, const Shape& actual) {
    if (declared.dims.size() != actual.size()) return false;
    for (size_t k = 0; k < actual.size(); ++k) {
        if (declared.dims[k] >= 0 && declared.dims[k] != actual[k]) return false;
    }
    return true;
}

// Makes a result match its declared element type; fp16 results are rounded
// to fp16 precision unless the op did (`rounded`). Only a buffer this result
// owns alone is changed in place: anything shared (constants, a passed-through
// input) is copied.
Tensor settle(Tensor t, const ValueType& declared, bool shared, bool rounded) {
    bool exclusive = !shared && !t.half && t.hold && t.hold.use_count() == 1;
    if (t.isFloat() && isFloatType(declared.element) && exclusive) {
        if (declared.element == ElementType::Float16 && !rounded) {
            float* values = t.f();
            parallelFor(t.count(), int64_t(1) << 14, [&](int64_t b, int64_t e) { roundToHalfInPlace(values + b, size_t(e - b)); });
        }
        t.type = declared.element;
        return t;
    }
    if (t.type == declared.element) return t;
    if (t.isString() != (declared.element == ElementType::String)) {
        throw ModelError("result is " + elementTypeName(t.type) + " but the program declares " + declared.describe());
    }
    return t.convertedTo(declared.element);
}

bool onlyMovesValues(const std::string& op) {
    static const char* ops[] = {"transpose", "reshape", "concat", "slice_by_index", "slice_by_size", "split",
                                "squeeze", "expand_dims", "identity", "stack", "tile"};
    return std::any_of(std::begin(ops), std::end(ops), [&](const char* o) { return op == o; });
}

// An op that only moves values, on fp16 operands: its results are fp16 values
// already, so they need no rounding pass.
bool movesHalfValues(const Step& step, const std::vector<Tensor>& slots) {
    if (!step.movesValues) return false;
    std::function<bool(const Argument&)> half = [&](const Argument& a) {
        const Tensor* t = a.kind == Argument::Kind::Slot ? &slots[size_t(a.slot)] : a.kind == Argument::Kind::Constant ? &a.constant : nullptr;
        if (t && t->isFloat() && t->type != ElementType::Float16) return false;
        return std::all_of(a.items.begin(), a.items.end(), half);
    };
    return std::all_of(step.arguments.begin(), step.arguments.end(), [&](const auto& arg) { return half(arg.second); });
}

bool isBroadcastOp(const std::string& op) {
    static const char* ops[] = {"add", "sub", "mul", "real_div", "floor_div", "mod", "pow", "maximum", "minimum",
                                "equal", "not_equal", "less", "less_equal", "greater", "greater_equal",
                                "logical_and", "logical_or", "logical_xor"};
    for (const char* o : ops) {
        if (op == o) return true;
    }
    return false;
}

bool isShapePreservingOp(const std::string& op) {
    static const char* ops[] = {"relu", "relu6", "sigmoid", "silu", "tanh", "gelu", "softmax", "exp", "sqrt", "rsqrt",
                                "abs", "cast", "layer_norm", "erf", "square", "log", "clip", "leaky_relu", "softplus"};
    for (const char* o : ops) {
        if (op == o) return true;
    }
    return false;
}

// The result shape some common ops must have given their operands' declared
// shapes; nullopt when unknown ('?' dims) or not worked out here. Checked at
// load so a program that cannot run is refused before its first prediction.
std::optional<Shape> expectedShape(const std::string& op, const std::map<std::string, ValueType>& argTypes) {
    auto known = [&](const char* name) -> std::optional<Shape> {
        auto it = argTypes.find(name);
        if (it == argTypes.end()) return std::nullopt;
        for (int64_t d : it->second.dims) {
            if (d < 0) return std::nullopt;
        }
        return Shape(it->second.dims.begin(), it->second.dims.end());
    };
    if (isBroadcastOp(op)) {
        auto x = known("x"), y = known("y");
        if (!x || !y) return std::nullopt;
        return broadcastShapes(*x, *y);
    }
    if (isShapePreservingOp(op)) return known("x");
    if (op == "linear") {
        auto x = known("x"), w = known("weight");
        if (!x || !w || x->empty() || w->size() != 2) return std::nullopt;
        if (x->back() != (*w)[1]) {
            throw ModelError("linear weight " + shapeText(*w) + " does not fit input " + shapeText(*x));
        }
        Shape out = *x;
        out.back() = (*w)[0];
        return out;
    }
    return std::nullopt;
}

}  // namespace

MultiArrayDataType arrayTypeFor(ElementType type) {
    switch (type) {
        case ElementType::Float16: return MultiArrayDataType::Float16;
        case ElementType::Float64: return MultiArrayDataType::Float64;
        case ElementType::Int8: return MultiArrayDataType::Int8;
        case ElementType::Int32: case ElementType::Int16: case ElementType::UInt16: case ElementType::UInt8:
        case ElementType::Bool: case ElementType::Int64:
            return MultiArrayDataType::Int32;
        default: return MultiArrayDataType::Float32;
    }
}

ElementType elementTypeFor(MultiArrayDataType type) {
    switch (type) {
        case MultiArrayDataType::Float16: return ElementType::Float16;
        case MultiArrayDataType::Float32: return ElementType::Float32;
        case MultiArrayDataType::Float64: return ElementType::Float64;
        case MultiArrayDataType::Int32: return ElementType::Int32;
        case MultiArrayDataType::Int8: return ElementType::Int8;
    }
    return ElementType::Float32;
}

// Large inputs and outputs (a window's cross-attention keys, logits) are
// converted by every worker: one core alone converts slower than memory moves.
void halfToFloatInParallel(const uint16_t* in, float* out, int64_t n) {
    parallelFor(n, int64_t(1) << 16, [&](int64_t b, int64_t e) { convertHalfToFloat(in + b, out + b, size_t(e - b)); });
}

// A product's results lie in the caches of the workers that made them. Where
// both loops have a chunk per thread (the logits of a vocabulary), this one
// cuts the values as the product cut its rows: each thread converts its own.
void floatToHalfInParallel(const float* in, uint16_t* out, int64_t n) {
    parallelFor(n, int64_t(1) << 12, [&](int64_t b, int64_t e) { convertFloatToHalf(in + b, out + b, size_t(e - b)); });
}

namespace {

// fp16 storage for values declared fp16 (fp16 values already, so nothing
// changes but the bytes they take), narrowed by every worker.
Tensor narrowedInParallel(const Tensor& v) {
    if (v.half || !v.isFloat() || !v.ptr) return v;
    Tensor t = Tensor::makeHalf(v.shape);
    floatToHalfInParallel(v.f(), static_cast<uint16_t*>(t.ptr), v.count());
    return t;
}

}  // namespace

Tensor readArray(const MultiArray& array, ElementType type) {
    auto dt = array.dataType();
    // fp16 values read as fp16 need no rounding pass afterwards.
    bool halfAsHalf = dt == MultiArrayDataType::Float16 && type == ElementType::Float16;
    ElementType storage = halfAsHalf ? ElementType::Float16 : isFloatType(type) ? ElementType::Float32 : ElementType::Int32;
    Tensor t = Tensor::make(storage, array.shape());
    int64_t n = t.count();
    if (array.isContiguous() && dt == MultiArrayDataType::Float16 && t.isFloat()) {
        halfToFloatInParallel(static_cast<const uint16_t*>(array.constDataPointer()), t.f(), n);
    } else if (array.isContiguous() && dt == MultiArrayDataType::Float32 && t.isFloat()) {
        std::memcpy(t.f(), array.constDataPointer(), size_t(n) * 4);
    } else if (array.isContiguous() && dt == MultiArrayDataType::Int32 && !t.isFloat()) {
        std::memcpy(t.i(), array.constDataPointer(), size_t(n) * 4);
    } else {
        for (int64_t k = 0; k < n; ++k) {
            double v = array.value(k);
            if (t.isFloat()) {
                t.f()[k] = float(v);
            } else {
                t.i()[k] = int32_t(v);
            }
        }
    }
    return t.convertedTo(type);
}

void writeTensor(const Tensor& t, const MultiArray& array) {
    if (array.shape() != t.shape) {
        throw ModelError("an array of shape " + shapeText(array.shape()) + " cannot hold a value of shape " + shapeText(t.shape));
    }
    int64_t n = t.count();
    auto dt = array.dataType();
    const bool bulk = array.isContiguous() && (t.isFloat() ? dt == MultiArrayDataType::Float16 || dt == MultiArrayDataType::Float32
                                                           : dt == MultiArrayDataType::Int32);
    if (!bulk) {
        for (int64_t k = 0; k < n; ++k) array.setValue(k, t.at(k));
        return;
    }
    array.withMutableBytes([&](void* data) {
        if (dt == MultiArrayDataType::Float16) {
            floatToHalfInParallel(t.f(), static_cast<uint16_t*>(data), n);
        } else if (dt == MultiArrayDataType::Float32) {
            std::memcpy(data, t.f(), size_t(n) * 4);
        } else {
            std::memcpy(data, t.i(), size_t(n) * 4);
        }
    });
}

std::shared_ptr<BlobFile> ExecutionPlan::blobFile(const std::string& path, int line) {
    const std::string prefix = "@model_path/";
    if (path.rfind(prefix, 0) != 0) throw ModelError(at(line) + ": weight path '" + path + "' does not start with @model_path/");
    std::filesystem::path relative = std::filesystem::path(path.substr(prefix.size())).lexically_normal();
    std::string rel = relative.generic_string();
    if (relative.empty() || relative.is_absolute() || rel == ".." || rel.rfind("../", 0) == 0 || rel == ".") {
        throw ModelError(at(line) + ": weight path '" + path + "' leaves the model folder");
    }
    auto it = files_.find(rel);
    if (it != files_.end()) return it->second;
    std::filesystem::path full = folder_ / relative;
    std::error_code ec;
    auto canonicalFolder = std::filesystem::weakly_canonical(folder_, ec);
    auto canonicalFile = std::filesystem::weakly_canonical(full, ec);
    auto inside = canonicalFile.lexically_relative(canonicalFolder).generic_string();
    if (ec || inside.empty() || inside.rfind("..", 0) == 0) {
        throw ModelError(at(line) + ": weight path '" + path + "' leaves the model folder");
    }
    try {
        auto file = BlobFile::open(full, rel);
        files_[rel] = file;
        return file;
    } catch (const ModelError& e) {
        throw ModelError(at(line) + ": " + e.what());
    }
}

namespace {

// Literal numbers pass through int32 or float storage on their way to the declared type; a
// value outside either range has no defined conversion, so it is refused at load.
void checkLiteralRange(double v, ElementType type, int line) {
    bool fits = true;
    if (isFloatType(type)) {
        double largest = 0;
        switch (type) {
            case ElementType::Float16: largest = 65504.0; break;
            case ElementType::Float8E4M3: largest = 448.0; break;
            case ElementType::Float8E5M2: largest = 57344.0; break;
            default: largest = std::numeric_limits<float>::max(); break;  // fp32, bf16, fp64: held as fp32
        }
        fits = !std::isfinite(v) || std::fabs(v) <= largest;
    } else {
        double lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
        switch (type) {
            case ElementType::Bool: lowest = 0, highest = 1; break;
            case ElementType::Int4: lowest = -8, highest = 7; break;
            case ElementType::Int8: lowest = -128, highest = 127; break;
            case ElementType::Int16: lowest = -32768, highest = 32767; break;
            case ElementType::UInt1: case ElementType::UInt2: case ElementType::UInt3: case ElementType::UInt4:
            case ElementType::UInt6: case ElementType::UInt8: case ElementType::UInt16:
                lowest = 0, highest = std::ldexp(1.0, bitWidth(type)) - 1;
                break;
            case ElementType::UInt32: case ElementType::UInt64: lowest = 0; break;
            default: break;  // int32, int64: held as int32
        }
        fits = v >= lowest && v <= highest;  // false for NaN
    }
    if (!fits) {
        std::ostringstream text;
        text << std::setprecision(15) << v;
        throw ModelError(at(line) + ": literal value " + text.str() + " is out of range for " + elementTypeName(type));
    }
}

}  // namespace

Tensor ExecutionPlan::literalTensor(const Literal& lit) {
    const ValueType& type = lit.type;
    if (type.kind != ValueType::Kind::Tensor) throw ModelError(at(lit.line) + ": a compound literal where a tensor is needed");
    Shape shape(type.dims.begin(), type.dims.end());
    if (type.element == ElementType::String) return Tensor::text(lit.strings, shape);
    if (!lit.blob) {
        for (double v : lit.numbers) checkLiteralRange(v, type.element, lit.line);
        Tensor t = Tensor::make(isFloatType(type.element) ? ElementType::Float32 : ElementType::Int32, shape);
        for (size_t k = 0; k < lit.numbers.size(); ++k) {
            if (t.isFloat()) {
                t.f()[k] = float(lit.numbers[k]);
            } else {
                t.i()[k] = int32_t(int64_t(lit.numbers[k]));
            }
        }
        return t.convertedTo(type.element);
    }
    auto key = std::make_pair(lit.blob->path, lit.blob->offset);
    if (auto it = blobCache_.find(key); it != blobCache_.end()) {
        if (it->second.shape != shape || it->second.type != type.element) {
            throw ModelError(at(lit.line) + ": weight at offset " + std::to_string(lit.blob->offset) +
                             " is used with two different types");
        }
        return it->second;
    }
    auto file = blobFile(lit.blob->path, lit.line);
    BlobFile::Blob blob;
    try {
        blob = file->blobAt(lit.blob->offset);
    } catch (const ModelError& e) {
        throw ModelError(at(lit.line) + ": " + e.what());
    }
    std::string where = at(lit.line) + ": " + file->displayName() + ", blob at offset " + std::to_string(lit.blob->offset);
    uint32_t want = blobCode(type.element);
    if (want == 0) throw ModelError(where + ": " + elementTypeName(type.element) + " cannot be stored in a weight file");
    if (blob.dataType != want) {
        throw ModelError(where + ": data type code " + std::to_string(blob.dataType) + " does not match the declared " +
                         type.describe());
    }
    int64_t n = elementCount(shape);
    int bits = bitWidth(type.element);
    uint64_t bytes = (uint64_t(n) * uint64_t(bits) + 7) / 8;
    if (blob.size != bytes) {
        throw ModelError(where + ": holds " + std::to_string(blob.size) + " bytes where " + type.describe() + " needs " +
                         std::to_string(bytes));
    }
    Tensor t;
    const uint8_t* p = blob.data;
    switch (type.element) {
        case ElementType::Float32:
            if (reinterpret_cast<uintptr_t>(p) % 4 == 0) {
                // Shares the mapped file; the file outlives every tensor through `hold`.
                t.type = ElementType::Float32;
                t.shape = shape;
                t.hold = file;
                t.ptr = const_cast<uint8_t*>(p);
            } else {
                t = Tensor::make(ElementType::Float32, shape);
                std::memcpy(t.f(), p, size_t(n) * 4);
            }
            break;
        case ElementType::Float16:
            // Kept as stored: products read the halves and widen them in registers.
            t.type = ElementType::Float16;
            t.shape = shape;
            t.half = true;
            if (reinterpret_cast<uintptr_t>(p) % 2 == 0) {
                t.hold = file;
                t.ptr = const_cast<uint8_t*>(p);
            } else {
                Tensor copy = Tensor::make(ElementType::Float16, shape);
                std::memcpy(copy.ptr, p, size_t(n) * 2);
                t.hold = copy.hold;
                t.ptr = copy.ptr;
            }
            break;
        case ElementType::BFloat16:
        case ElementType::Float8E4M3:
        case ElementType::Float8E5M2: {
            t = Tensor::make(type.element, shape);
            for (int64_t k = 0; k < n; ++k) {
                float v;
                if (type.element == ElementType::BFloat16) {
                    uint16_t b;
                    std::memcpy(&b, p + 2 * k, 2);
                    uint32_t bitsF = uint32_t(b) << 16;
                    std::memcpy(&v, &bitsF, 4);
                } else if (type.element == ElementType::Float8E4M3) {
                    v = fp8e4m3(p[k]);
                } else {
                    v = halfBitsToFloat(uint16_t(p[k]) << 8);
                }
                t.f()[k] = v;
            }
            break;
        }
        default: {
            t = Tensor::make(type.element, shape);
            for (int64_t k = 0; k < n; ++k) {
                int32_t v = 0;
                switch (type.element) {
                    case ElementType::UInt8: v = p[k]; break;
                    case ElementType::Int8: v = int8_t(p[k]); break;
                    case ElementType::Int16: { int16_t x; std::memcpy(&x, p + 2 * k, 2); v = x; break; }
                    case ElementType::UInt16: { uint16_t x; std::memcpy(&x, p + 2 * k, 2); v = x; break; }
                    case ElementType::Int32: std::memcpy(&v, p + 4 * k, 4); break;
                    case ElementType::UInt32: { uint32_t x; std::memcpy(&x, p + 4 * k, 4); v = int32_t(x); break; }
                    default: {
                        // Sub-byte: element k occupies bits [k*bits, k*bits+bits), LSB first.
                        uint64_t bit = uint64_t(k) * uint64_t(bits);
                        uint32_t x = 0;
                        for (int b = 0; b < bits; ++b, ++bit) x |= uint32_t((p[bit / 8] >> (bit % 8)) & 1) << b;
                        v = int32_t(x);
                        if (type.element == ElementType::Int4 && (x & 8)) v -= 16;
                    }
                }
                t.i()[k] = v;
            }
        }
    }
    blobCache_[key] = t;
    return t;
}

Tensor ExecutionPlan::widenedConstant(const Tensor& t) {
    if (!t.half) return t;
    auto key = std::make_pair(t.ptr, t.count());
    auto it = widened_.find(key);
    if (it == widened_.end()) it = widened_.emplace(key, t.widened()).first;
    return it->second.reshaped(t.shape);
}

Argument ExecutionPlan::argument(const Binding& binding, int line, bool keepHalf) {
    Argument a;
    switch (binding.kind) {
        case Binding::Kind::Literal:
            a.kind = Argument::Kind::Constant;
            a.constant = literalTensor(*binding.literal);
            if (!keepHalf) a.constant = widenedConstant(a.constant);
            return a;
        case Binding::Kind::List:
            a.kind = Argument::Kind::List;
            for (const auto& item : binding.items) a.items.push_back(argument(item, line, false));
            return a;
        case Binding::Kind::Variable: {
            auto it = names_.find(binding.name);
            if (it == names_.end()) throw ModelError(at(line) + ": unknown variable '" + binding.name + "'");
            const Value& v = it->second;
            if (v.isConstant) {
                a.kind = Argument::Kind::Constant;
                a.constant = keepHalf ? v.constant : widenedConstant(v.constant);
            } else if (v.stateIndex >= 0) {
                a.kind = Argument::Kind::Constant;  // state handles are resolved by the state ops
                a.slot = -2 - v.stateIndex;
            } else {
                a.kind = Argument::Kind::Slot;
                a.slot = v.slot;
            }
            return a;
        }
    }
    return a;
}

namespace {
bool allConstant(const Argument& a) {
    if (a.kind == Argument::Kind::Slot) return false;
    if (a.kind == Argument::Kind::Constant) return a.slot == -1;
    return std::all_of(a.items.begin(), a.items.end(), allConstant);
}

// The transposes that put heads before sequence positions around attention
// are the only copies of the keys and values an attention step makes: an
// attention op reads (and writes) that layout through strides instead, when
// the transpose has no other reader. Flags name each swapped operand.
bool swapsHeadsAndPositions(const Step& step) {
    if (step.op != "transpose" || step.resultSlots.size() != 1) return false;
    const Argument* perm = nullptr;
    const Argument* x = nullptr;
    for (const auto& [name, a] : step.arguments) {
        if (name == "perm") perm = &a;
        if (name == "x") x = &a;
    }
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

// How many times each slot is read, and which step gives it.
void countReaders(const std::vector<Step>& steps, std::map<int, int>& readers, std::map<int, int>& producer) {
    for (size_t k = 0; k < steps.size(); ++k) {
        std::vector<int> used;
        for (const auto& [name, a] : steps[k].arguments) collectSlots(a, used);
        for (int slot : used) ++readers[slot];
        for (int slot : steps[k].resultSlots) producer[slot] = int(k);
    }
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

void fuseAttentionTransposes(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
    auto soleReader = [&](int slot) { return readers[slot] == 1 && !returned.count(slot); };
    auto flag = [] {
        Argument a;
        a.constant = Tensor::scalarInt(1, ElementType::Bool);
        return a;
    };
    std::vector<bool> dead(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        Step& step = steps[k];
        if (step.op != "scaled_dot_product_attention" || step.resultSlots.size() != 1) continue;
        std::vector<std::pair<std::string, Argument>> flags;
        for (auto& [name, a] : step.arguments) {
            if ((name != "query" && name != "key" && name != "value") || a.kind != Argument::Kind::Slot) continue;
            auto from = producer.find(a.slot);
            if (from == producer.end() || dead[size_t(from->second)] || !soleReader(a.slot)) continue;
            const Step& t = steps[size_t(from->second)];
            if (!swapsHeadsAndPositions(t)) continue;
            for (const auto& [tn, ta] : t.arguments) {
                if (tn == "x") a = ta;
            }
            dead[size_t(from->second)] = true;
            flags.emplace_back("~" + name + "_swapped", flag());
        }
        int out = step.resultSlots[0];
        for (size_t j = k + 1; j < steps.size() && soleReader(out); ++j) {
            Step& t = steps[j];
            bool readsOut = false;
            for (const auto& [tn, ta] : t.arguments) readsOut = readsOut || (tn == "x" && ta.kind == Argument::Kind::Slot && ta.slot == out);
            if (!readsOut) continue;
            if (swapsHeadsAndPositions(t)) {
                step.resultSlots = t.resultSlots;
                step.results = t.results;
                dead[j] = true;
                flags.emplace_back("~output_swapped", flag());
            }
            break;
        }
        for (auto& f : flags) step.arguments.push_back(std::move(f));
    }
    dropSteps(steps, dead);
}

// Slots only attention reads as keys or values, directly or through a
// reshape: those take fp16 values as stored, so a window's cross-attention
// keys and values are never widened. A concat whose fp16 result only
// attention reads (a self-attention cache grown by the step's new key) is
// marked to keep fp16 storage, and its inputs count as read by attention.
std::set<int> slotsAttentionReadsAsHalf(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, std::vector<std::pair<const Step*, std::string>>> readers;
    for (const auto& step : steps) {
        for (const auto& [name, a] : step.arguments) {
            std::vector<int> used;
            collectSlots(a, used);
            for (int slot : used) readers[slot].emplace_back(&step, name);
        }
    }
    auto hasFlag = [](const Step& step, const std::string& flag) {
        return std::any_of(step.arguments.begin(), step.arguments.end(), [&](const auto& a) { return a.first == flag; });
    };
    std::function<bool(int, int)> onlyAttention = [&](int slot, int depth) {
        if (returned.count(slot) || !readers.count(slot)) return false;
        for (const auto& [step, name] : readers[slot]) {
            bool keyOrValue = step->op == "scaled_dot_product_attention" && (name == "key" || name == "value");
            bool reshapeToAttention = depth == 0 && step->op == "reshape" && name == "x" && step->resultSlots.size() == 1 &&
                                      onlyAttention(step->resultSlots[0], depth + 1);
            bool halfConcat = step->op == "concat" && name == "values" && hasFlag(*step, "~half_output");
            if (!keyOrValue && !reshapeToAttention && !halfConcat) return false;
        }
        return true;
    };
    for (auto& step : steps) {
        if (step.op != "concat" || step.resultSlots.size() != 1 || step.results.size() != 1) continue;
        if (step.results[0].type.element != ElementType::Float16 || !onlyAttention(step.resultSlots[0], 0)) continue;
        Argument flag;
        flag.constant = Tensor::scalarInt(1, ElementType::Bool);
        step.arguments.emplace_back("~half_output", std::move(flag));
    }
    std::set<int> out;
    for (const auto& [slot, list] : readers) {
        if (onlyAttention(slot, 0)) out.insert(slot);
    }
    return out;
}

// A concat that grows a key or value cache only for attention, through a
// reshape that splits the heads, is not run: attention is handed the cache
// and the new rows and reads each where it lies, so a step copies no cache.
void attendToConcatParts(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
    auto soleReader = [&](int slot) { return readers[slot] == 1 && !returned.count(slot) && producer.count(slot); };
    auto find = [](Step& step, const std::string& name) -> Argument* {
        for (auto& [n, a] : step.arguments) {
            if (n == name) return &a;
        }
        return nullptr;
    };
    auto known = [](const ValueType& t) {
        return std::all_of(t.dims.begin(), t.dims.end(), [](int64_t d) { return d >= 0; });
    };
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        if (step.op != "scaled_dot_product_attention") continue;
        for (const std::string name : {"key", "value"}) {
            Argument* a = find(step, name);
            if (!a || a->kind != Argument::Kind::Slot || !find(step, "~" + name + "_swapped") || !soleReader(a->slot)) continue;
            Step& reshape = steps[size_t(producer[a->slot])];
            Argument* x = find(reshape, "x");
            if (reshape.op != "reshape" || reshape.resultSlots.size() != 1 || !x || x->kind != Argument::Kind::Slot ||
                !soleReader(x->slot)) {
                continue;
            }
            Step& concat = steps[size_t(producer[x->slot])];
            Argument* values = find(concat, "values");
            Argument* axis = find(concat, "axis");
            Argument* interleave = find(concat, "interleave");
            if (concat.op != "concat" || concat.results.size() != 1 || !find(concat, "~half_output") || !values ||
                values->kind != Argument::Kind::List || !axis || axis->kind != Argument::Kind::Constant || axis->constant.count() != 1 ||
                (interleave && (interleave->kind != Argument::Kind::Constant || interleave->constant.count() != 1 ||
                                interleave->constant.at(0) != 0))) {
                continue;
            }
            // [..., rows, width] split into [..., rows, heads, width / heads], joined along the rows.
            const auto& joined = concat.results[0].type;
            const auto& split = reshape.results[0].type;
            const int64_t rank = int64_t(joined.dims.size());
            int64_t along = int64_t(axis->constant.at(0));
            if (along < 0) along += rank;
            if (rank < 2 || along != rank - 2 || !known(joined) || !known(split) || int64_t(split.dims.size()) != rank + 1 ||
                !std::equal(joined.dims.begin(), joined.dims.end() - 1, split.dims.begin()) ||
                split.dims[size_t(rank - 1)] * split.dims[size_t(rank)] != joined.dims.back() || split.dims[size_t(rank - 1)] < 1) {
                continue;
            }
            Argument heads;
            heads.constant = Tensor::scalarInt(int32_t(split.dims[size_t(rank - 1)]));
            *a = *values;
            step.arguments.emplace_back("~" + name + "_heads", std::move(heads));
            dead[size_t(&reshape - steps.data())] = dead[size_t(&concat - steps.data())] = true;
        }
    }
    dropSteps(steps, dead);
}

// The step that reads each slot as a direct argument (the last one where
// several do); for slots with a single reader.
std::map<int, size_t> readingSteps(const std::vector<Step>& steps) {
    std::map<int, size_t> reader;
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const auto& [name, a] : steps[k].arguments) {
            if (a.kind == Argument::Kind::Slot) reader[a.slot] = k;
        }
    }
    return reader;
}

// A linear whose result only an exact GELU reads becomes one step that
// applies the GELU to its rows as they are summed: one pass over the
// feed-forward activations and one hand-off fewer.
void fuseGeluIntoLinear(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
    const std::map<int, size_t> reader = readingSteps(steps);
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
        if (readers[out] != 1 || returned.count(out) || !reader.count(out) || !exactGeluOf(steps[reader.at(out)], out)) continue;
        Step& gelu = steps[reader.at(out)];
        // 2: the product's declared type is fp16, so the GELU reads it rounded.
        Argument how;
        how.constant = Tensor::scalarInt(step.results[0].type.element == ElementType::Float16 ? 2 : 1);
        step.arguments.emplace_back("~gelu", std::move(how));
        step.results = gelu.results;
        step.resultSlots = gelu.resultSlots;
        dead[reader.at(out)] = true;
    }
    dropSteps(steps, dead);
}

// A linear whose result only an add reads, beside another float value (a
// residual connection), becomes one step that adds that value to its rows as
// they are summed: one op fewer, and its rows pass between threads once.
void fuseResidualIntoLinear(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
    const std::map<int, size_t> reader = readingSteps(steps);
    // The slot the add sums with `slot`, or -1 when it is no such add.
    auto residualOf = [](const Step& s, int slot) {
        if (s.op != "add" || s.resultSlots.size() != 1 || !isFloatType(s.results[0].type.element) || s.arguments.size() != 2) return -1;
        const Argument* x = nullptr;
        const Argument* y = nullptr;
        for (const auto& [name, a] : s.arguments) {
            if (name == "x") x = &a;
            if (name == "y") y = &a;
        }
        if (!x || !y || x->kind != Argument::Kind::Slot || y->kind != Argument::Kind::Slot) return -1;
        if (x->slot == slot && y->slot != slot) return y->slot;
        if (y->slot == slot && x->slot != slot) return x->slot;
        return -1;
    };
    std::vector<bool> dead(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        Step& step = steps[k];
        if (step.op != "linear" || !step.parts.empty() || step.resultSlots.size() != 1 || !isFloatType(step.results[0].type.element)) continue;
        if (std::any_of(step.arguments.begin(), step.arguments.end(), [](const auto& a) { return a.first == "~gelu"; })) continue;
        const int out = step.resultSlots[0];
        if (readers[out] != 1 || returned.count(out) || !reader.count(out)) continue;
        Step& add = steps[reader.at(out)];
        const int residual = residualOf(add, out);
        // The residual must exist when the product runs.
        if (residual < 0 || (producer.count(residual) && producer[residual] > int(k))) continue;
        Argument value;
        value.kind = Argument::Kind::Slot;
        value.slot = residual;
        step.arguments.emplace_back("~residual", std::move(value));
        // The product's declared type is fp16: the add reads it rounded.
        Argument rounds;
        rounds.constant = Tensor::scalarInt(step.results[0].type.element == ElementType::Float16, ElementType::Bool);
        step.arguments.emplace_back("~residual_rounds_sums", std::move(rounds));
        step.results = add.results;
        step.resultSlots = add.resultSlots;
        dead[reader.at(out)] = true;
    }
    dropSteps(steps, dead);
}

// add(mul(a, b), mul(c, d)) whose products nothing else reads (a cache
// blended with a step's new row by two masks) becomes one step: one pass
// over the cache instead of three, each with its hand-off.
void fuseSumsOfProducts(std::vector<Step>& steps, const std::set<int>& returned, const std::vector<ExecutionPlan::Port>& inputs) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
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
        for (const auto& [name, a] : s.arguments) {
            if (name == "x") x = &a;
            if (name == "y") y = &a;
        }
        return x && y;
    };
    const Kernel kernel = findKernel("~sum_of_products");
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        const Argument *x = nullptr, *y = nullptr;
        if (step.op != "add" || !operands(step, x, y) || x->kind != Argument::Kind::Slot || y->kind != Argument::Kind::Slot ||
            x->slot == y->slot) {
            continue;
        }
        std::vector<size_t> products;
        for (int slot : {x->slot, y->slot}) {
            if (readers[slot] != 1 || returned.count(slot) || !producer.count(slot)) break;
            const size_t k = size_t(producer[slot]);
            const Argument *a = nullptr, *b = nullptr;
            if (dead[k] || steps[k].op != "mul" || !operands(steps[k], a, b) || !floatOperand(*a) || !floatOperand(*b)) break;
            products.push_back(k);
        }
        if (products.size() != 2) continue;
        std::vector<std::pair<std::string, Argument>> arguments;
        const char* names[2][2] = {{"a", "b"}, {"c", "d"}};
        for (size_t p = 0; p < 2; ++p) {
            const Step& mul = steps[products[p]];
            for (const auto& [name, a] : mul.arguments) {
                const std::string operand = names[p][name == "x" ? 0 : 1];
                // A transpose that only this product reads is read through.
                if (a.kind == Argument::Kind::Slot && readers[a.slot] == 1 && !returned.count(a.slot) && producer.count(a.slot)) {
                    const size_t t = size_t(producer[a.slot]);
                    const Argument *x = nullptr, *perm = nullptr;
                    for (const auto& [tn, ta] : steps[t].arguments) {
                        if (tn == "x") x = &ta;
                        if (tn == "perm") perm = &ta;
                    }
                    if (!dead[t] && steps[t].op == "transpose" && steps[t].parts.empty() && steps[t].resultSlots.size() == 1 && x &&
                        x->kind == Argument::Kind::Slot && floatOperand(*x) && slotType[x->slot] == steps[t].results[0].type.element &&
                        perm && perm->kind == Argument::Kind::Constant) {
                        arguments.emplace_back(operand, *x);
                        arguments.emplace_back("~" + operand + "_perm", *perm);
                        dead[t] = true;
                        continue;
                    }
                }
                arguments.emplace_back(operand, a);
            }
            Argument rounds;
            rounds.constant = Tensor::scalarInt(mul.results[0].type.element == ElementType::Float16, ElementType::Bool);
            arguments.emplace_back(p == 0 ? "~first_rounds" : "~second_rounds", std::move(rounds));
            dead[products[p]] = true;
        }
        step.arguments = std::move(arguments);
        step.kernel = kernel;
    }
    dropSteps(steps, dead);
}

// Every step that reads each slot, with the argument's name where the slot
// is the whole argument (empty inside a list or a grouped part).
std::map<int, std::vector<std::pair<const Step*, std::string>>> namedReaders(const std::vector<Step>& steps) {
    std::map<int, std::vector<std::pair<const Step*, std::string>>> readers;
    for (const auto& step : steps) {
        auto note = [&](const std::vector<std::pair<std::string, Argument>>& arguments, bool named) {
            for (const auto& [name, a] : arguments) {
                std::vector<int> used;
                collectSlots(a, used);
                for (int slot : used) readers[slot].emplace_back(&step, named && a.kind == Argument::Kind::Slot ? name : std::string());
            }
        };
        note(step.arguments, true);
        for (const auto& part : step.parts) note(part.arguments, false);
    }
    return readers;
}

bool isSumOfProducts(const Step& step) {
    return std::any_of(step.arguments.begin(), step.arguments.end(), [](const auto& a) { return a.first == "~first_rounds"; });
}

// A sum of products that only attention reads as keys or values (directly or
// through a reshape that splits the heads) writes its fp16 values in fp16
// storage: half the bytes written, and half those the attention reads.
void sumsOfProductsForAttentionInHalf(std::vector<Step>& steps, const std::set<int>& returned) {
    const auto readers = namedReaders(steps);
    std::function<bool(int, bool)> onlyAttention = [&](int slot, bool throughReshape) {
        if (returned.count(slot) || !readers.count(slot)) return false;
        for (const auto& [step, name] : readers.at(slot)) {
            const bool keyOrValue = step->op == "scaled_dot_product_attention" && step->parts.empty() && (name == "key" || name == "value");
            const bool reshape = throughReshape && step->op == "reshape" && name == "x" && step->parts.empty() &&
                                 step->resultSlots.size() == 1 && onlyAttention(step->resultSlots[0], false);
            if (!keyOrValue && !reshape) return false;
        }
        return true;
    };
    for (auto& step : steps) {
        if (!isSumOfProducts(step) || step.resultSlots.size() != 1 || step.results[0].type.element != ElementType::Float16) continue;
        if (!onlyAttention(step.resultSlots[0], true)) continue;
        Argument flag;
        flag.constant = Tensor::scalarInt(1, ElementType::Bool);
        step.arguments.emplace_back("~half_output", std::move(flag));
    }
}

// A sum of products in fp16 storage that only attention reads as keys or
// values, through a reshape that splits the heads (a step's cache blended
// with its new row, read channel by channel through a transpose), is not run
// on its own: attention takes its operands and blends the rows it reads where
// it reads them, so no blended cache is written and read back, and a step's
// caches take no loop of their own. The sums are the op's own, bit for bit.
void attendToBlendedCaches(std::vector<Step>& steps, const std::set<int>& returned) {
    std::map<int, int> readers, producer;
    countReaders(steps, readers, producer);
    auto soleReader = [&](int slot) { return readers[slot] == 1 && !returned.count(slot) && producer.count(slot); };
    auto find = [](Step& step, const std::string& name) -> Argument* {
        for (auto& [n, a] : step.arguments) {
            if (n == name) return &a;
        }
        return nullptr;
    };
    auto known = [](const ValueType& t) { return std::all_of(t.dims.begin(), t.dims.end(), [](int64_t d) { return d >= 0; }); };
    std::vector<bool> dead(steps.size(), false);
    for (auto& step : steps) {
        if (step.op != "scaled_dot_product_attention" || !step.parts.empty()) continue;
        for (const std::string name : {"key", "value"}) {
            Argument* a = find(step, name);
            if (!a || a->kind != Argument::Kind::Slot || !find(step, "~" + name + "_swapped") || !soleReader(a->slot)) continue;
            Step& reshape = steps[size_t(producer[a->slot])];
            Argument* x = find(reshape, "x");
            if (reshape.op != "reshape" || !reshape.parts.empty() || reshape.resultSlots.size() != 1 || !x ||
                x->kind != Argument::Kind::Slot || !soleReader(x->slot)) {
                continue;
            }
            Step& sum = steps[size_t(producer[x->slot])];
            if (!isSumOfProducts(sum) || !find(sum, "~half_output") || sum.resultSlots.size() != 1 || !sum.parts.empty()) continue;
            // [1, rows, width] split into [1, rows, heads, width / heads].
            const auto& blended = sum.results[0].type;
            const auto& split = reshape.results[0].type;
            if (blended.element != ElementType::Float16 || blended.dims.size() != 3 || !known(blended) || blended.dims[0] != 1 ||
                split.dims.size() != 4 || !known(split) || split.dims[0] != 1 || split.dims[1] != blended.dims[1] ||
                split.dims[2] * split.dims[3] != blended.dims[2]) {
                continue;
            }
            std::vector<std::pair<std::string, Argument>> taken;
            for (auto& [argName, arg] : sum.arguments) {
                taken.emplace_back("~" + name + "_blend_" + (argName[0] == '~' ? argName.substr(1) : argName), std::move(arg));
            }
            Argument shape;
            shape.constant = Tensor::fromInts(std::vector<int64_t>(split.dims.begin(), split.dims.end()));
            taken.emplace_back("~" + name + "_blend_shape", std::move(shape));
            step.arguments.erase(std::find_if(step.arguments.begin(), step.arguments.end(), [&](const auto& arg) { return arg.first == name; }));
            for (auto& t : taken) step.arguments.push_back(std::move(t));
            dead[size_t(&reshape - steps.data())] = dead[size_t(&sum - steps.data())] = true;
        }
    }
    dropSteps(steps, dead);
}

// Inputs that only sums of products read, each through a slice that takes
// one packed block of it (a layer's part of a stacked cache) and reshapes:
// those take the fp16 values as stored, so a step's caches are not widened
// whole before each layer reads its part.
std::set<int> slotsSumsOfProductsReadAsHalf(const std::vector<Step>& steps, const std::set<int>& returned,
                                            const std::vector<ExecutionPlan::Port>& inputs) {
    const auto readers = namedReaders(steps);
    auto constant = [](const Step& s, const char* name) -> const Argument* {
        for (const auto& [n, a] : s.arguments) {
            if (n == name) return a.kind == Argument::Kind::Constant ? &a : nullptr;
        }
        return nullptr;
    };
    auto known = [](const std::vector<int64_t>& dims) { return std::all_of(dims.begin(), dims.end(), [](int64_t d) { return d >= 0; }); };
    // Read only as an operand of sums of products, directly or through reshapes.
    std::function<bool(int, int)> onlySums = [&](int slot, int depth) {
        if (returned.count(slot) || !readers.count(slot) || depth > 2) return false;
        for (const auto& [step, name] : readers.at(slot)) {
            const bool sum = isSumOfProducts(*step) && (name == "a" || name == "b" || name == "c" || name == "d");
            const bool reshape = step->op == "reshape" && name == "x" && step->parts.empty() && step->resultSlots.size() == 1 &&
                                 onlySums(step->resultSlots[0], depth + 1);
            if (!sum && !reshape) return false;
        }
        return true;
    };
    std::set<int> out;
    for (const auto& port : inputs) {
        if (port.type.element != ElementType::Float16 || !known(port.type.dims) || !readers.count(port.slot)) continue;
        bool all = true;
        for (const auto& [step, name] : readers.at(port.slot)) {
            // A slice of one packed block: whole in every dimension after the first it cuts, one wide before it.
            const Argument* begin = constant(*step, "begin");
            const bool plain = step->op == "slice_by_index" && name == "x" && step->parts.empty() && step->resultSlots.size() == 1 && begin &&
                               step->arguments.size() == 3 && constant(*step, "end") && known(step->results[0].type.dims) &&
                               step->results[0].type.element == ElementType::Float16;
            if (!plain) {
                all = false;
                break;
            }
            const auto& cut = step->results[0].type.dims;
            const auto& whole = port.type.dims;
            bool block = cut.size() == whole.size();
            size_t first = 0;
            while (block && first < cut.size() && cut[first] == whole[first]) ++first;
            for (size_t d = 0; block && d < first; ++d) block = cut[d] == 1 || first == cut.size();
            for (size_t d = first + 1; block && d < cut.size(); ++d) block = cut[d] == whole[d];
            if (!block || !onlySums(step->resultSlots[0], 0)) {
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
        const Argument* x = nullptr;
        for (const auto& [name, a] : s.arguments) {
            if (name == "x") x = &a;
            if (name == "weight" && (a.kind != Argument::Kind::Constant || !a.constant.half || a.constant.rank() != 2)) return nullptr;
        }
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
// A reshape whose input no later step reads, to a shape the program fixes
// (no dimension inferred or copied): a decoder step runs dozens of them to
// split and join attention heads, each otherwise a copy of the tensor's
// handle and shape with the bookkeeping of an op around it.
void markRenamingReshape(Step& step) {
    if (step.op != "reshape" || step.resultSlots.size() != 1 || !step.parts.empty()) return;
    const Argument* x = nullptr;
    const Argument* shape = nullptr;
    for (const auto& [name, a] : step.arguments) {
        if (name == "x") x = &a;
        if (name == "shape") shape = &a;
    }
    if (!x || x->kind != Argument::Kind::Slot || !shape || shape->kind != Argument::Kind::Constant) return;
    if (std::find(step.release.begin(), step.release.end(), x->slot) == step.release.end()) return;
    const Shape want = shape->constant.toInts();
    const auto& declared = step.results[0].type.dims;
    if (want.empty() || want != declared || std::any_of(want.begin(), want.end(), [](int64_t d) { return d <= 0; })) return;
    step.renamedSlot = x->slot;
    step.renamedShape = want;
}

// Renames the slot as markRenamingReshape found it may be; false (nothing
// moved) where the tensor does not fit, so the op itself reports why.
bool renameForReshape(const Step& step, std::vector<Tensor>& slots) {
    Tensor& x = slots[size_t(step.renamedSlot)];
    if (!x.ptr || x.isString() || x.type != step.results[0].type.element || x.count() != elementCount(step.renamedShape)) return false;
    Tensor t = std::move(x);
    t.shape = step.renamedShape;
    slots[size_t(step.resultSlots[0])] = std::move(t);
    return true;
}

}  // namespace

size_t ExecutionPlan::weightBytes() const {
    size_t bytes = 0;
    for (const auto& [name, file] : files_) bytes += file->size();
    return bytes;
}

ExecutionPlan::ExecutionPlan(const Function& function, const std::filesystem::path& folder)
    : folder_(folder), opset_(function.opsetVersion) {
    for (const auto& p : function.parameters) {
        if (names_.count(p.name)) throw ModelError(at(function.line) + ": parameter '" + p.name + "' is declared twice");
        Value v;
        v.type = p.type;
        Port port{p.name, p.type, -1, {}};
        if (p.type.kind == ValueType::Kind::State) {
            v.stateIndex = int(states_.size());
            states_.push_back(port);
        } else if (p.type.kind == ValueType::Kind::Tensor) {
            v.slot = port.slot = slotCount_++;
            inputs_.push_back(port);
        } else {
            throw ModelError(at(function.line) + ": parameter '" + p.name + "' has an unsupported type");
        }
        names_[p.name] = v;
    }
    // The weight files first: what they hold bounds what folding the constants may make.
    std::function<void(const Binding&, int)> openWeights = [&](const Binding& b, int line) {
        if (b.kind == Binding::Kind::Literal && b.literal && b.literal->blob) blobFile(b.literal->blob->path, line);
        for (const auto& item : b.items) openWeights(item, line);
    };
    for (const auto& s : function.statements) {
        for (const auto& argument : s.arguments) openWeights(argument.second, s.line);
    }
    const TensorByteLimit limit(TensorByteLimit::forModel(weightBytes()));
    std::vector<int> lastUse;
    for (const auto& s : function.statements) {
        std::string place = at(s.line) + ", op '" + s.op + "'";
        Step step;
        step.op = s.op;
        step.line = s.line;
        if (!isStateOp(s.op)) {
            step.kernel = findKernel(s.op);
            if (!step.kernel) throw ModelError(place + ": unsupported op '" + s.op + "'");
        }
        bool constant = !isStateOp(s.op);
        for (const auto& [name, binding] : s.arguments) {
            Argument a = argument(binding, s.line, takesHalfWeights(s.op, name));
            bool stateHandle = a.kind == Argument::Kind::Constant && a.slot <= -2;
            if (stateHandle && !(isStateOp(s.op) && (name == "input" || name == "state"))) {
                throw ModelError(place + ": state '" + binding.name + "' can only be read or written by the state ops");
            }
            constant = constant && allConstant(a);
            step.arguments.emplace_back(name, std::move(a));
        }
        step.results = s.results;
        for (const auto& r : s.results) {
            if (names_.count(r.name)) throw ModelError(place + ": variable '" + r.name + "' is assigned twice");
            if (r.type.kind != ValueType::Kind::Tensor) throw ModelError(place + ": result '" + r.name + "' has an unsupported type");
        }
        if (constant) {
            // Every input is known now: run it once here (const, constexpr_*, shape arithmetic).
            std::vector<Tensor> none;
            OpContext ctx(step, none, opset_);
            try {
                step.kernel(ctx);
            } catch (const ModelError& e) {
                throw ModelError(place + ": " + e.what());
            } catch (const std::exception& e) {
                throw ModelError(place + ": " + e.what());
            }
            if (ctx.outputs.size() != s.results.size()) throw ModelError(place + ": gives a different number of results than declared");
            for (size_t k = 0; k < s.results.size(); ++k) {
                const auto& r = s.results[k];
                Tensor t;
                try {
                    t = settle(std::move(ctx.outputs[k]), r.type, ctx.outputsAreViews, ctx.outputsRounded);
                } catch (const ModelError& e) {
                    throw ModelError(place + ": " + e.what());
                }
                if (!shapeFits(r.type, t.shape)) {
                    throw ModelError(place + ": shape mismatch for '" + r.name + "': declared " + r.type.describe() +
                                     ", computed " + shapeText(t.shape));
                }
                Value v;
                v.type = r.type;
                v.isConstant = true;
                v.constant = std::move(t);
                names_[r.name] = std::move(v);
            }
            continue;
        }
        if (s.results.size() == 1) {
            std::map<std::string, ValueType> argTypes;
            for (const auto& [name, binding] : s.arguments) {
                if (binding.kind == Binding::Kind::Variable && names_.count(binding.name)) {
                    argTypes[name] = names_[binding.name].type;
                } else if (binding.kind == Binding::Kind::Literal) {
                    argTypes[name] = binding.literal->type;
                }
            }
            std::optional<Shape> expected;
            try {
                expected = expectedShape(s.op, argTypes);
            } catch (const ModelError& e) {
                throw ModelError(place + ": " + e.what());
            }
            if (expected && !shapeFits(s.results[0].type, *expected)) {
                throw ModelError(place + ": shape mismatch for '" + s.results[0].name + "': declared " +
                                 s.results[0].type.describe() + ", but the operands give " + shapeText(*expected));
            }
        }
        for (const auto& r : s.results) {
            Value v;
            v.type = r.type;
            v.slot = slotCount_++;
            step.resultSlots.push_back(v.slot);
            names_[r.name] = v;
        }
        if (s.op == "read_state" || s.op == "write_state" || s.op == "coreml_update_state") {
            bool ok = false;
            for (const auto& [name, a] : step.arguments) {
                if ((name == "input" || name == "state") && a.kind == Argument::Kind::Constant && a.slot <= -2) ok = true;
            }
            if (!ok) throw ModelError(place + ": 'input' must name a state parameter");
            size_t wantResults = s.op == "write_state" ? 0 : 1;
            if (s.results.size() != wantResults) throw ModelError(place + ": wrong number of results");
        }
        steps_.push_back(std::move(step));
    }
    std::set<int> returned;
    for (const auto& name : function.outputs) {
        auto it = names_.find(name);
        if (it != names_.end() && !it->second.isConstant) returned.insert(it->second.slot);
    }
    fuseAttentionTransposes(steps_, returned);
    auto halfSlots = slotsAttentionReadsAsHalf(steps_, returned);
    for (auto& port : inputs_) port.readAsHalf = port.type.element == ElementType::Float16 && halfSlots.count(port.slot);
    attendToConcatParts(steps_, returned);
    fuseGeluIntoLinear(steps_, returned);
    fuseResidualIntoLinear(steps_, returned);
    fuseSumsOfProducts(steps_, returned, inputs_);
    sumsOfProductsForAttentionInHalf(steps_, returned);
    attendToBlendedCaches(steps_, returned);
    for (int slot : slotsSumsOfProductsReadAsHalf(steps_, returned, inputs_)) {
        for (auto& port : inputs_) port.readAsHalf = port.readAsHalf || port.slot == slot;
    }
    groupLinearsOfOneInput(steps_);
    for (auto& step : steps_) step.movesValues = onlyMovesValues(step.op);
    lastUse.assign(size_t(slotCount_), -1);
    for (size_t k = 0; k < steps_.size(); ++k) {
        std::vector<int> used;
        for (const auto& [name, a] : steps_[k].arguments) collectSlots(a, used);
        for (int slot : used) lastUse[size_t(slot)] = int(k);
    }
    for (const auto& name : function.outputs) {
        auto it = names_.find(name);
        if (it == names_.end()) throw ModelError(at(function.line) + ": returned variable '" + name + "' is not defined");
        const Value& v = it->second;
        if (v.stateIndex >= 0) throw ModelError(at(function.line) + ": a state cannot be returned");
        outputs_.push_back(Port{name, v.type, v.isConstant ? -1 : v.slot, widenedConstant(v.constant)});
        if (!v.isConstant) lastUse[size_t(v.slot)] = int(steps_.size());  // kept to the end
    }
    for (int slot = 0; slot < slotCount_; ++slot) {
        int k = lastUse[size_t(slot)];
        if (k >= 0 && k < int(steps_.size())) steps_[size_t(k)].release.push_back(slot);
    }
    // Results nobody reads are dropped right after their step.
    for (size_t k = 0; k < steps_.size(); ++k) {
        for (int slot : steps_[k].resultSlots) {
            if (lastUse[size_t(slot)] < 0) steps_[k].release.push_back(slot);
        }
    }
    for (auto& step : steps_) markRenamingReshape(step);
    std::vector<Regions::Input> regionInputs;
    for (const auto& port : inputs_) regionInputs.push_back({port.slot, &port.type});
    regions_ = Regions(steps_, regionInputs, returned, slotCount_);
    for (const auto& port : outputs_) outputSlots_.push_back(port.slot);
}

void ExecutionPlan::execute(const Step& step, std::vector<Tensor>& slots, State* state) const {
    if (isStateOp(step.op)) {
        int index = -1;
        for (const auto& [name, a] : step.arguments) {
            // Only the state handle: another argument of the same name is not one.
            if ((name == "input" || name == "state") && a.kind == Argument::Kind::Constant && a.slot <= -2) index = -2 - a.slot;
        }
        if (!state) throw ModelError("the model is stateful; call prediction with a state");
        const Port& port = states_[size_t(index)];
        MultiArray buffer = state->multiArray(port.name);
        if (step.op != "read_state") {
            OpContext ctx(step, slots, opset_);
            Tensor data = ctx.in(step.op == "write_state" ? "data" : "value");
            writeTensor(data, buffer);
        }
        if (step.op != "write_state") slots[size_t(step.resultSlots[0])] = readArray(buffer, step.results[0].type.element);
        return;
    }
    OpContext ctx(step, slots, opset_);
    if (step.parts.empty()) {
        step.kernel(ctx);
    } else {
        size_t part = 0;
        try {
            ctx.outputs = runLinearGroup(step.parts, slots, opset_, part, ctx.outputsRounded);
        } catch (const ModelError& e) {
            throw PartError(step.parts[part].line, e.what());
        }
    }
    if (ctx.outputs.size() != step.results.size()) throw ModelError("gives a different number of results than declared");
    for (size_t k = 0; k < step.results.size(); ++k) {
        const auto& r = step.results[k];
        Tensor t = settle(std::move(ctx.outputs[k]), r.type, ctx.outputsAreViews || movesHalfValues(step, slots), ctx.outputsRounded);
        if (!shapeFits(r.type, t.shape)) {
            throw ModelError("shape mismatch for '" + r.name + "': declared " + r.type.describe() + ", computed " + shapeText(t.shape));
        }
        slots[size_t(step.resultSlots[k])] = std::move(t);
    }
}

std::shared_ptr<DictionaryFeatureProvider> ExecutionPlan::run(const FeatureProvider& input, State* state,
                                                              const std::map<std::string, MultiArrayDataType>& outputTypes,
                                                              const std::map<std::string, MultiArray>& backings,
                                                              KeptValues* kept, int64_t* reused) const {
    for (const auto& backing : backings) {
        const std::string& name = backing.first;
        bool known = std::any_of(outputs_.begin(), outputs_.end(), [&](const Port& p) { return p.name == name; });
        if (!known) throw ModelError("output backing '" + name + "' names no output of the model");
        if (!backing.second.valid()) throw ModelError("output backing '" + name + "' is an empty array");
    }
    std::vector<std::optional<FeatureValue>> values(inputs_.size());
    for (size_t i = 0; i < inputs_.size(); ++i) {
        const Port& port = inputs_[i];
        values[i] = input.featureValue(port.name);
        if (!values[i]) throw ModelError("missing input '" + port.name + "'");
        const MultiArray* array = values[i]->multiArrayValue();
        if (!array || !array->valid()) throw ModelError("input '" + port.name + "' must be a multi-array");
        if (!shapeFits(port.type, array->shape())) {
            throw ModelError("input '" + port.name + "' has shape " + shapeText(array->shape()) + " but the model takes " +
                             port.type.describe());
        }
    }
    if (!states_.empty() && !state) throw ModelError("the model is stateful; call prediction with a state");
    // What the model brings bounds what one of its values may take.
    size_t brought = weightBytes();
    for (const auto& value : values) brought += size_t(value->multiArrayValue()->count()) * 4;
    if (state) {
        for (const auto& [name, buffer] : state->buffers()) brought += size_t(buffer.count()) * 4;
    }
    const TensorByteLimit limit(TensorByteLimit::forModel(brought));
    serveRecycledBuffers(this);

    // Regions whose inputs hold what they held when their values were kept
    // take those values; what the others compute may be kept.
    std::vector<const MultiArray*> arrays;
    for (const auto& value : values) arrays.push_back(value->multiArrayValue());
    RegionUse reuse(regions_, steps_, outputSlots_, slotCount_, kept, arrays);
    const bool anyTaken = reuse.anyTaken();
    const Regions::StepsToRun& toRun = reuse.toRun();

    std::vector<Tensor> slots(static_cast<size_t>(slotCount_));
    std::vector<std::shared_ptr<void>> readInPlace;  // inputs whose storage slots share
    for (size_t i = 0; i < inputs_.size(); ++i) {
        const Port& port = inputs_[i];
        if (anyTaken && !toRun.slots[size_t(port.slot)]) continue;  // only taken regions read it
        const MultiArray* array = values[i]->multiArrayValue();
        if (port.readAsHalf && array->dataType() == MultiArrayDataType::Float16 && array->isContiguous()) {
            Tensor t;
            t.type = ElementType::Float16;
            t.shape = array->shape();
            t.half = true;
            t.ptr = const_cast<void*>(array->constDataPointer());  // read only
            t.hold = std::make_shared<FeatureValue>(*values[i]);  // shares the caller's storage for this prediction
            if (reuse.anyKept()) readInPlace.push_back(t.hold);
            slots[size_t(port.slot)] = std::move(t);
        } else {
            slots[size_t(port.slot)] = readArray(*array, port.type.element);
        }
    }
    reuse.place(slots);
    if (reused) *reused += reuse.takenCount();

    for (size_t k = 0; k < steps_.size(); ++k) {
        const Step& step = steps_[k];
        if (anyTaken && !toRun.steps[k]) {
            for (int slot : step.release) slots[size_t(slot)] = Tensor();
            continue;
        }
        if (step.renamedSlot < 0 || !renameForReshape(step, slots)) {
            try {
                execute(step, slots, state);
            } catch (const PartError& e) {
                throw ModelError(at(e.line) + ", op '" + step.op + "': " + e.what());
            } catch (const ModelError& e) {
                throw ModelError(at(step.line) + ", op '" + step.op + "': " + e.what());
            } catch (const std::exception& e) {
                throw ModelError(at(step.line) + ", op '" + step.op + "': " + e.what());
            }
        }
        for (int slot : regions_.narrowed(k)) slots[size_t(slot)] = narrowedInParallel(slots[size_t(slot)]);
        reuse.gave(k, slots, readInPlace);
        for (int slot : step.release) slots[size_t(slot)] = Tensor();
    }
    reuse.keep();
    // Every backing is checked before any is written, so a misfit leaves them all untouched.
    auto outputTensor = [&](const Port& port) -> const Tensor& { return port.slot >= 0 ? slots[size_t(port.slot)] : port.constant; };
    auto outputType = [&](const Port& port) {
        auto it = outputTypes.find(port.name);
        return it != outputTypes.end() ? it->second : arrayTypeFor(port.type.element);
    };
    for (const auto& port : outputs_) {
        auto backing = backings.find(port.name);
        if (backing == backings.end()) continue;
        const MultiArray& b = backing->second;
        if (b.dataType() != outputType(port)) {
            throw ModelError("output backing '" + port.name + "' holds " + dataTypeName(b.dataType()) + " but the output is " +
                             dataTypeName(outputType(port)));
        }
        if (b.shape() != outputTensor(port).shape) {
            throw ModelError("output backing '" + port.name + "' has shape " + shapeText(b.shape()) + " but the output has " +
                             shapeText(outputTensor(port).shape));
        }
    }
    auto out = std::make_shared<DictionaryFeatureProvider>();
    for (const auto& port : outputs_) {
        const Tensor& t = outputTensor(port);
        auto backing = backings.find(port.name);
        // writeTensor writes every element of a fresh array: it need not be zeroed first.
        MultiArray array = backing != backings.end() ? backing->second : MultiArray::unfilled(t.shape, outputType(port));
        writeTensor(t, array);
        out->set(port.name, std::move(array));
    }
    return out;
}

void ExecutionPlan::prefetch() const {
    for (const auto& [name, file] : files_) file->prefetch();
}

}  // namespace platform::ml
