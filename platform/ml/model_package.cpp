#include "platform/ml/model_package.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/ml/array_conversion.hpp"
#include "platform/ml/blob_file.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/folder_path.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/ml/model_specification.pb.h"
#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

namespace pb = quorvane::ml::spec;
using nlohmann::json;

constexpr uint64_t manifestLimit = 1u << 20;
constexpr uint64_t specificationLimit = (uint64_t(1) << 31) - 1;  // protobuf refuses 2 GiB and more
constexpr int64_t dimensionLimit = 1000000000000000;              // as the text parser
constexpr int64_t elementLimit = int64_t(1) << 48;

bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@';
    });
}

std::optional<ElementType> elementType(int dataType) {
    switch (dataType) {
        case pb::BOOL: return ElementType::Bool;
        case pb::STRING: return ElementType::String;
        case pb::FLOAT16: return ElementType::Float16;
        case pb::FLOAT32: return ElementType::Float32;
        case pb::FLOAT64: return ElementType::Float64;
        case pb::BFLOAT16: return ElementType::BFloat16;
        case pb::INT8: return ElementType::Int8;
        case pb::INT16: return ElementType::Int16;
        case pb::INT32: return ElementType::Int32;
        case pb::INT64: return ElementType::Int64;
        case pb::INT4: return ElementType::Int4;
        case pb::UINT8: return ElementType::UInt8;
        case pb::UINT16: return ElementType::UInt16;
        case pb::UINT32: return ElementType::UInt32;
        case pb::UINT64: return ElementType::UInt64;
        case pb::UINT4: return ElementType::UInt4;
        case pb::UINT2: return ElementType::UInt2;
        case pb::UINT1: return ElementType::UInt1;
        case pb::UINT6: return ElementType::UInt6;
        case pb::UINT3: return ElementType::UInt3;
        case pb::FLOAT8E4M3FN: return ElementType::Float8E4M3;
        case pb::FLOAT8E5M2: return ElementType::Float8E5M2;
        default: return std::nullopt;
    }
}

std::optional<MultiArrayDataType> arrayDataType(int dataType) {
    switch (dataType) {
        case pb::ArrayFeatureType::FLOAT16: return MultiArrayDataType::Float16;
        case pb::ArrayFeatureType::FLOAT32: return MultiArrayDataType::Float32;
        case pb::ArrayFeatureType::DOUBLE: return MultiArrayDataType::Float64;
        case pb::ArrayFeatureType::INT32: return MultiArrayDataType::Int32;
        case pb::ArrayFeatureType::INT8: return MultiArrayDataType::Int8;
        default: return std::nullopt;
    }
}

std::string modelKindName(int number) {
    static const std::pair<int, const char*> kinds[] = {
        {200, "pipelineClassifier"}, {201, "pipelineRegressor"}, {202, "pipeline"}, {300, "glmRegressor"},
        {301, "supportVectorRegressor"}, {302, "treeEnsembleRegressor"}, {303, "neuralNetworkRegressor"},
        {304, "bayesianProbitRegressor"}, {400, "glmClassifier"}, {401, "supportVectorClassifier"},
        {402, "treeEnsembleClassifier"}, {403, "neuralNetworkClassifier"}, {404, "kNearestNeighborsClassifier"},
        {500, "neuralNetwork"}, {501, "itemSimilarityRecommender"}, {555, "customModel"}, {556, "linkedModel"},
        {560, "classConfidenceThresholding"}, {600, "oneHotEncoder"}, {601, "imputer"}, {602, "featureVectorizer"},
        {603, "dictVectorizer"}, {604, "scaler"}, {606, "categoricalMapping"}, {607, "normalizer"},
        {609, "arrayFeatureExtractor"}, {610, "nonMaximumSuppression"}, {900, "identity"}, {2000, "textClassifier"},
        {2001, "wordTagger"}, {2002, "visionFeaturePrint"}, {2003, "soundAnalysisPreprocessing"}, {2004, "gazetteer"},
        {2005, "wordEmbedding"}, {2006, "audioFeaturePrint"}, {3000, "serializedModel"}};
    for (const auto& [n, name] : kinds) {
        if (n == number) return name;
    }
    return "kind " + std::to_string(number);
}

// CoreML5..CoreML8 -> 15..18; 0 when unknown.
int opsetVersion(const std::string& opset) {
    static const char* known[] = {"CoreML5", "CoreML6", "CoreML7", "CoreML8"};
    for (int k = 0; k < 4; ++k) {
        if (opset == known[k]) return 15 + k;
    }
    return 0;
}

// ---- the program

class Translator {
public:
    ValueType valueType(const pb::ValueType& t, const std::string& where) {
        ValueType v;
        switch (t.type_case()) {
            case pb::ValueType::kTensorType: return tensorType(t.tensortype(), where);
            case pb::ValueType::kStateType: {
                if (!t.statetype().has_wrappedtype() || !t.statetype().wrappedtype().has_tensortype()) {
                    throw ModelError(where + ": a state type must wrap a tensor type");
                }
                v = tensorType(t.statetype().wrappedtype().tensortype(), where);
                v.kind = ValueType::Kind::State;
                return v;
            }
            case pb::ValueType::kListType:
            case pb::ValueType::kTupleType:
            case pb::ValueType::kDictionaryType:
                throw ModelError(where + ": list, tuple and dictionary values are not supported");
            default:
                throw ModelError(where + ": the value type is not set");
        }
    }

