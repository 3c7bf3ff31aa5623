#include "platform/ml/execution_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>

#include "platform/ml/array_conversion.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/folder_path.hpp"
#include "platform/ml/plan_passes.hpp"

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

// The broadcast ops on numbers, whose fp16 constants are widened where read when large.
bool isArithmeticOp(const std::string& op) {
    static const char* ops[] = {"add", "sub", "mul", "real_div", "maximum", "minimum"};
    for (const char* o : ops) {
        if (op == o) return true;
    }
    return false;
}
// Elements from which an fp16 constant widened would take a recycled block of its own.
constexpr int64_t largeHalfCount = 32 * 1024;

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
    const auto resolved = FolderPath::resolve(full, folder_);
    if (resolved.place == FolderPath::Place::unresolved) {
        throw ModelError(at(line) + ": weight file " + rel + " cannot be resolved: " + resolved.unresolvedReason());
    }
    if (resolved.place == FolderPath::Place::outside) {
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
    std::shared_ptr<BlobFile> file;
    const BlobFile::Blob blob = checkedBlob(lit, file);
    const int64_t n = elementCount(shape);
    const int bits = bitWidth(type.element);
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
            if (bits < 8) {
                // Sub-byte: element k occupies bits [k*bits, k*bits+bits), LSB first.
                CodeStream codes;
                codes.bytes = p;
                codes.size = blob.size;
                codes.bits = bits;
                codes.isSigned = type.element == ElementType::Int4;
                codes.unpack(0, n, t.i());
                break;
            }
            for (int64_t k = 0; k < n; ++k) {
                int32_t v = 0;
                switch (type.element) {
                    case ElementType::UInt8: v = p[k]; break;
                    case ElementType::Int8: v = int8_t(p[k]); break;
                    case ElementType::Int16: { int16_t x; std::memcpy(&x, p + 2 * k, 2); v = x; break; }
                    case ElementType::UInt16: { uint16_t x; std::memcpy(&x, p + 2 * k, 2); v = x; break; }
                    case ElementType::Int32: std::memcpy(&v, p + 4 * k, 4); break;
                    case ElementType::UInt32: { uint32_t x; std::memcpy(&x, p + 4 * k, 4); v = int32_t(x); break; }
                    default: break;
                }
                t.i()[k] = v;
            }
        }
    }
    blobCache_[key] = t;
    return t;
}

BlobFile::Blob ExecutionPlan::checkedBlob(const Literal& lit, std::shared_ptr<BlobFile>& file) {
    const ValueType& type = lit.type;
    file = blobFile(lit.blob->path, lit.line);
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
    const int64_t n = elementCount(Shape(type.dims.begin(), type.dims.end()));
    const uint64_t bytes = (uint64_t(n) * uint64_t(bitWidth(type.element)) + 7) / 8;
    if (blob.size != bytes) {
        throw ModelError(where + ": holds " + std::to_string(blob.size) + " bytes where " + type.describe() + " needs " +
                         std::to_string(bytes));
    }
    return blob;
}

Tensor ExecutionPlan::widenedConstant(const Tensor& t) {
    if (!t.half) return t;
    auto key = std::make_pair(t.ptr, t.count());
    auto it = widened_.find(key);
    if (it == widened_.end()) it = widened_.emplace(key, t.widened()).first;
    return it->second.reshaped(t.shape);
}

