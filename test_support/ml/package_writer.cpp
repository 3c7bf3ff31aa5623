// ModelBuilder::writePackage: the builder's model as a model package. The
// program text is read back with the runtime's parser and turned into the
// protobuf program, so both forms always hold the same model.
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "platform/base/uuid.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/model_specification.pb.h"
#include "platform/ml/program.hpp"
#include "test_support/ml/model_builder.hpp"

namespace test_support::ml {

namespace {

namespace pb = quorvane::ml::spec;
namespace rt = platform::ml;
using nlohmann::json;

pb::DataType dataType(rt::ElementType t) {
    switch (t) {
        case rt::ElementType::Float16: return pb::FLOAT16;
        case rt::ElementType::Float32: return pb::FLOAT32;
        case rt::ElementType::Float64: return pb::FLOAT64;
        case rt::ElementType::BFloat16: return pb::BFLOAT16;
        case rt::ElementType::Float8E4M3: return pb::FLOAT8E4M3FN;
        case rt::ElementType::Float8E5M2: return pb::FLOAT8E5M2;
        case rt::ElementType::Int4: return pb::INT4;
        case rt::ElementType::Int8: return pb::INT8;
        case rt::ElementType::Int16: return pb::INT16;
        case rt::ElementType::Int32: return pb::INT32;
        case rt::ElementType::Int64: return pb::INT64;
        case rt::ElementType::UInt1: return pb::UINT1;
        case rt::ElementType::UInt2: return pb::UINT2;
        case rt::ElementType::UInt3: return pb::UINT3;
        case rt::ElementType::UInt4: return pb::UINT4;
        case rt::ElementType::UInt6: return pb::UINT6;
        case rt::ElementType::UInt8: return pb::UINT8;
        case rt::ElementType::UInt16: return pb::UINT16;
        case rt::ElementType::UInt32: return pb::UINT32;
        case rt::ElementType::UInt64: return pb::UINT64;
        case rt::ElementType::Bool: return pb::BOOL;
        case rt::ElementType::String: return pb::STRING;
    }
    return pb::UNUSED_TYPE;
}

void setType(const rt::ValueType& t, pb::ValueType& out) {
    pb::TensorType* tensor =
        t.kind == rt::ValueType::Kind::State ? out.mutable_statetype()->mutable_wrappedtype()->mutable_tensortype()
                                             : out.mutable_tensortype();
    tensor->set_datatype(dataType(t.element));
    tensor->set_rank(int64_t(t.dims.size()));
    for (int64_t d : t.dims) {
        auto* dim = tensor->add_dimensions();
        if (d < 0) {
            dim->mutable_unknown()->set_variadic(false);
        } else {
            dim->mutable_constant()->set_size(uint64_t(d));
        }
    }
}

// Element encodings as the public writer chooses them.
void setValue(const rt::Literal& l, pb::Value& out) {
    setType(l.type, *out.mutable_type());
    if (l.blob) {
        out.mutable_blobfilevalue()->set_filename(l.blob->path);
        out.mutable_blobfilevalue()->set_offset(l.blob->offset);
        return;
    }
    pb::TensorValue* v = out.mutable_immediatevalue()->mutable_tensor();
    using E = rt::ElementType;
    switch (l.type.element) {
        case E::String:
            v->mutable_strings();
            for (const auto& s : l.strings) v->mutable_strings()->add_values(s);
            return;
        case E::Float32:
            v->mutable_floats();
            for (double x : l.numbers) v->mutable_floats()->add_values(float(x));
            return;
        case E::Float64:
            v->mutable_doubles();
            for (double x : l.numbers) v->mutable_doubles()->add_values(x);
            return;
        case E::Bool:
            v->mutable_bools();
            for (double x : l.numbers) v->mutable_bools()->add_values(x != 0);
            return;
        case E::Int16: case E::UInt16: case E::Int32:
            v->mutable_ints();
            for (double x : l.numbers) v->mutable_ints()->add_values(int32_t(x));
            return;
        case E::Int64: case E::UInt64:
            v->mutable_longints();
            for (double x : l.numbers) v->mutable_longints()->add_values(x < 0 ? int64_t(x) : int64_t(uint64_t(x)));
            return;
        default: break;
    }
    std::string bytes;
    int bits = rt::bitWidth(l.type.element);
    if (bits % 8 != 0) bytes.assign((l.numbers.size() * size_t(bits) + 7) / 8, '\0');
    for (size_t k = 0; k < l.numbers.size(); ++k) {
        double x = l.numbers[k];
        if (l.type.element == E::Float16) {
            uint16_t h = rt::floatToHalfBits(float(x));
            bytes.append(reinterpret_cast<const char*>(&h), 2);
        } else if (bits == 8) {
            bytes.push_back(char(uint8_t(int64_t(x))));
        } else if (bits == 32) {
            uint32_t u = uint32_t(int64_t(x));
            bytes.append(reinterpret_cast<const char*>(&u), 4);
        } else {
            uint32_t u = uint32_t(int64_t(x)) & ((1u << bits) - 1);
            for (int b = 0; b < bits; ++b) {
                size_t bit = k * size_t(bits) + size_t(b);
                if ((u >> b) & 1) bytes[bit / 8] = char(uint8_t(bytes[bit / 8]) | (1u << (bit % 8)));
            }
        }
    }
    v->mutable_bytes()->set_values(bytes);
}

void setBinding(const rt::Binding& b, pb::Argument& out) {
    if (b.kind == rt::Binding::Kind::List) {
        for (const auto& item : b.items) setBinding(item, out);
        return;
    }
    auto* binding = out.add_arguments();
    if (b.kind == rt::Binding::Kind::Variable) {
        binding->set_name(b.name);
    } else {
        setValue(*b.literal, *binding->mutable_value());
    }
}

pb::Value stringScalar(const std::string& s) {
    rt::Literal l;
    l.type.element = rt::ElementType::String;
    l.strings = {s};
    pb::Value v;
    setValue(l, v);
    return v;
}

std::string opsetName(int version) { return "CoreML" + std::to_string(version - 10); }

// {"name", "dataType", "shape": "[1, 4]", "shapeRange": "[[1, 4]]", ...} -> FeatureDescription
void setFeature(const json& f, pb::FeatureDescription& out) {
    out.set_name(f.at("name").get<std::string>());
    std::string type = f.value("type", "MultiArray");
    auto* t = out.mutable_type();
    t->set_isoptional(f.value("isOptional", "0") == "1");
    if (type == "Double") return (void)t->mutable_doubletype();
    if (type == "Int64") return (void)t->mutable_int64type();
    if (type == "String") return (void)t->mutable_stringtype();
    pb::ArrayFeatureType* array = type == "State" ? t->mutable_statetype()->mutable_arraytype() : t->mutable_multiarraytype();
    std::string dt = f.value("dataType", "Float32");
    array->set_datatype(dt == "Float16"  ? pb::ArrayFeatureType::FLOAT16
                        : dt == "Double" ? pb::ArrayFeatureType::DOUBLE
                        : dt == "Int32"  ? pb::ArrayFeatureType::INT32
                        : dt == "Int8"   ? pb::ArrayFeatureType::INT8
                                         : pb::ArrayFeatureType::FLOAT32);
    if (f.contains("shape")) {
        for (int64_t d : json::parse(f["shape"].get<std::string>())) array->add_shape(d);
    }
    if (f.contains("shapeRange")) {
        auto* ranges = array->mutable_shaperange();
        for (const auto& r : json::parse(f["shapeRange"].get<std::string>())) {
            auto* range = ranges->add_sizeranges();
            range->set_lowerbound(r[0].get<uint64_t>());
            range->set_upperbound(r[1].get<int64_t>());
        }
    }
}

void setFeatures(const json& object, const char* key,
                 google::protobuf::RepeatedPtrField<pb::FeatureDescription>* out) {
    if (!object.contains(key)) return;
    for (const auto& f : object[key]) setFeature(f, *out->Add());
}

}  // namespace

int ModelBuilder::specificationVersion() const {
    int version = dialect_ == Dialect::Program13 ? 9 : 6;
    rt::Program program = rt::parseProgram(programText());
    for (const auto& f : program.functions) version = std::max(version, f.opsetVersion - 9);
    return version;
}

std::filesystem::path ModelBuilder::writePackage(const std::filesystem::path& parent) const {
    rt::Program program = rt::parseProgram(programText());
    pb::Model model;
    model.set_specificationversion(specificationVersion());
    pb::Program* p = model.mutable_mlprogram();
    p->set_version(1);
    for (const auto& f : program.functions) {
        pb::Function& function = (*p->mutable_functions())[f.name];
        std::string opset = opsetName(f.opsetVersion);
        function.set_opset(opset);
        for (const auto& param : f.parameters) {
            auto* input = function.add_inputs();
            input->set_name(param.name);
            setType(param.type, *input->mutable_type());
        }
        pb::Block& block = (*function.mutable_block_specializations())[opset];
        for (const auto& o : f.outputs) block.add_outputs(o);
        for (const auto& s : f.statements) {
            auto* op = block.add_operations();
            op->set_type(s.op);
            for (const auto& r : s.results) {
                auto* out = op->add_outputs();
                out->set_name(r.name);
                setType(r.type, *out->mutable_type());
            }
            (*op->mutable_attributes())["name"] = stringScalar(s.results.empty() ? s.op : s.results[0].name);
            for (const auto& [name, binding] : s.arguments) {
                // A constant's value is an attribute, as the public exporter writes it.
                if (s.op == "const" && binding.kind == rt::Binding::Kind::Literal) {
                    setValue(*binding.literal, (*op->mutable_attributes())[name]);
                } else {
                    setBinding(binding, (*op->mutable_inputs())[name]);
                }
            }
        }
    }

    json metadata = this->metadata();
    if (metadata.is_array() && !metadata.empty()) metadata = metadata[0];
    pb::ModelDescription* d = model.mutable_description();
    if (metadata.contains("functions")) {
        for (const auto& f : metadata["functions"]) {
            auto* fd = d->add_functions();
            fd->set_name(f.at("name").get<std::string>());
            setFeatures(f, "inputSchema", fd->mutable_input());
            setFeatures(f, "outputSchema", fd->mutable_output());
            setFeatures(f, "stateSchema", fd->mutable_state());
        }
        d->set_defaultfunctionname(metadata.value("defaultFunctionName", ""));
    } else {
        setFeatures(metadata, "inputSchema", d->mutable_input());
        setFeatures(metadata, "outputSchema", d->mutable_output());
        setFeatures(metadata, "stateSchema", d->mutable_state());
    }
    if (metadata.contains("userDefinedMetadata")) {
        for (const auto& [k, v] : metadata["userDefinedMetadata"].items()) {
            (*d->mutable_metadata()->mutable_userdefined())[k] = v.get<std::string>();
        }
    }

    std::string bytes;
    {
        google::protobuf::io::StringOutputStream stream(&bytes);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);  // byte-stable fixtures
        model.SerializeToCodedStream(&coded);
    }