    Literal literal(const pb::Value& value, const std::string& where) {
        if (!value.has_type()) throw ModelError(where + ": the value has no type");
        Literal lit;
        lit.type = valueType(value.type(), where);
        if (lit.type.kind != ValueType::Kind::Tensor) throw ModelError(where + ": a state cannot be a value");
        int64_t count = elementCount(lit.type, where);
        if (value.value_case() == pb::Value::kBlobFileValue) {
            if (count < 0) throw ModelError(where + ": a weight needs a fully known shape");
            const uint64_t offset = value.blobfilevalue().offset();
            // The program's text keeps numbers as doubles: a larger offset would
            // read back as another one, and no weight file is that large.
            if (offset > (uint64_t(1) << 53)) {
                throw ModelError(where + ": weight offset " + std::to_string(offset) + " is past the end of any weight file");
            }
            lit.blob = BlobRef{value.blobfilevalue().filename(), offset};
            blobs.push_back({*lit.blob, lit.type, where});
            return lit;
        }
        if (value.value_case() != pb::Value::kImmediateValue) throw ModelError(where + ": the value holds no data");
        if (value.immediatevalue().value_case() != pb::Value::ImmediateValue::kTensor) {
            throw ModelError(where + ": list, tuple and dictionary values are not supported");
        }
        if (count < 0) throw ModelError(where + ": a literal needs a fully known shape");
        decode(value.immediatevalue().tensor(), lit, size_t(count), where);
        return lit;
    }

    Binding binding(const pb::Argument::Binding& b, const std::string& where) {
        Binding out;
        if (b.binding_case() == pb::Argument::Binding::kName) {
            if (!isIdentifier(b.name())) throw ModelError(where + ": '" + b.name() + "' is not a valid variable name");
            if (!defined.count(b.name())) throw ModelError(where + ": unknown variable '" + b.name() + "'");
            out.kind = Binding::Kind::Variable;
            out.name = b.name();
        } else if (b.binding_case() == pb::Argument::Binding::kValue) {
            out.kind = Binding::Kind::Literal;
            out.literal = std::make_shared<Literal>(literal(b.value(), where));
        } else {
            throw ModelError(where + ": a binding names neither a variable nor a value");
        }
        return out;
    }

    Function function(const std::string& name, const pb::Function& f, int specificationVersion) {
        Function out;
        std::string where = "function '" + name + "'";
        if (!isIdentifier(name)) throw ModelError("'" + name + "' is not a valid function name");
        out.name = name;
        out.opsetVersion = opsetVersion(f.opset());
        if (!out.opsetVersion) throw ModelError(where + " uses unknown opset '" + f.opset() + "'");
        if (specificationVersion < out.opsetVersion - 9) {
            throw ModelError(where + " uses opset '" + f.opset() + "', newer than specification version " +
                             std::to_string(specificationVersion) + " allows");
        }
        out.opset = "ios" + std::to_string(out.opsetVersion);
        auto body = f.block_specializations().find(f.opset());
        if (body == f.block_specializations().end()) {
            throw ModelError(where + " has no body for opset '" + f.opset() + "'");
        }
        defined.clear();
        for (const auto& input : f.inputs()) {
            std::string place = where + ", parameter '" + input.name() + "'";
            if (!isIdentifier(input.name())) throw ModelError(place + ": not a valid name");
            if (!defined.insert(input.name()).second) throw ModelError(place + ": declared twice");
            if (!input.has_type()) throw ModelError(place + ": has no type");
            out.parameters.push_back({valueType(input.type(), place), input.name()});
        }
        const pb::Block& block = body->second;
        if (block.inputs_size() > 0) throw ModelError(where + ": a function body cannot declare block inputs");
        std::vector<std::string> unknownOps;
        int index = 0;
        for (const auto& op : block.operations()) {
            ++index;
            std::string place = where + ", op " + std::to_string(index) + " '" + op.type() + "'";
            if (!isIdentifier(op.type())) throw ModelError(place + ": not a valid op name");
            if (!findKernel(op.type()) && !isStateOp(op.type())) {
                if (std::find(unknownOps.begin(), unknownOps.end(), op.type()) == unknownOps.end()) unknownOps.push_back(op.type());
            }
            if (op.blocks_size() > 0) throw ModelError(place + ": ops with nested blocks are not supported");
            Statement s;
            s.op = op.type();
            // Map order is not kept on the wire: arguments go in name order.
            std::map<std::string, Binding> arguments;
            for (const auto& [parameter, argument] : op.inputs()) {
                std::string at = place + ", parameter '" + parameter + "'";
                if (!isIdentifier(parameter)) throw ModelError(at + ": not a valid parameter name");
                if (argument.arguments_size() == 0) throw ModelError(at + ": has no binding");
                if (argument.arguments_size() == 1) {
                    arguments[parameter] = binding(argument.arguments(0), at);
                } else {
                    Binding list;
                    list.kind = Binding::Kind::List;
                    for (const auto& b : argument.arguments()) list.items.push_back(binding(b, at));
                    arguments[parameter] = std::move(list);
                }
            }
            for (const auto& [key, value] : op.attributes()) {
                if (key == "name") continue;
                std::string at = place + ", attribute '" + key + "'";
                if (!isIdentifier(key)) throw ModelError(at + ": not a valid parameter name");
                if (arguments.count(key)) throw ModelError(at + ": given both as input and as attribute");
                Binding b;
                b.kind = Binding::Kind::Literal;
                b.literal = std::make_shared<Literal>(literal(value, at));
                arguments[key] = std::move(b);
            }
            for (auto& [k, b] : arguments) s.arguments.emplace_back(k, std::move(b));
            for (const auto& result : op.outputs()) {
                std::string at = place + ", result '" + result.name() + "'";
                if (!isIdentifier(result.name())) throw ModelError(at + ": not a valid name");
                if (!defined.insert(result.name()).second) throw ModelError(at + ": assigned twice");
                if (!result.has_type()) throw ModelError(at + ": has no type");
                s.results.push_back({valueType(result.type(), at), result.name()});
            }
            out.statements.push_back(std::move(s));
        }
        if (!unknownOps.empty()) {
            std::string list;
            for (const auto& op : unknownOps) list += (list.empty() ? "'" : ", '") + op + "'";
            throw ModelError(where + " uses ops this runtime does not have: " + list);
        }
        for (const auto& output : block.outputs()) {
            if (!isIdentifier(output) || !defined.count(output)) {
                throw ModelError(where + " returns '" + output + "', which is not defined");
            }
            out.outputs.push_back(output);
        }
        return out;
    }

