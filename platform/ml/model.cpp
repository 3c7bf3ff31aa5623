#include "platform/ml/model.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/base/file_descriptor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/ml/array_conversion.hpp"
#include "platform/ml/execution_plan.hpp"
#include "platform/ml/kept_values_hold.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/reuse_tally.hpp"

namespace platform::ml {

namespace {

using nlohmann::json;

// The file's text, empty when there is none; a file that is there but cannot
// be read (a named pipe, a device, too large) is an error naming it.
std::string readModelText(const std::filesystem::path& path) {
    try {
        return platform::readTextFile(path);
    } catch (const platform::FileError& e) {
        if (e.code() == std::errc::no_such_file_or_directory) return {};
        throw ModelError(path.filename().string() + " cannot be read: " + e.reason());
    }
}

std::optional<MultiArrayDataType> dataTypeFromName(const std::string& name) {
    if (name == "Float16") return MultiArrayDataType::Float16;
    if (name == "Float32") return MultiArrayDataType::Float32;
    if (name == "Double" || name == "Float64") return MultiArrayDataType::Float64;
    if (name == "Int32") return MultiArrayDataType::Int32;
    if (name == "Int8") return MultiArrayDataType::Int8;
    return std::nullopt;
}

std::string text(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// "[1, 10]" -> {1, 10}; values in metadata are JSON inside strings.
json parseInner(const json& object, const char* key) {
    std::string s = text(object, key);
    if (s.empty()) return json();
    try {
        return platform::parseJsonTree(s);
    } catch (const json::exception&) {
        throw ModelError(std::string("metadata.json: '") + key + "' is not a valid list: " + s);
    }
}

std::vector<int64_t> intList(const json& j, const char* key) {
    std::vector<int64_t> out;
    if (!j.is_array()) throw ModelError(std::string("metadata.json: '") + key + "' must be a list of integers");
    for (const auto& v : j) {
        // One past int64 (up to 2^64 - 1) would wrap to a negative size.
        if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX))) {
            throw ModelError(std::string("metadata.json: '") + key + "' must be a list of integers");
        }
        out.push_back(v.get<int64_t>());
    }
    return out;
}

FeatureDescription feature(const json& f) {
    if (!f.is_object()) throw ModelError("metadata.json: a feature entry is not an object");
    FeatureDescription d;
    d.name = text(f, "name");
    if (d.name.empty()) throw ModelError("metadata.json: a feature has no name");
    std::string type = text(f, "type");
    d.isOptional = text(f, "isOptional") == "1";
    d.shortDescription = text(f, "shortDescription");
    if (type == "MultiArray" || type == "State") {
        d.type = type == "State" ? FeatureType::State : FeatureType::MultiArray;
        MultiArrayConstraint c;
        std::string dt = text(f, "dataType");
        auto parsed = dataTypeFromName(dt);
        if (!parsed) throw ModelError("metadata.json: feature '" + d.name + "' has unknown dataType '" + dt + "'");
        c.dataType = *parsed;
        json shape = parseInner(f, "shape");
        if (!shape.is_null()) c.shape = intList(shape, "shape");
        json range = parseInner(f, "shapeRange");
        if (range.is_array()) {
            for (const auto& r : range) {
                auto pair = intList(r, "shapeRange");
                if (pair.size() != 2) throw ModelError("metadata.json: 'shapeRange' entries must be [min, max]");
                c.shapeRange.emplace_back(pair[0], pair[1]);
            }
        }
        json enumerated = parseInner(f, "enumeratedShapes");
        if (enumerated.is_array()) {
            for (const auto& s : enumerated) c.enumeratedShapes.push_back(intList(s, "enumeratedShapes"));
        }
        d.multiArrayConstraint = c;
    } else if (type == "Double") {
        d.type = FeatureType::Double;
    } else if (type == "Int64") {
        d.type = FeatureType::Int64;
    } else if (type == "String") {
        d.type = FeatureType::String;
    } else {
        d.type = FeatureType::Invalid;
    }
    return d;
}