    std::filesystem::path package = parent / (name_ + ".mlpackage");
    std::filesystem::path data = package / "Data" / "com.apple.CoreML";
    std::filesystem::create_directories(data / "weights");
    writeFileBytes(data / "model.mlmodel", bytes);
    if (weightsOverride_) {
        writeFileBytes(data / "weights" / "weight.bin", *weightsOverride_);
    } else if (!weights_.empty()) {
        writeFileBytes(data / "weights" / "weight.bin", weights_.bytes());
    }
    std::string modelId = platform::Uuid::random().toString(), weightsId = platform::Uuid::random().toString();
    json manifest = {
        {"fileFormatVersion", "1.0.0"},
        {"itemInfoEntries",
         {{modelId, {{"author", "com.apple.CoreML"}, {"description", "CoreML Model Specification"},
                     {"name", "model.mlmodel"}, {"path", "com.apple.CoreML/model.mlmodel"}}},
          {weightsId, {{"author", "com.apple.CoreML"}, {"description", "CoreML Model Weights"},
                       {"name", "weights"}, {"path", "com.apple.CoreML/weights"}}}}},
        {"rootModelIdentifier", modelId}};
    writeFileBytes(package / "Manifest.json", manifest.dump(4));
    return package;
}

}  // namespace test_support::ml