    struct BlobUse {
        BlobRef ref;
        ValueType type;
        std::string where;
    };
    std::vector<BlobUse> blobs;

private:
    ValueType tensorType(const pb::TensorType& t, const std::string& where) {
        ValueType v;
        auto element = elementType(t.datatype());
        if (!element) throw ModelError(where + ": unknown data type " + std::to_string(t.datatype()));
        v.element = *element;
        if (t.rank() < 0) throw ModelError(where + ": tensors of variable rank are not supported");
        if (t.rank() != t.dimensions_size()) {
            throw ModelError(where + ": rank " + std::to_string(t.rank()) + " with " + std::to_string(t.dimensions_size()) +
                             " dimensions");
        }
        for (const auto& d : t.dimensions()) {
            if (d.dimension_case() == pb::Dimension::kConstant) {
                if (d.constant().size() > uint64_t(dimensionLimit)) throw ModelError(where + ": a dimension is too large");
                v.dims.push_back(int64_t(d.constant().size()));
            } else if (d.dimension_case() == pb::Dimension::kUnknown) {
                if (d.unknown().variadic()) throw ModelError(where + ": variadic dimensions are not supported");
                v.dims.push_back(-1);
            } else {
                throw ModelError(where + ": a dimension is not set");
            }
        }
        return v;
    }

    // -1 when a dimension is unknown.
    static int64_t elementCount(const ValueType& type, const std::string& where) {
        int64_t n = 1;
        for (int64_t d : type.dims) {
            if (d < 0) return -1;
            if (d && n > elementLimit / d) throw ModelError(where + ": the shape holds too many elements");
            n *= d;
        }
        return n;
    }

    static void expectCount(size_t got, size_t want, const std::string& where, const ValueType& type) {
        if (got != want) {
            throw ModelError(where + ": the value holds " + std::to_string(got) + " elements where " + type.describe() +
                             " needs " + std::to_string(want));
        }
    }