Argument ExecutionPlan::argument(const Binding& binding, int line, bool keepHalf, bool keepPacked) {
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
            Value& v = it->second;
            if (v.deferred && keepPacked) {
                if (!v.packTried) {
                    v.packTried = true;
                    v.packed = packedWeight(*v.deferred);
                    if (v.packed && !shapeFits(v.type, v.packed->shape)) v.packed = nullptr;
                }
                if (v.packed) {
                    a.kind = Argument::Kind::Constant;
                    a.constant.type = v.type.element;
                    a.constant.shape = v.packed->shape;
                    a.constant.packed = v.packed;
                    return a;
                }
            }
            if (v.deferred) {
                foldDeferred(binding.name);
                return argument(binding, line, keepHalf, false);
            }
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

void ExecutionPlan::checkWeightFiles(bool afterRun) const {
    for (const auto& [name, file] : files_) file->checkUnchanged(afterRun);
}

ExecutionPlan::ExecutionPlan(const Function& function, const std::filesystem::path& folder)
    : folder_(folder), opset_(function.opsetVersion) {
    declareParameters(function);
    openWeightFiles(function);
    // What the weight files hold bounds what folding the constants may make.
    const TensorByteLimit limit(TensorByteLimit::forModel(weightBytes()));
    for (const auto& statement : function.statements) addStatement(statement);
    foldUnread();
    std::set<int> returned;
    for (const auto& name : function.outputs) {
        auto it = names_.find(name);
        if (it != names_.end() && !it->second.isConstant) returned.insert(it->second.slot);
    }
    const std::set<int> asStored = rewriteSteps(steps_, returned, inputs_);
    for (auto& port : inputs_) port.readAsHalf = asStored.count(port.slot) != 0;
    declareOutputs(function);
    for (auto& [name, v] : names_) v.deferred = nullptr;  // the statements are the caller's
    layOutReleases();
    for (auto& step : steps_) markRenamingReshape(step);
    std::vector<Regions::Input> regionInputs;
    for (const auto& port : inputs_) regionInputs.push_back({port.slot, &port.type});
    regions_ = Regions(steps_, regionInputs, returned, slotCount_);
    std::set<const PackedWeight*> packed;
    std::function<void(const Step&)> count = [&](const Step& step) {
        for (const auto& [name, a] : step.arguments) {
            if (a.kind == Argument::Kind::Constant && a.constant.packed && packed.insert(a.constant.packed.get()).second) {
                packedBytes_ += a.constant.packed->storedBytes();
            }
        }
        for (const auto& part : step.parts) count(part);
    };
    for (const auto& step : steps_) count(step);
}

void ExecutionPlan::declareParameters(const Function& function) {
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
}

void ExecutionPlan::openWeightFiles(const Function& function) {
    std::function<void(const Binding&, int)> open = [&](const Binding& b, int line) {
        if (b.kind == Binding::Kind::Literal && b.literal && b.literal->blob) blobFile(b.literal->blob->path, line);
        for (const auto& item : b.items) open(item, line);
    };
    for (const auto& s : function.statements) {
        for (const auto& argument : s.arguments) open(argument.second, s.line);
    }
}

void ExecutionPlan::addStatement(const Statement& s) {
    const std::string place = at(s.line) + ", op '" + s.op + "'";
    if (defer(s, place)) return;
    bool constant = false;
    Step step = stepFor(s, place, constant);
    if (constant) {
        foldConstant(step, place);
        return;
    }
    if (s.results.size() == 1) checkExpectedShape(s, place);
    for (const auto& r : s.results) {
        Value v;
        v.type = r.type;
        v.slot = slotCount_++;
        step.resultSlots.push_back(v.slot);
        names_[r.name] = v;
    }
    if (isStateOp(s.op)) {
        if (stateIndex(step) < 0) throw ModelError(place + ": 'input' must name a state parameter");
        size_t wantResults = s.op == "write_state" ? 0 : 1;
        if (s.results.size() != wantResults) throw ModelError(place + ": wrong number of results");
    }
    steps_.push_back(std::move(step));
}

namespace {

bool decompresses(const std::string& op) {
    return op == "constexpr_lut_to_dense" || op == "constexpr_blockwise_shift_scale" || op == "constexpr_sparse_to_dense" ||
           op == "constexpr_lut_to_sparse" || op == "constexpr_sparse_blockwise_shift_scale";
}

}  // namespace

bool ExecutionPlan::defer(const Statement& s, const std::string& place) {
    if (!decompresses(s.op)) return false;
    std::function<bool(const Binding&)> constant = [&](const Binding& b) {
        if (b.kind == Binding::Kind::Variable) {
            auto it = names_.find(b.name);
            return it != names_.end() && it->second.isConstant;
        }
        return std::all_of(b.items.begin(), b.items.end(), constant);
    };
    for (const auto& [name, binding] : s.arguments) {
        if (!constant(binding)) return false;
    }
    for (const auto& r : s.results) {
        if (names_.count(r.name)) throw ModelError(place + ": variable '" + r.name + "' is assigned twice");
        if (r.type.kind != ValueType::Kind::Tensor) throw ModelError(place + ": result '" + r.name + "' has an unsupported type");
    }
    for (const auto& r : s.results) {
        Value v;
        v.type = r.type;
        v.isConstant = true;
        v.deferred = &s;
        names_[r.name] = std::move(v);
    }
    return true;
}

void ExecutionPlan::foldDeferred(const std::string& name) {
    const Statement& s = *names_.at(name).deferred;
    const std::string place = at(s.line) + ", op '" + s.op + "'";
    for (const auto& r : s.results) names_.erase(r.name);  // defined again by the fold
    bool constant = false;
    Step step = stepFor(s, place, constant);
    foldConstant(step, place);
}

std::shared_ptr<const PackedWeight> ExecutionPlan::packedWeight(const Statement& statement) {
    // Local to the plan's own member: it reads the plan's names and files.
    struct Source : PackedSource {
        ExecutionPlan& plan;
        int line;
        Source(ExecutionPlan& plan, int line) : plan(plan), line(line) {}
        std::optional<CodeStream> codes(const Binding& b) const override {
            ValueType type;
            std::optional<Tensor> value;
            CodeStream c;
            if (b.kind == Binding::Kind::Literal && b.literal && b.literal->blob) {
                type = b.literal->type;
                std::shared_ptr<BlobFile> file;
                const BlobFile::Blob blob = plan.checkedBlob(*b.literal, file);
                c.hold = file;
                c.bytes = blob.data;
                c.size = blob.size;
            } else if (b.kind == Binding::Kind::Literal && b.literal) {
                type = b.literal->type;
            } else if (b.kind == Binding::Kind::Variable) {
                const Value& v = plan.names_.at(b.name);
                if (v.deferred || !v.isConstant) return std::nullopt;
                type = v.type;
            } else {
                return std::nullopt;
            }
            const ElementType e = type.element;
            const bool isFloat = e == ElementType::Float16 || e == ElementType::Float32;
            const bool integer = (e >= ElementType::UInt1 && e <= ElementType::UInt8) || e == ElementType::Int4 || e == ElementType::Int8;
            if (!isFloat && !integer) return std::nullopt;
            c.bits = bitWidth(e);
            c.isSigned = e == ElementType::Int4 || e == ElementType::Int8;
            c.isFloat = isFloat;
            c.count = elementCount(shapeOf(b));
            if (c.bytes) {
                if (isFloat && reinterpret_cast<uintptr_t>(c.bytes) % 4 != 0) return std::nullopt;
                return c;
            }
            // Written inline (small models): packed here.
            const Tensor t = tensor(b);
            if (isFloat) {
                auto storage = std::make_shared<std::vector<float>>(t.toFloats());
                CodeStream f;
                f.bytes = reinterpret_cast<const uint8_t*>(storage->data());
                f.size = storage->size() * 4;
                f.hold = storage;
                f.bits = 32;
                f.isFloat = true;
                f.count = int64_t(storage->size());
                return f;
            }
            return packCodes(t.toInts(), c.bits, c.isSigned);
        }
        Shape shapeOf(const Binding& b) const override {
            const ValueType& type = b.kind == Binding::Kind::Literal ? b.literal->type : plan.names_.at(b.name).type;
            return Shape(type.dims.begin(), type.dims.end());
        }
        Tensor tensor(const Binding& b) const override { return plan.argument(b, line, false).constant; }
        const Statement* producer(const std::string& variable) const override {
            auto it = plan.names_.find(variable);
            return it == plan.names_.end() ? nullptr : it->second.deferred;
        }
    };
    std::shared_ptr<const PackedWeight> packed;
    try {
        packed = packWeight(statement, Source(*this, statement.line));
    } catch (const std::exception&) {
        return nullptr;  // the dense fold tells what is wrong
    }
    // A sparse-aware op's mask and values now live in the packed weight.
    for (const auto& [name, b] : statement.arguments) {
        auto it = b.kind == Binding::Kind::Variable ? names_.find(b.name) : names_.end();
        if (packed && it != names_.end() && it->second.deferred) it->second.feedsPacked = true;
    }
    return packed;
}

void ExecutionPlan::foldUnread() {
    // Folded so that what is wrong with them is told at load, as for any constant.
    std::vector<std::string> unread;
    for (const auto& [name, v] : names_) {
        if (v.deferred && !v.packed && !v.feedsPacked) unread.push_back(name);
    }
    for (const auto& name : unread) {
        auto it = names_.find(name);
        if (it != names_.end() && it->second.deferred) foldDeferred(name);
    }
}

Step ExecutionPlan::stepFor(const Statement& s, const std::string& place, bool& constant) {
    Step step;
    step.op = s.op;
    step.line = s.line;
    if (!isStateOp(s.op)) {
        step.kernel = findKernel(s.op);
        if (!step.kernel) throw ModelError(place + ": unsupported op '" + s.op + "'");
    }
    constant = !isStateOp(s.op);
    for (const auto& [name, binding] : s.arguments) {
        // One name, one argument: the plan's passes and the kernels look arguments up by name.
        if (step.argument(name)) throw ModelError(place + ": argument '" + name + "' is given twice");
        const bool largeHalfWhereRead = isArithmeticOp(s.op) && (name == "x" || name == "y");
        Argument a = argument(binding, s.line, takesHalfWeights(s.op, name) || largeHalfWhereRead, takesPackedWeights(s.op, name));
        // A large fp16 table summed in (an encoder's positions) stays as stored and is widened
        // while its op runs, rather than held widened beside the weights for the model's life.
        if (largeHalfWhereRead && a.kind == Argument::Kind::Constant && a.constant.half && a.constant.count() < largeHalfCount) {
            a.constant = widenedConstant(a.constant);
        }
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
    return step;
}

void ExecutionPlan::foldConstant(const Step& step, const std::string& place) {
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
    if (ctx.outputs.size() != step.results.size()) throw ModelError(place + ": gives a different number of results than declared");
    for (size_t k = 0; k < step.results.size(); ++k) {
        const auto& r = step.results[k];
        Tensor t;
        try {
            t = settle(std::move(ctx.outputs[k]), r.type, ctx.outputsAreViews, ctx.outputsRounded);
        } catch (const ModelError& e) {
            throw ModelError(place + ": " + e.what());
        }
        if (!shapeFits(r.type, t.shape)) {
            throw ModelError(place + ": shape mismatch for '" + r.name + "': declared " + r.type.describe() + ", computed " +
                             shapeText(t.shape));
        }
        Value v;
        v.type = r.type;
        v.isConstant = true;
        v.constant = std::move(t);
        names_[r.name] = std::move(v);
    }
}

void ExecutionPlan::checkExpectedShape(const Statement& s, const std::string& place) {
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
        throw ModelError(place + ": shape mismatch for '" + s.results[0].name + "': declared " + s.results[0].type.describe() +
                         ", but the operands give " + shapeText(*expected));
    }
}

void ExecutionPlan::declareOutputs(const Function& function) {
    for (const auto& name : function.outputs) {
        auto it = names_.find(name);
        if (it == names_.end()) throw ModelError(at(function.line) + ": returned variable '" + name + "' is not defined");
        if (it->second.deferred) {
            foldDeferred(name);
            it = names_.find(name);
        }
        const Value& v = it->second;
        if (v.stateIndex >= 0) throw ModelError(at(function.line) + ": a state cannot be returned");
        outputs_.push_back(Port{name, v.type, v.isConstant ? -1 : v.slot, widenedConstant(v.constant)});
        outputSlots_.push_back(outputs_.back().slot);
    }
}

void ExecutionPlan::layOutReleases() {
    std::vector<int> lastUse(size_t(slotCount_), -1);
    for (size_t k = 0; k < steps_.size(); ++k) {
        forEachSlotRead(steps_[k], [&](int slot, std::string_view, bool) { lastUse[size_t(slot)] = int(k); });
    }
    for (int slot : outputSlots_) {
        if (slot >= 0) lastUse[size_t(slot)] = int(steps_.size());  // kept to the end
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
}

int ExecutionPlan::stateIndex(const Step& step) {
    // Only the state handle: another argument of the same name is not one.
    for (const char* name : {"input", "state"}) {
        const Argument* a = step.argument(name);
        if (a && a->kind == Argument::Kind::Constant && a->slot <= -2) return -2 - a->slot;
    }
    return -1;
}

void ExecutionPlan::execute(const Step& step, std::vector<Tensor>& slots, State* state) const {
    if (isStateOp(step.op)) {
        if (!state) throw ModelError("the model is stateful; call prediction with a state");
        const Port& port = states_[size_t(stateIndex(step))];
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

void ExecutionPlan::runStep(const Step& step, std::vector<Tensor>& slots, State* state) const {
    if (step.renamedSlot >= 0 && renameForReshape(step, slots)) return;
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

ExecutionPlan::Result ExecutionPlan::run(const FeatureProvider& input, State* state,
                                        const std::map<std::string, MultiArrayDataType>& outputTypes,
                                        const std::map<std::string, MultiArray>& backings, KeptValues* kept) const {
    for (const auto& backing : backings) {
        const std::string& name = backing.first;
        bool known = std::any_of(outputs_.begin(), outputs_.end(), [&](const Port& p) { return p.name == name; });
        if (!known) throw ModelError("output backing '" + name + "' names no output of the model");
        if (!backing.second.valid()) throw ModelError("output backing '" + name + "' is an empty array");
    }
    const std::vector<FeatureValue> values = inputValues(input);
    if (!states_.empty() && !state) throw ModelError("the model is stateful; call prediction with a state");
    // What the model brings bounds what one of its values may take.
    size_t brought = weightBytes();
    for (const auto& value : values) brought += size_t(value.multiArrayValue()->count()) * 4;
    if (state) {
        for (const auto& [name, buffer] : state->buffers()) brought += size_t(buffer.count()) * 4;
    }
    const TensorByteLimit limit(TensorByteLimit::forModel(brought));
    serveRecycledBuffers(this);

    // Regions whose inputs hold what they held when their values were kept
    // take those values; what the others compute may be kept.
    std::vector<const MultiArray*> arrays;
    for (const auto& value : values) arrays.push_back(value.multiArrayValue());
    RegionUse reuse(regions_, steps_, outputSlots_, slotCount_, kept, arrays);
    if (state) reuse.keepNothingSharing(*state);
    std::vector<Tensor> slots(static_cast<size_t>(slotCount_));
    readInputs(values, reuse, slots);
    for (size_t k = 0; k < steps_.size(); ++k) {
        const KeptWorkBuffers keptWork(reuse.keeps(k));
        if (reuse.runs(k)) {
            runStep(steps_[k], slots, state);
            reuse.gave(k, slots);
        }
        for (int slot : steps_[k].release) slots[size_t(slot)] = Tensor();
    }
    reuse.keep();
    return {writeOutputs(slots, outputTypes, backings), reuse.takenCount()};
}

std::vector<FeatureValue> ExecutionPlan::inputValues(const FeatureProvider& input) const {
    std::vector<FeatureValue> values;
    for (const Port& port : inputs_) {
        std::optional<FeatureValue> value = input.featureValue(port.name);
        if (!value) throw ModelError("missing input '" + port.name + "'");
        const MultiArray* array = value->multiArrayValue();
        if (!array || !array->valid()) throw ModelError("input '" + port.name + "' must be a multi-array");
        if (!shapeFits(port.type, array->shape())) {
            throw ModelError("input '" + port.name + "' has shape " + shapeText(array->shape()) + " but the model takes " +
                             port.type.describe());
        }
        values.push_back(std::move(*value));
    }
    return values;
}

void ExecutionPlan::readInputs(const std::vector<FeatureValue>& values, RegionUse& reuse, std::vector<Tensor>& slots) const {
    for (size_t i = 0; i < inputs_.size(); ++i) {
        const Port& port = inputs_[i];
        if (!reuse.reads(port.slot)) continue;  // only taken regions read it
        const MultiArray* array = values[i].multiArrayValue();
        if (port.readAsHalf && array->dataType() == MultiArrayDataType::Float16 && array->isContiguous()) {
            Tensor t;
            t.type = ElementType::Float16;
            t.shape = array->shape();
            t.half = true;
            t.ptr = const_cast<void*>(array->constDataPointer());  // read only
            t.hold = std::make_shared<FeatureValue>(values[i]);  // shares the caller's storage for this prediction
            reuse.readsInPlace(t.hold);
            slots[size_t(port.slot)] = std::move(t);
        } else {
            slots[size_t(port.slot)] = readArray(*array, port.type.element);
        }
    }
    reuse.place(slots);
}

std::shared_ptr<DictionaryFeatureProvider> ExecutionPlan::writeOutputs(const std::vector<Tensor>& slots,
                                                                       const std::map<std::string, MultiArrayDataType>& outputTypes,
                                                                       const std::map<std::string, MultiArray>& backings) const {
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