std::vector<FeatureDescription> features(const json& object, const char* key) {
    std::vector<FeatureDescription> out;
    auto it = object.find(key);
    if (it == object.end()) return out;
    if (!it->is_array()) throw ModelError(std::string("metadata.json: '") + key + "' must be a list");
    for (const auto& f : *it) out.push_back(feature(f));
    return out;
}

FeatureDescription describe(const std::string& name, const ValueType& type, FeatureType kind) {
    FeatureDescription d;
    d.name = name;
    d.type = kind;
    MultiArrayConstraint c;
    c.dataType = arrayTypeFor(type.element);
    for (int64_t dim : type.dims) c.shape.push_back(dim < 0 ? 1 : dim);
    d.multiArrayConstraint = c;
    return d;
}

// A declared shape agrees with the program's when it has its rank, every fixed size, and
// a size where the program leaves it open (0 there says the size is left open as well).
bool shapeAgrees(const std::vector<int64_t>& declared, const std::vector<int64_t>& program) {
    if (declared.size() != program.size()) return false;
    for (size_t i = 0; i < declared.size(); ++i) {
        if (program[i] >= 0 ? declared[i] != program[i] : declared[i] < 0) return false;
    }
    return true;
}

// What a model may keep beyond its weights: 0.3 times its weight files, and
// at least three times what one prediction keeps of its regions (a window's
// cross-attention keys, whatever the weights' compression): the entry in use,
// the next window's beside it, and another window's decoded at the same time.
size_t keptAllowance(const ExecutionPlan& plan) {
    return std::max(size_t(0.3 * double(plan.weightBytes())), 3 * plan.regions().declaredBytes());
}

}  // namespace

Model::~Model() = default;