    static void decode(const pb::TensorValue& v, Literal& lit, size_t count, const std::string& where) {
        const ValueType& type = lit.type;
        auto wrongMember = [&]() {
            throw ModelError(where + ": the value's data does not match its type " + type.describe());
        };
        auto& numbers = lit.numbers;
        // The member of that kind, holding `count` values, each converted.
        auto take = [&](pb::TensorValue::ValueCase kind, const auto& member, auto convert) {
            if (v.value_case() != kind) wrongMember();
            expectCount(size_t(member.values_size()), count, where, type);
            numbers.reserve(count);
            for (const auto& x : member.values()) numbers.push_back(convert(x));
        };
        auto same = [](auto x) { return double(x); };
        switch (type.element) {
            case ElementType::String: {
                if (v.value_case() != pb::TensorValue::kStrings) wrongMember();
                expectCount(size_t(v.strings().values_size()), count, where, type);
                for (const auto& s : v.strings().values()) {
                    if (!platform::unicode::isValidUtf8(s)) throw ModelError(where + ": a string is not valid UTF-8");
                    lit.strings.push_back(s);
                }
                return;
            }
            case ElementType::Float32: return take(pb::TensorValue::kFloats, v.floats(), same);
            case ElementType::Float64: return take(pb::TensorValue::kDoubles, v.doubles(), same);
            case ElementType::Bool: return take(pb::TensorValue::kBools, v.bools(), [](bool b) { return b ? 1.0 : 0.0; });
            case ElementType::Int16: case ElementType::UInt16: case ElementType::Int32:
                return take(pb::TensorValue::kInts, v.ints(), same);
            case ElementType::Int64: return take(pb::TensorValue::kLongInts, v.longints(), same);
            case ElementType::UInt64:
                return take(pb::TensorValue::kLongInts, v.longints(), [](int64_t x) { return double(uint64_t(x)); });
            case ElementType::Float16:
                if (v.value_case() == pb::TensorValue::kFloats) {
                    return take(pb::TensorValue::kFloats, v.floats(), [](float x) { return double(roundToHalf(x)); });
                }
                break;
            case ElementType::Int8: case ElementType::UInt8:
                if (v.value_case() == pb::TensorValue::kInts) return take(pb::TensorValue::kInts, v.ints(), same);
                break;
            case ElementType::BFloat16: case ElementType::Float8E4M3: case ElementType::Float8E5M2:
                throw ModelError(where + ": immediate " + elementTypeName(type.element) + " values are not supported");
            default:
                break;
        }
        // Everything else is a byte string: fp16, 8-bit, uint32 and the packed sub-byte types.
        if (v.value_case() != pb::TensorValue::kBytes) wrongMember();
        const std::string& bytes = v.bytes().values();
        int bits = bitWidth(type.element);
        uint64_t want = (uint64_t(count) * uint64_t(bits) + 7) / 8;
        if (bytes.size() != want) {
            throw ModelError(where + ": the value holds " + std::to_string(bytes.size()) + " bytes where " + type.describe() +
                             " needs " + std::to_string(want));
        }
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        for (size_t k = 0; k < count; ++k) {
            switch (type.element) {
                case ElementType::Float16: {
                    uint16_t h;
                    std::memcpy(&h, p + 2 * k, 2);
                    numbers.push_back(halfBitsToFloat(h));
                    break;
                }
                case ElementType::Int8: numbers.push_back(int8_t(p[k])); break;
                case ElementType::UInt8: numbers.push_back(p[k]); break;
                case ElementType::UInt32: {
                    uint32_t x;
                    std::memcpy(&x, p + 4 * k, 4);
                    numbers.push_back(x);
                    break;
                }
                default: {
                    uint64_t bit = uint64_t(k) * uint64_t(bits);
                    uint32_t x = 0;
                    for (int b = 0; b < bits; ++b, ++bit) x |= uint32_t((p[bit / 8] >> (bit % 8)) & 1) << b;
                    int64_t value = x;
                    if (type.element == ElementType::Int4 && (x & 8)) value -= 16;
                    numbers.push_back(double(value));
                }
            }
        }
    }

    std::set<std::string> defined;
};

// ---- the description

std::string shapeList(const std::vector<int64_t>& shape) {
    std::string s = "[";
    for (size_t k = 0; k < shape.size(); ++k) s += (k ? ", " : "") + std::to_string(shape[k]);
    return s + "]";
}

FeatureDescription feature(const pb::FeatureDescription& f, const std::string& where) {
    FeatureDescription d;
    d.name = f.name();
    std::string place = where + " '" + f.name() + "'";
    if (d.name.empty()) throw ModelError(where + " without a name");
    if (!platform::unicode::isValidUtf8(d.shortDescription = f.shortdescription())) throw ModelError(place + ": the description is not valid UTF-8");
    d.isOptional = f.type().isoptional();
    const pb::FeatureType& t = f.type();
    const pb::ArrayFeatureType* array = nullptr;
    switch (t.Type_case()) {
        case pb::FeatureType::kMultiArrayType:
            d.type = FeatureType::MultiArray;
            array = &t.multiarraytype();
            break;
        case pb::FeatureType::kStateType:
            if (t.statetype().Type_case() != pb::StateFeatureType::kArrayType) throw ModelError(place + ": a state without an array type");
            d.type = FeatureType::State;
            array = &t.statetype().arraytype();
            break;
        case pb::FeatureType::kInt64Type: d.type = FeatureType::Int64; return d;
        case pb::FeatureType::kDoubleType: d.type = FeatureType::Double; return d;
        case pb::FeatureType::kStringType: d.type = FeatureType::String; return d;
        case pb::FeatureType::kImageType: throw ModelError(place + " is an image, which is not supported");
        case pb::FeatureType::kDictionaryType: throw ModelError(place + " is a dictionary, which is not supported");
        case pb::FeatureType::kSequenceType: throw ModelError(place + " is a sequence, which is not supported");
        default: throw ModelError(place + " has no type");
    }
    MultiArrayConstraint c;
    auto dataType = arrayDataType(array->datatype());
    if (!dataType) throw ModelError(place + " has unknown array data type " + std::to_string(array->datatype()));
    c.dataType = *dataType;
    c.shape.assign(array->shape().begin(), array->shape().end());
    for (int64_t dim : c.shape) {
        if (dim < 0 || dim > dimensionLimit) throw ModelError(place + " has an invalid shape " + shapeList(c.shape));
    }
    if (array->ShapeFlexibility_case() == pb::ArrayFeatureType::kShapeRange) {
        for (const auto& r : array->shaperange().sizeranges()) {
            if (r.lowerbound() > uint64_t(dimensionLimit) || r.upperbound() > dimensionLimit ||
                (r.upperbound() >= 0 && uint64_t(r.upperbound()) < r.lowerbound())) {
                throw ModelError(place + " has an invalid shape range");
            }
            c.shapeRange.emplace_back(int64_t(r.lowerbound()), r.upperbound() < 0 ? -1 : r.upperbound());
        }
        if (c.shape.empty()) {
            for (const auto& [lower, upper] : c.shapeRange) c.shape.push_back(lower);
        }
        if (c.shapeRange.size() != c.shape.size()) throw ModelError(place + " needs one shape range per dimension");
    } else if (array->ShapeFlexibility_case() == pb::ArrayFeatureType::kEnumeratedShapes) {
        for (const auto& s : array->enumeratedshapes().shapes()) {
            std::vector<int64_t> shape(s.shape().begin(), s.shape().end());
            for (int64_t dim : shape) {
                if (dim < 0 || dim > dimensionLimit) throw ModelError(place + " has an invalid enumerated shape");
            }
            c.enumeratedShapes.push_back(std::move(shape));
        }
        if (c.enumeratedShapes.empty()) throw ModelError(place + " enumerates no shapes");
        if (c.shape.empty()) c.shape = c.enumeratedShapes.front();
    }
    if (!c.accepts(c.shape)) throw ModelError(place + ": its default shape " + shapeList(c.shape) + " is outside its flexibility");
    d.multiArrayConstraint = c;
    return d;
}

FunctionSchema schema(std::string name, const google::protobuf::RepeatedPtrField<pb::FeatureDescription>& inputs,
                      const google::protobuf::RepeatedPtrField<pb::FeatureDescription>& outputs,
                      const google::protobuf::RepeatedPtrField<pb::FeatureDescription>& states) {
    FunctionSchema s;
    s.name = std::move(name);
    std::string owner = s.name.empty() ? "the description" : "function '" + s.name + "'";
    std::set<std::string> seen;
    auto add = [&](std::vector<FeatureDescription>& to, const pb::FeatureDescription& f, const char* what) {
        FeatureDescription d = feature(f, owner + ": " + what);
        if (!seen.insert(std::string(what) + d.name).second) throw ModelError(owner + " lists " + what + " '" + d.name + "' twice");
        to.push_back(std::move(d));
    };
    for (const auto& f : inputs) add(s.inputs, f, "input");
    for (const auto& f : outputs) add(s.outputs, f, "output");
    for (const auto& f : states) add(s.states, f, "state");
    for (const auto& f : s.inputs) {
        if (f.type == FeatureType::State) throw ModelError(owner + ": input '" + f.name + "' is a state; states are listed apart");
    }
    return s;
}

// The description must agree with the program, as metadata.json must with model.mil.
void crossCheck(const FunctionSchema& s, const Function& f) {
    std::string owner = "function '" + f.name + "'";
    auto typeOf = [&](const std::string& name) -> const ValueType* {
        for (const auto& p : f.parameters) {
            if (p.name == name) return &p.type;
        }
        for (const auto& st : f.statements) {
            for (const auto& r : st.results) {
                if (r.name == name) return &r.type;
            }
        }
        return nullptr;
    };
    // Each described feature: the program's variable of that name (nullptr
    // when it has none) must have a fitting element type.
    auto check = [&](const std::vector<FeatureDescription>& features, const char* what, const char* missing,
                     const std::function<const ValueType*(const std::string&)>& find) {
        for (const auto& d : features) {
            const ValueType* t = find(d.name);
            if (!t) throw ModelError(std::string("the description names ") + what + " '" + d.name + "' that " + owner + missing);
            if (!d.multiArrayConstraint || arrayTypeFor(t->element) == d.multiArrayConstraint->dataType ||
                elementTypeFor(d.multiArrayConstraint->dataType) == t->element) {
                continue;
            }
            throw ModelError(std::string("the description declares ") + what + " '" + d.name + "' as " +
                             dataTypeName(d.multiArrayConstraint->dataType) + " but " + owner + " as " + t->describe());
        }
    };
    auto parameter = [&](ValueType::Kind kind) {
        return [&f, kind](const std::string& name) -> const ValueType* {
            for (const auto& p : f.parameters) {
                if (p.name == name && p.type.kind == kind) return &p.type;
            }
            return nullptr;
        };
    };
    check(s.inputs, "input", " does not take", parameter(ValueType::Kind::Tensor));
    check(s.states, "state", " does not have", parameter(ValueType::Kind::State));
    check(s.outputs, "output", " does not return", [&](const std::string& name) -> const ValueType* {
        return std::find(f.outputs.begin(), f.outputs.end(), name) != f.outputs.end() ? typeOf(name) : nullptr;
    });
    for (const auto& p : f.parameters) {
        const auto& list = p.type.kind == ValueType::Kind::State ? s.states : s.inputs;
        bool listed = std::any_of(list.begin(), list.end(), [&](const FeatureDescription& d) { return d.name == p.name; });
        if (!listed && (p.type.kind != ValueType::Kind::State || !s.states.empty())) {
            throw ModelError(owner + " takes " + (p.type.kind == ValueType::Kind::State ? "state '" : "input '") + p.name +
                             "' that the description does not list");
        }
    }
}