std::shared_ptr<Model> Model::load(const std::filesystem::path& folder, const ModelConfiguration& configuration) {
    std::shared_ptr<Model> model(new Model);
    model->folder_ = folder;
    model->configuration_ = configuration;
    std::string name = folder.filename().string();
    if (name.empty()) name = folder.parent_path().filename().string();
    if (auto dot = name.rfind(".mlmodelc"); dot != std::string::npos && dot + 9 == name.size()) name = name.substr(0, dot);
    model->name_ = name;
    const std::string prefix = "Failed to load model '" + name + "': ";
    try {
        // Every file is read through one open handle of the folder, so a folder replaced while it
        // loads (deleted and another renamed to its name, as an update moves a model into place)
        // is met as missing files, never read half from each. Without /proc, by its path.
        const platform::FileDescriptor handle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (handle.get() < 0) throw ModelError("no compiled model folder at " + folder.string());
        const std::filesystem::path pinned = "/proc/self/fd/" + std::to_string(handle.get());
        const std::filesystem::path& from = ::access(pinned.c_str(), F_OK) == 0 ? pinned : folder;

        // metadata.json: one object in an array.
        std::string metadataText = readModelText(from / "metadata.json");
        if (metadataText.empty()) throw ModelError("metadata.json is missing or empty");
        json metadata;
        try {
            metadata = platform::parseJsonTree(metadataText);
        } catch (const json::exception& e) {
            throw ModelError(std::string("metadata.json is not valid JSON: ") + e.what());
        }
        if (metadata.is_array() && metadata.size() == 1) metadata = metadata[0];
        if (!metadata.is_object()) throw ModelError("metadata.json must hold one object in a list");
        std::string modelType = metadata.contains("modelType") && metadata["modelType"].is_object()
                                    ? text(metadata["modelType"], "name")
                                    : std::string();
        if (modelType != "MLModelType_mlProgram") {
            throw ModelError("metadata.json: model type '" + modelType + "' is not supported (only ML programs are)");
        }
        auto& d = model->description_;
        if (auto it = metadata.find("userDefinedMetadata"); it != metadata.end() && it->is_object()) {
            for (const auto& [k, v] : it->items()) d.metadata[k] = v.is_string() ? v.get<std::string>() : v.dump();
        }
        std::string defaultName = text(metadata, "defaultFunctionName");
        d.defaultFunctionName = defaultName.empty() ? "main" : defaultName;
        model->functionName_ = configuration.functionName.empty() ? d.defaultFunctionName : configuration.functionName;

        const json* schemaSource = &metadata;
        if (auto it = metadata.find("functions"); it != metadata.end() && it->is_array()) {
            for (const auto& f : *it) {
                if (f.is_object() && text(f, "name") == model->functionName_) schemaSource = &f;
            }
        }
        d.inputs = features(*schemaSource, "inputSchema");
        d.outputs = features(*schemaSource, "outputSchema");
        d.states = features(*schemaSource, "stateSchema");

        std::string programText = readModelText(from / "model.mil");
        if (programText.empty()) throw ModelError("model.mil is missing or empty");
        Program program = parseProgram(programText);
        for (const auto& f : program.functions) d.functionNames.push_back(f.name);
        const Function* function = program.function(model->functionName_);
        if (!function) {
            std::string known;
            for (const auto& f : d.functionNames) known += (known.empty() ? "" : ", ") + f;
            throw ModelError("model.mil has no function named '" + model->functionName_ + "' (it has: " + known + ")");
        }
        model->plan_ = std::make_unique<ExecutionPlan>(*function, from);
        if (configuration.reuseAcrossPredictions && !model->plan_->regions().empty()) {
            model->kept_ = std::make_shared<KeptValues>(keptAllowance(*model->plan_), model->plan_->regions().all().size());
        }

        // The metadata must agree with the program on names and element types;
        // features the metadata leaves out are described from the program.
        auto check = [&](std::vector<FeatureDescription>& described, const std::vector<ExecutionPlan::Port>& ports,
                         const char* what, FeatureType kind) {
            if (described.empty()) {
                for (const auto& p : ports) described.push_back(describe(p.name, p.type, kind));
                return;
            }
            for (const auto& f : described) {
                const ExecutionPlan::Port* port = nullptr;
                for (const auto& p : ports) {
                    if (p.name == f.name) port = &p;
                }
                if (!port) throw ModelError(std::string("metadata.json names ") + what + " '" + f.name + "' that model.mil does not have");
                if (f.multiArrayConstraint && arrayTypeFor(port->type.element) != f.multiArrayConstraint->dataType &&
                    elementTypeFor(f.multiArrayConstraint->dataType) != port->type.element) {
                    throw ModelError(std::string("metadata.json declares ") + what + " '" + f.name + "' as " +
                                     dataTypeName(f.multiArrayConstraint->dataType) + " but model.mil as " +
                                     port->type.describe());
                }
                // A default shape is what callers size their inputs by: one the program would
                // refuse is a lie about the model.
                if (f.multiArrayConstraint && !f.multiArrayConstraint->shape.empty() &&
                    !shapeAgrees(f.multiArrayConstraint->shape, port->type.dims)) {
                    throw ModelError(std::string("metadata.json: 'shape' of ") + what + " '" + f.name + "' is " +
                                     shapeText(f.multiArrayConstraint->shape) + " but model.mil has " +
                                     port->type.describe());
                }
            }
            for (const auto& p : ports) {
                bool listed = false;
                for (const auto& f : described) listed = listed || f.name == p.name;
                if (!listed && std::string(what) == "input") {
                    throw ModelError("model.mil takes input '" + p.name + "' that metadata.json does not describe");
                }
            }
        };
        check(d.inputs, model->plan_->inputs(), "input", FeatureType::MultiArray);
        check(d.outputs, model->plan_->outputs(), "output", FeatureType::MultiArray);
        check(d.states, model->plan_->states(), "state", FeatureType::State);
        for (const auto& s : model->plan_->states()) {
            if (!d.state(s.name)) d.states.push_back(describe(s.name, s.type, FeatureType::State));
        }
    } catch (const ModelError& e) {
        throw ModelError(prefix + e.what());
    }
    return model;
}