json featureJson(const FeatureDescription& d) {
    json f;
    f["name"] = d.name;
    f["shortDescription"] = d.shortDescription;
    f["isOptional"] = d.isOptional ? "1" : "0";
    switch (d.type) {
        case FeatureType::Int64: f["type"] = "Int64"; return f;
        case FeatureType::Double: f["type"] = "Double"; return f;
        case FeatureType::String: f["type"] = "String"; return f;
        case FeatureType::State: f["type"] = "State"; break;
        default: f["type"] = "MultiArray"; break;
    }
    const MultiArrayConstraint& c = *d.multiArrayConstraint;
    f["dataType"] = dataTypeName(c.dataType);
    f["shape"] = shapeList(c.shape);
    f["hasShapeFlexibility"] = c.shapeRange.empty() && c.enumeratedShapes.empty() ? "0" : "1";
    if (!c.shapeRange.empty()) {
        std::string r = "[";
        for (size_t k = 0; k < c.shapeRange.size(); ++k) {
            r += (k ? ", [" : "[") + std::to_string(c.shapeRange[k].first) + ", " + std::to_string(c.shapeRange[k].second) + "]";
        }
        f["shapeRange"] = r + "]";
    }
    if (!c.enumeratedShapes.empty()) {
        std::string e = "[";
        for (size_t k = 0; k < c.enumeratedShapes.size(); ++k) e += (k ? ", " : "") + shapeList(c.enumeratedShapes[k]);
        f["enumeratedShapes"] = e + "]";
    }
    return f;
}

json schemaJson(const std::vector<FeatureDescription>& features) {
    json list = json::array();
    for (const auto& d : features) list.push_back(featureJson(d));
    return list;
}

// ---- files

std::string readLimited(const std::filesystem::path& path, uint64_t limit, const std::string& name) {
    try {
        return platform::readRegularFile(path, limit);
    } catch (const platform::FileError& e) {
        if (e.code() == std::errc::no_such_file_or_directory) throw ModelError(name + " is missing");
        throw ModelError(name + " cannot be read: " + e.reason());
    }
}

bool leaves(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute()) return true;
    for (const auto& part : relative) {
        if (part == "..") return true;
    }
    return false;
}

// Is `path` (links resolved) inside `folder` (links resolved)? A path whose links cannot be
// resolved is refused for that reason, `where` starting the message.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder, const std::string& where) {
    const auto resolved = FolderPath::resolve(path, folder);
    if (resolved.place == FolderPath::Place::unresolved) {
        throw ModelError(where + ": " + path.string() + " cannot be resolved: " + resolved.unresolvedReason());
    }
    return resolved.place == FolderPath::Place::inside;
}

std::string stringKey(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// The root model file named by the manifest.
std::filesystem::path rootModel(const std::filesystem::path& package) {
    std::string text = readLimited(package / "Manifest.json", manifestLimit, "Manifest.json");
    json manifest;
    try {
        manifest = platform::parseJsonTree(text);
    } catch (const json::exception& e) {
        throw ModelError(std::string("Manifest.json is not valid JSON: ") + e.what());
    }
    if (!manifest.is_object()) throw ModelError("Manifest.json does not hold an object");
    std::string version = stringKey(manifest, "fileFormatVersion");
    unsigned major = 0, minor = 0, patch = 0;
    char tail = 0;
    bool digitsOnly = !version.empty() && version.find_first_not_of("0123456789.") == std::string::npos;
    if (!digitsOnly || std::sscanf(version.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &tail) != 3) {
        throw ModelError("Manifest.json: file format version '" + version + "' is not of the form major.minor.patch");
    }
    if (major != 1) throw ModelError("Manifest.json: file format version " + version + " is not supported (only 1.x is)");
    std::string root = stringKey(manifest, "rootModelIdentifier");
    if (root.empty()) throw ModelError("Manifest.json: the package has no root model");
    auto entries = manifest.find("itemInfoEntries");
    if (entries == manifest.end() || !entries->is_object() || !entries->contains(root)) {
        throw ModelError("Manifest.json: root model '" + root + "' is not listed");
    }
    const json& item = (*entries)[root];
    if (!item.is_object()) throw ModelError("Manifest.json: root model '" + root + "' is not an object");
    for (const char* key : {"path", "name", "author", "description"}) {
        auto it = item.find(key);
        if (it == item.end() || !it->is_string()) {
            throw ModelError(std::string("Manifest.json: root model '") + root + "' has no '" + key + "'");
        }
    }
    std::string path = stringKey(item, "path");
    std::filesystem::path relative(path);
    std::filesystem::path data = package / "Data";
    if (leaves(relative) || !inside(data / relative, data, "Manifest.json: root model path '" + path + "'")) {
        throw ModelError("Manifest.json: root model path '" + path + "' leaves the package");
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(data / relative, ec)) {
        throw ModelError("the root model file Data/" + path + " is missing");
    }
    return data / relative;
}

}  // namespace

ModelSpecification parseModelSpecification(std::string_view bytes) {
    pb::Model model;
    if (bytes.size() > specificationLimit || !model.ParseFromArray(bytes.data(), int(bytes.size()))) {
        throw ModelError("model.mlmodel is not a valid model specification");
    }
    ModelSpecification spec;
    spec.specificationVersion = model.specificationversion();
    if (model.Type_case() == pb::Model::TYPE_NOT_SET) throw ModelError("model.mlmodel contains no program");
    if (model.Type_case() != pb::Model::kMlProgram) {
        throw ModelError("model.mlmodel: model kind '" + modelKindName(int(model.Type_case())) +
                         "' is not supported, only ML programs are");
    }
    if (spec.specificationVersion < 6) {
        throw ModelError("model.mlmodel: specification version " + std::to_string(spec.specificationVersion) +
                         " cannot hold an ML program");
    }
    const pb::Program& program = model.mlprogram();
    if (program.version() != 1) {
        throw ModelError("model.mlmodel: program version " + std::to_string(program.version()) + " is not supported");
    }
    if (program.functions().empty()) throw ModelError("model.mlmodel: the program has no functions");
    try {
        Translator translator;
        std::vector<std::string> names;
        for (const auto& [name, f] : program.functions()) names.push_back(name);
        std::sort(names.begin(), names.end());
        bool newDialect = spec.specificationVersion >= 9;
        for (const auto& name : names) {
            Function f = translator.function(name, program.functions().at(name), spec.specificationVersion);
            newDialect = newDialect || f.opsetVersion >= 18;
            spec.program.functions.push_back(std::move(f));
        }
        spec.program.version = newDialect ? "1.3" : "1.0";

        const pb::ModelDescription& d = model.description();
        if (d.functions_size() > 0) {
            for (const auto& fd : d.functions()) {
                if (!spec.program.function(fd.name())) {
                    throw ModelError("the description has function '" + fd.name() + "' that the program does not have");
                }
                spec.schemas.push_back(schema(fd.name(), fd.input(), fd.output(), fd.state()));
            }
            spec.defaultFunctionName = d.defaultfunctionname();
            bool described = std::any_of(spec.schemas.begin(), spec.schemas.end(),
                                         [&](const FunctionSchema& s) { return s.name == spec.defaultFunctionName; });
            if (!spec.defaultFunctionName.empty() && (!described || !spec.program.function(spec.defaultFunctionName))) {
                throw ModelError("the default function '" + spec.defaultFunctionName + "' is not one of the model's functions");
            }
        } else {
            if (!d.defaultfunctionname().empty()) throw ModelError("the description names a default function but describes none");
            spec.schemas.push_back(schema("", d.input(), d.output(), d.state()));
        }
        for (const auto& s : spec.schemas) {
            std::string name = !s.name.empty() ? s.name : !spec.defaultFunctionName.empty() ? spec.defaultFunctionName : "main";
            const Function* f = spec.program.function(name);
            if (!f && s.name.empty() && spec.program.functions.size() == 1) f = &spec.program.functions[0];
            if (!f) throw ModelError("the program has no function '" + name + "'");
            crossCheck(s, *f);
        }
        const pb::Metadata& m = d.metadata();
        for (const auto& [k, v] : m.userdefined()) spec.userDefinedMetadata[k] = v;
        spec.shortDescription = m.shortdescription();
        spec.author = m.author();
        spec.license = m.license();
        spec.versionString = m.versionstring();
        for (const auto& blob : translator.blobs) {
            const std::string prefix = "@model_path/";
            if (blob.ref.path.rfind(prefix, 0) != 0 || leaves(std::filesystem::path(blob.ref.path.substr(prefix.size())))) {
                throw ModelError(blob.where + ": weight path '" + blob.ref.path + "' leaves the package");
            }
        }
    } catch (const ModelError& e) {
        throw ModelError(std::string("model.mlmodel: ") + e.what());
    }
    return spec;
}