std::shared_ptr<FeatureProvider> Model::prediction(const FeatureProvider& input, const PredictionOptions& options) const {
    return run(input, nullptr, options);
}

std::vector<std::shared_ptr<FeatureProvider>> Model::predictions(const std::vector<const FeatureProvider*>& inputs) const {
    std::vector<std::shared_ptr<FeatureProvider>> outputs;
    outputs.reserve(inputs.size());
    for (const FeatureProvider* input : inputs) outputs.push_back(run(*input, nullptr, {}));
    return outputs;
}

std::shared_ptr<FeatureProvider> Model::prediction(const FeatureProvider& input, State& state, const PredictionOptions& options) const {
    std::lock_guard lock(state.mutex());
    return run(input, &state, options);
}

std::shared_ptr<FeatureProvider> Model::run(const FeatureProvider& input, State* state, const PredictionOptions& options) const {
    predictionCount_.fetch_add(1, std::memory_order_relaxed);
    std::map<std::string, MultiArrayDataType> outputTypes;
    for (const auto& f : description_.outputs) {
        if (f.multiArrayConstraint) outputTypes[f.name] = f.multiArrayConstraint->dataType;
    }
    for (const auto& f : description_.inputs) {
        auto value = input.featureValue(f.name);
        const MultiArray* array = value ? value->multiArrayValue() : nullptr;
        if (array && f.multiArrayConstraint && !f.multiArrayConstraint->accepts(array->shape()) &&
            (!f.multiArrayConstraint->shapeRange.empty() || !f.multiArrayConstraint->enumeratedShapes.empty())) {
            throw ModelError("Prediction failed for model '" + name_ + "': input '" + f.name + "' has shape " +
                             shapeText(array->shape()) + ", outside the shapes the model accepts");
        }
    }
    try {
        // Weights from a file changed under the loaded model are not its weights: what
        // they gave is refused, also when the change came while the prediction ran.
        plan_->checkWeightFiles(false);
        KeptValuesHold::touched(kept_);
        auto [out, reused] = plan_->run(input, state, outputTypes, options.outputBackings, kept_.get());
        plan_->checkWeightFiles(true);
        if (reused) reusedRegionCount_.fetch_add(reused, std::memory_order_relaxed);
        ReuseTally::count(kept_.get(), reused);
        return out;
    } catch (const ModelError& e) {
        throw ModelError("Prediction failed for model '" + name_ + "': " + e.what());
    }
}

std::unique_ptr<State> Model::makeState() const {
    std::map<std::string, MultiArray> buffers;
    // A state is made whole before the first prediction: its declared shape is held to the
    // limit of one value of the model.
    const TensorByteLimit limit(TensorByteLimit::forModel(plan_->weightBytes()));
    for (const auto& s : plan_->states()) {
        Shape shape(s.type.dims.begin(), s.type.dims.end());
        for (int64_t d : shape) {
            if (d < 0) throw ModelError("model '" + name_ + "': state '" + s.name + "' has no fixed shape");
        }
        const MultiArrayDataType type = arrayTypeFor(s.type.element);
        try {
            checkTensorBytes(shape, elementCount(shape), elementSize(type));
        } catch (const ModelError& e) {
            throw ModelError("model '" + name_ + "': state '" + s.name + "': " + e.what());
        }
        buffers.emplace(s.name, MultiArray(shape, type));
    }
    return std::make_unique<State>(std::move(buffers));
}

void Model::prewarm() const { plan_->prefetch(); }

std::size_t Model::keptBytes() const { return kept_ ? kept_->keptBytes() : 0; }

std::size_t Model::packedWeightBytes() const { return plan_->packedBytes(); }

std::size_t Model::keptAllowanceBytes() const { return kept_ ? kept_->allowanceBytes() : 0; }

Model::KeptShortfall Model::keptShortfall() const {
    if (!kept_) return {};
    const auto s = kept_->shortfall();
    return {s.entryBytes, s.keptBytes, kept_->allowanceBytes()};
}

}  // namespace platform::ml