namespace {

// Walks every literal of a program.
template <class Visit>
void forEachLiteral(const Binding& b, Visit& visit) {
    if (b.kind == Binding::Kind::Literal) visit(*b.literal);
    for (const auto& item : b.items) forEachLiteral(item, visit);
}

std::string stripSuffix(std::string name, const std::string& suffix) {
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

// The package a model file sits in (…/<Name>.mlpackage/Data/…/model.mlmodel), or empty.
std::filesystem::path enclosingPackage(const std::filesystem::path& file) {
    std::error_code ec;
    for (auto p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        if (p.extension() == ".mlpackage" && std::filesystem::is_regular_file(p / "Manifest.json", ec)) return p;
    }
    return {};
}

}  // namespace

ModelPackage readModelPackage(const std::filesystem::path& location) {
    ModelPackage out;
    std::error_code ec;
    std::filesystem::path package = location, container;
    if (std::filesystem::is_regular_file(location, ec)) {
        // The model.mlmodel file itself: its package, or a lone model file.
        package = enclosingPackage(location);
        if (package.empty()) {
            out.name = stripSuffix(location.filename().string(), ".mlmodel");
            out.rootModelFile = location;
            container = location.parent_path();
        }
    } else if (!std::filesystem::is_directory(location, ec)) {
        throw ModelError("no model package at " + location.string());
    }
    if (!package.empty()) {
        std::string folderName = package.filename().string();
        if (folderName.empty()) folderName = package.parent_path().filename().string();
        out.name = stripSuffix(folderName, ".mlpackage");
        out.rootModelFile = rootModel(package);
        container = package / "Data";
    }
    out.modelFolder = out.rootModelFile.parent_path();
    std::string bytes = readLimited(out.rootModelFile, specificationLimit, out.rootModelFile.filename().string());
    out.specification = parseModelSpecification(bytes);

    // Every weight reference: a file inside the package holding a fitting blob there.
    std::map<std::string, std::shared_ptr<BlobFile>> files;
    auto check = [&](const Literal& literal) {
        if (!literal.blob) return;
        std::string relative = std::filesystem::path(literal.blob->path.substr(12)).lexically_normal().generic_string();
        std::string where = "model.mlmodel: weight '" + literal.blob->path + "' at offset " + std::to_string(literal.blob->offset);
        auto it = files.find(relative);
        if (it == files.end()) {
            std::filesystem::path full = out.modelFolder / relative;
            if (!inside(full, container, where)) throw ModelError(where + ": the path leaves the package");
            if (!std::filesystem::is_regular_file(full, ec)) throw ModelError(where + ": the weight file is missing");
            it = files.emplace(relative, BlobFile::open(full, relative)).first;
            out.weightFiles.push_back(relative);
        }
        BlobFile::Blob blob = it->second->blobAt(literal.blob->offset);
        uint32_t want = blobCode(literal.type.element);
        if (want == 0) throw ModelError(where + ": " + elementTypeName(literal.type.element) + " cannot be stored in a weight file");
        if (blob.dataType != want) {
            throw ModelError(where + ": data type code " + std::to_string(blob.dataType) + " does not match the declared " +
                             literal.type.describe());
        }
        uint64_t count = 1;
        for (int64_t d : literal.type.dims) count *= uint64_t(d);
        uint64_t need = (count * uint64_t(bitWidth(literal.type.element)) + 7) / 8;
        if (blob.size != need) {
            throw ModelError(where + ": holds " + std::to_string(blob.size) + " bytes where " + literal.type.describe() +
                             " needs " + std::to_string(need));
        }
    };
    for (const auto& f : out.specification.program.functions) {
        for (const auto& s : f.statements) {
            for (const auto& [name, binding] : s.arguments) forEachLiteral(binding, check);
        }
    }
    return out;
}

std::string compiledMetadata(const ModelSpecification& spec, const std::string& name) {
    json m;
    m["metadataOutputVersion"] = "3.0";
    m["specificationVersion"] = spec.specificationVersion;
    m["modelType"] = {{"name", "MLModelType_mlProgram"}};
    m["userDefinedMetadata"] = spec.userDefinedMetadata;
    m["shortDescription"] = spec.shortDescription;
    m["author"] = spec.author;
    m["license"] = spec.license;
    m["version"] = spec.versionString;
    m["generatedClassName"] = name;
    m["method"] = "predict";
    const FunctionSchema* top = &spec.schemas.front();
    for (const auto& s : spec.schemas) {
        if (!spec.defaultFunctionName.empty() && s.name == spec.defaultFunctionName) top = &s;
    }
    m["inputSchema"] = schemaJson(top->inputs);
    m["outputSchema"] = schemaJson(top->outputs);
    m["stateSchema"] = schemaJson(top->states);
    if (!top->name.empty()) {
        m["defaultFunctionName"] = spec.defaultFunctionName.empty() ? top->name : spec.defaultFunctionName;
        json functions = json::array();
        for (const auto& s : spec.schemas) {
            functions.push_back({{"name", s.name},
                                 {"inputSchema", schemaJson(s.inputs)},
                                 {"outputSchema", schemaJson(s.outputs)},
                                 {"stateSchema", schemaJson(s.states)}});
        }
        m["functions"] = functions;
    }
    return json::array({m}).dump(2);
}

std::filesystem::path Model::compileModel(const std::filesystem::path& package) {
    std::string name = stripSuffix(stripSuffix(package.filename().string(), ".mlpackage"), ".mlmodel");
    ModelPackage read;
    try {
        read = readModelPackage(package);
    } catch (const ModelError& e) {
        throw ModelError("Failed to compile model '" + name + "': " + e.what());
    }
    std::string program = programText(read.specification.program);
    std::string metadata = compiledMetadata(read.specification, read.name);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "quorvane-compiled-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw ModelError("Failed to compile model '" + name + "': couldn't create a temporary folder: " + std::strerror(errno));
    }
    std::filesystem::path temporary = pattern;
    std::filesystem::path folder = temporary / (read.name + ".mlmodelc");
    try {
        auto put = [](const std::filesystem::path& path, const std::string& content) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(content.data(), std::streamsize(content.size()));
            out.close();
            if (!out) throw ModelError("couldn't write " + path.string());
        };
        std::filesystem::create_directory(folder);
        put(folder / "model.mil", program);
        put(folder / "metadata.json", metadata);
        // The loader never reads it; it holds the model.mlmodel bytes the folder came from.
        std::filesystem::copy_file(read.rootModelFile, folder / "coremldata.bin");
        for (const auto& relative : read.weightFiles) {
            std::filesystem::create_directories((folder / relative).parent_path());
            std::filesystem::copy_file(read.modelFolder / relative, folder / relative);
        }
    } catch (const std::exception& e) {
        std::error_code ec;
        std::filesystem::remove_all(temporary, ec);
        throw ModelError("Failed to compile model '" + name + "': " + e.what());
    }
    return folder;
}

}  // namespace platform::ml
