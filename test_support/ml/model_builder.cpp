#include "test_support/ml/model_builder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/ml/float16.hpp"

namespace test_support::ml {

Literal i32(int64_t v) { return {{"int32", {}}, {double(v)}, {}}; }
Literal i32s(const std::vector<int64_t>& v) {
    return {{"int32", {int64_t(v.size())}}, std::vector<double>(v.begin(), v.end()), {}};
}
Literal f32(double v) { return {{"fp32", {}}, {v}, {}}; }
Literal f16(double v) { return {{"fp16", {}}, {v}, {}}; }
Literal boolean(bool v) { return {{"bool", {}}, {v ? 1.0 : 0.0}, {}}; }
Literal bools(const std::vector<bool>& v) {
    Literal l{{"bool", {int64_t(v.size())}}, {}, {}};
    for (bool b : v) l.numbers.push_back(b ? 1 : 0);
    return l;
}
Literal str(std::string v) { return {{"string", {}}, {}, {std::move(v)}}; }
Literal tensor(TensorType type, std::vector<double> values) { return {std::move(type), std::move(values), {}}; }

Arg var(std::string name) {
    Arg a;
    a.kind = Arg::Kind::Variable;
    a.name = std::move(name);
    return a;
}

Arg list(std::vector<std::string> names) {
    Arg a;
    a.kind = Arg::Kind::List;
    a.names = std::move(names);
    return a;
}

// ---- weight file

namespace {
void put32(std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }
void put64(std::string& s, size_t at, uint64_t v) { std::memcpy(&s[at], &v, 8); }
}  // namespace

uint64_t WeightFile::add(uint32_t typeCode, const void* data, size_t bytes, uint64_t paddingBits) {
    if (data_.empty()) data_.assign(64, '\0');
    size_t record = (data_.size() + 63) / 64 * 64;
    data_.resize(record + 64, '\0');
    put32(data_, record, 0xDEADBEEFu);
    put32(data_, record + 4, typeCode);
    put64(data_, record + 8, bytes);
    put64(data_, record + 16, record + 64);
    put64(data_, record + 24, paddingBits);
    data_.append(static_cast<const char*>(data), bytes);
    ++count_;
    return record;
}

uint64_t WeightFile::addFloat32(const std::vector<float>& values) { return add(2, values.data(), values.size() * 4); }

uint64_t WeightFile::addFloat16(const std::vector<float>& values) {
    std::vector<uint16_t> half;
    for (float v : values) half.push_back(platform::ml::floatToHalfBits(v));
    return add(1, half.data(), half.size() * 2);
}

uint64_t WeightFile::addInt8(const std::vector<int8_t>& values) { return add(4, values.data(), values.size()); }
uint64_t WeightFile::addUInt8(const std::vector<uint8_t>& values) { return add(3, values.data(), values.size()); }

uint64_t WeightFile::addPacked(uint32_t typeCode, int bits, const std::vector<uint32_t>& values) {
    size_t totalBits = values.size() * size_t(bits);
    std::vector<uint8_t> bytes((totalBits + 7) / 8, 0);
    for (size_t k = 0; k < values.size(); ++k) {
        for (int b = 0; b < bits; ++b) {
            size_t bit = k * size_t(bits) + size_t(b);
            if ((values[k] >> b) & 1) bytes[bit / 8] |= uint8_t(1u << (bit % 8));
        }
    }
    return add(typeCode, bytes.data(), bytes.size(), bytes.size() * 8 - totalBits);
}

std::string WeightFile::bytes() const {
    std::string out = data_.empty() ? std::string(64, '\0') : data_;
    put32(out, 0, count_);
    put32(out, 4, 2);
    return out;
}

// ---- program text

namespace {

std::string number(double v, const std::string& dtype) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    if (dtype == "fp16" || dtype == "fp32" || dtype == "fp64" || dtype == "bf16") {
        double stored = dtype == "fp16" ? double(platform::ml::roundToHalf(float(v)))
                        : dtype == "fp32" ? double(float(v)) : v;
        std::snprintf(buf, sizeof buf, "%a", stored);
    } else if (dtype == "bool") {
        return v != 0 ? "true" : "false";
    } else {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    }
    return buf;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string typeText(const TensorType& t, Dialect d) {
    if (t.shape.empty()) return d == Dialect::Program13 ? t.dtype : "tensor<" + t.dtype + ", []>";
    std::string s = "tensor<" + t.dtype + ", [";
    for (size_t k = 0; k < t.shape.size(); ++k) {
        if (k) s += ", ";
        s += t.shape[k] < 0 ? "?" : std::to_string(t.shape[k]);
    }
    return s + "]>";
}

void nested(std::string& out, const Literal& l, size_t dim, size_t& at) {
    if (dim == l.type.shape.size()) {
        out += l.type.dtype == "string" ? quoted(l.strings[at]) : number(l.numbers[at], l.type.dtype);
        ++at;
        return;
    }
    out += "[";
    for (int64_t k = 0; k < l.type.shape[dim]; ++k) {
        if (k) out += ", ";
        nested(out, l, dim + 1, at);
    }
    out += "]";
}

std::string dataTypeName(const std::string& dtype) {
    if (dtype == "fp16") return "Float16";
    if (dtype == "fp32") return "Float32";
    if (dtype == "fp64") return "Double";
    if (dtype == "int32") return "Int32";
    if (dtype == "int8") return "Int8";
    if (dtype == "bool" || dtype == "int16" || dtype == "uint16" || dtype == "uint8") return "Int32";
    return "Float32";
}

std::string shapeString(const std::vector<int64_t>& shape, const std::vector<std::pair<int64_t, int64_t>>& range) {
    std::string s = "[";
    for (size_t k = 0; k < shape.size(); ++k) {
        if (k) s += ", ";
        int64_t d = shape[k] >= 0 ? shape[k] : (k < range.size() ? std::max<int64_t>(range[k].first, 1) : 1);
        s += std::to_string(d);
    }
    return s + "]";
}

}  // namespace

FunctionBuilder::FunctionBuilder(ModelBuilder& owner, std::string name, std::string opset)
    : owner_(&owner), name_(std::move(name)), opset_(std::move(opset)) {}

std::string FunctionBuilder::literalText(const Literal& l) const {
    Dialect d = owner_->dialect();
    std::string payload;
    size_t at = 0;
    nested(payload, l, 0, at);
    return typeText(l.type, d) + "(" + payload + ")";
}

FunctionBuilder& FunctionBuilder::input(const std::string& name, TensorType type,
                                        std::vector<std::pair<int64_t, int64_t>> shapeRange) {
    params_.push_back({name, type, false, std::move(shapeRange)});
    types_[name] = type;
    return *this;
}

FunctionBuilder& FunctionBuilder::state(const std::string& name, TensorType type) {
    params_.push_back({name, type, true, {}});
    types_[name] = type;
    return *this;
}

std::string FunctionBuilder::constant(const std::string& name, TensorType type, const std::vector<double>& values) {
    bool blobType = type.dtype == "fp16" || type.dtype == "fp32" || type.dtype == "int8" || type.dtype == "uint8";
    if (blobType && values.size() >= 10) return weight(name, type, values);
    Statement s;
    s.results.push_back({name, type});
    s.op = "const";
    s.args.push_back({"val", Arg(tensor(type, values))});
    statements_.push_back(std::move(s));
    types_[name] = type;
    return name;
}

namespace {

const WeightPalettes::Rule*& paletteRule() {
    static const WeightPalettes::Rule* rule = nullptr;
    return rule;
}

}  // namespace

WeightPalettes::WeightPalettes(Rule bits) : bits_(std::move(bits)), previous_(paletteRule()) { paletteRule() = &bits_; }

WeightPalettes::~WeightPalettes() { paletteRule() = previous_; }

const WeightPalettes::Rule* WeightPalettes::current() { return paletteRule(); }

std::string FunctionBuilder::weight(const std::string& name, TensorType type, const std::vector<double>& values) {
    WeightFile& w = owner_->weights();
    const int bits = type.dtype == "fp16" && type.shape.size() >= 2 && WeightPalettes::current() ? (*WeightPalettes::current())(name, type) : 0;
    if (bits > 0) {
        const int64_t rows = type.shape[0], columns = int64_t(values.size()) / std::max<int64_t>(rows, 1);
        int64_t group = 16;
        while (rows % group != 0) --group;
        const int64_t entries = int64_t(1) << bits;
        std::vector<uint32_t> indices(values.size());
        std::vector<float> table;
        for (int64_t g = 0; g < rows / group; ++g) {
            const auto first = values.begin() + g * group * columns, last = first + group * columns;
            const auto [low, high] = std::minmax_element(first, last);
            const double step = (*high - *low) / double(entries - 1);
            for (int64_t e = 0; e < entries; ++e) table.push_back(float(*low + step * double(e)));
            for (auto v = first; v != last; ++v) {
                const double at = step > 0 ? std::round((*v - *low) / step) : 0;
                indices[size_t(v - values.begin())] = uint32_t(std::clamp<double>(at, 0, double(entries - 1)));
            }
        }
        static const uint32_t codes[] = {0, 9, 10, 12, 11, 0, 13, 0, 3};
        const std::string indexType = "uint" + std::to_string(bits);
        const uint64_t at = bits == 8 ? w.addUInt8(std::vector<uint8_t>(indices.begin(), indices.end()))
                                      : w.addPacked(codes[bits], bits, indices);
        const uint64_t lut = w.addFloat16(table);
        std::string dims, lutDims = std::to_string(rows / group);
        for (size_t d = 0; d < type.shape.size(); ++d) {
            dims += (d ? ", " : "") + std::to_string(type.shape[d]);
            if (d > 0) lutDims += ", 1";
        }
        lutDims += ", " + std::to_string(entries) + ", 1";
        auto blob = [](uint64_t offset) {
            return "(BLOBFILE(path = string(\"@model_path/weights/weight.bin\"), offset = uint64(" + std::to_string(offset) + ")))";
        };
        raw("tensor<fp16, [" + dims + "]> " + name + " = constexpr_lut_to_dense(indices = tensor<" + indexType + ", [" + dims + "]>" +
            blob(at) + ", lut = tensor<fp16, [" + lutDims + "]>" + blob(lut) + ")[name = string(\"" + name + "\")];");
        types_[name] = type;
        return name;
    }
    uint64_t offset;
    if (type.dtype == "fp32") {
        offset = w.addFloat32(std::vector<float>(values.begin(), values.end()));
    } else if (type.dtype == "fp16") {
        offset = w.addFloat16(std::vector<float>(values.begin(), values.end()));
    } else if (type.dtype == "int8") {
        std::vector<int8_t> v;
        for (double x : values) v.push_back(int8_t(x));
        offset = w.addInt8(v);
    } else if (type.dtype == "uint8") {
        std::vector<uint8_t> v;
        for (double x : values) v.push_back(uint8_t(x));
        offset = w.addUInt8(v);
    } else {
        throw std::invalid_argument("weight(): " + type.dtype + " cannot go to the weight file");
    }
    return blobConstant(name, type, offset);
}

std::string FunctionBuilder::blobConstant(const std::string& name, TensorType type, uint64_t offset, const std::string& path) {
    Statement s;
    s.results.push_back({name, type});
    s.op = "const";
    s.blobType = typeText(type, owner_->dialect());
    s.blobOffset = offset;
    s.blobPath = path;
    statements_.push_back(std::move(s));
    types_[name] = type;
    return name;
}

std::string FunctionBuilder::op(const std::string& opName, const std::vector<std::pair<std::string, Arg>>& args,
                                TensorType result, const std::string& resultName) {
    ops(opName, args, {{resultName, std::move(result)}});
    return resultName;
}

void FunctionBuilder::ops(const std::string& opName, const std::vector<std::pair<std::string, Arg>>& args,
                          const std::vector<std::pair<std::string, TensorType>>& results) {
    Statement s;
    s.op = opName;
    s.args = args;
    s.results = results;
    for (const auto& [n, t] : results) types_[n] = t;
    statements_.push_back(std::move(s));
}

FunctionBuilder& FunctionBuilder::raw(const std::string& statement) {
    Statement s;
    s.raw = statement;
    statements_.push_back(std::move(s));
    return *this;
}

FunctionBuilder& FunctionBuilder::output(const std::string& name) {
    outputs_.push_back(name);
    return *this;
}

FunctionBuilder& FunctionBuilder::outputAs(const std::string& name, const std::string& metadataDataType) {
    outputDataTypes_[name] = metadataDataType;
    return *this;
}

std::string FunctionBuilder::text(Dialect d) const {
    auto stringLit = [&](const std::string& v) { return literalText(str(v)); };
    // Parameters are printed sorted by name, as the compiler does.
    std::vector<Param> sorted = params_;
    std::sort(sorted.begin(), sorted.end(), [](const Param& a, const Param& b) { return a.name < b.name; });
    std::string out = "    func " + name_ + "<" + opset_ + ">(";
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k) out += ", ";
        std::string t = typeText(sorted[k].type, d);
        out += (sorted[k].isState ? "state<" + t + ">" : t) + " " + sorted[k].name;
    }
    out += ")";
    // A function with flexible inputs carries their shapes as an attribute, as the compiler writes it.
    std::string defaults, ranges;
    for (const auto& p : sorted) {
        if (p.range.empty()) continue;
        std::string bounds;
        for (size_t k = 0; k < p.range.size(); ++k) {
            bounds += (k ? ", [" : "[") + std::to_string(p.range[k].first) + ", " + std::to_string(p.range[k].second) + "]";
        }
        defaults += std::string(defaults.empty() ? "" : ", ") + "{\"" + p.name + "\", " + shapeString(p.type.shape, p.range) + "}";
        ranges += std::string(ranges.empty() ? "" : ", ") + "{\"" + p.name + "\", [" + bounds + "]}";
    }
    if (!defaults.empty()) {
        out += "[FlexibleShapeInformation = tuple<tensor<string, []>, dict<tensor<string, []>, tensor<int32, [?]>>>((("
               "\"DefaultShapes\", {" + defaults + "}), (\"RangeDims\", {" + ranges + "})))]";
    }
    out += " {\n";
    for (const auto& s : statements_) {
        out += "            ";
        if (!s.raw.empty()) {
            out += s.raw + "\n";
            continue;
        }
        for (size_t k = 0; k < s.results.size(); ++k) {
            if (k) out += ", ";
            out += typeText(s.results[k].second, d) + " " + s.results[k].first;
        }
        if (!s.results.empty()) out += " = ";
        std::string debugName = s.results.empty() ? s.op + "_0" : s.results[0].first;
        if (s.op == "const") {
            std::string val;
            if (s.blobType) {
                val = *s.blobType + "(BLOBFILE(path = " + stringLit(s.blobPath) + ", offset = " +
                      literalText(Literal{{"uint64", {}}, {double(s.blobOffset)}, {}}) + "))";
            } else {
                val = literalText(s.args[0].second.literal);
            }
            out += "const()[name = " + stringLit(debugName) + ", val = " + val + "];\n";
            continue;
        }
        // Arguments are printed in alphabetical order, as the compiler does.
        auto args = s.args;
        std::sort(args.begin(), args.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += s.op + "(";
        for (size_t k = 0; k < args.size(); ++k) {
            if (k) out += ", ";
            const Arg& a = args[k].second;
            out += args[k].first + " = ";
            if (a.kind == Arg::Kind::Variable) {
                out += a.name;
            } else if (a.kind == Arg::Kind::Literal) {
                out += literalText(a.literal);
            } else {
                out += "(";
                for (size_t j = 0; j < a.names.size(); ++j) out += (j ? ", " : "") + a.names[j];
                out += ")";
            }
        }
        out += ")[name = " + stringLit(debugName) + "];\n";
    }
    out += "        } -> (";
    for (size_t k = 0; k < outputs_.size(); ++k) out += (k ? ", " : "") + outputs_[k];
    out += ");\n";
    return out;
}

nlohmann::json FunctionBuilder::schema(const char* which) const {
    nlohmann::json list = nlohmann::json::array();
    auto entry = [](const std::string& name, const TensorType& t, const std::string& kind, const std::string& dataType,
                    const std::vector<std::pair<int64_t, int64_t>>& range) {
        nlohmann::json f;
        f["name"] = name;
        f["type"] = kind;
        f["dataType"] = dataType;
        f["shape"] = shapeString(t.shape, range);
        std::string dims;
        for (size_t k = 0; k < t.shape.size(); ++k) dims += (k ? " \xC3\x97 " : "") + std::to_string(t.shape[k] < 0 ? 1 : t.shape[k]);
        f["formattedType"] = kind + " (" + dataType + " " + dims + ")";
        bool flexible = !range.empty();
        f["hasShapeFlexibility"] = flexible ? "1" : "0";
        if (flexible) {
            std::string r = "[";
            for (size_t k = 0; k < range.size(); ++k) {
                r += (k ? ", [" : "[") + std::to_string(range[k].first) + ", " + std::to_string(range[k].second) + "]";
            }
            f["shapeRange"] = r + "]";
        }
        f["isOptional"] = "0";
        f["shortDescription"] = "";
        return f;
    };
    std::string w = which;
    if (w == "outputSchema") {
        for (const auto& name : outputs_) {
            auto it = types_.find(name);
            TensorType t = it == types_.end() ? TensorType{"fp32", {}} : it->second;
            auto dt = outputDataTypes_.find(name);
            list.push_back(entry(name, t, "MultiArray", dt != outputDataTypes_.end() ? dt->second : dataTypeName(t.dtype), {}));
        }
        return list;
    }
    for (const auto& p : params_) {
        if (p.isState != (w == "stateSchema")) continue;
        list.push_back(entry(p.name, p.type, p.isState ? "State" : "MultiArray", dataTypeName(p.type.dtype), p.range));
    }
    return list;
}

// ---- model

ModelBuilder::ModelBuilder(std::string name, Dialect dialect, std::string opset)
    : name_(std::move(name)), dialect_(dialect), opset_(std::move(opset)) {}

FunctionBuilder& ModelBuilder::function(const std::string& name, const std::string& opset) {
    for (auto& f : functions_) {
        if (f->name() == name) return *f;
    }
    functions_.push_back(std::unique_ptr<FunctionBuilder>(new FunctionBuilder(*this, name, opset.empty() ? opset_ : opset)));
    if (defaultFunction_.empty()) defaultFunction_ = name;
    return *functions_.back();
}

ModelBuilder& ModelBuilder::defaultFunction(const std::string& name) {
    defaultFunction_ = name;
    return *this;
}

ModelBuilder& ModelBuilder::userMetadata(const std::string& key, const std::string& value) {
    userMetadata_[key] = value;
    return *this;
}

ModelBuilder& ModelBuilder::overrideProgram(std::string text) {
    programOverride_ = std::move(text);
    return *this;
}

ModelBuilder& ModelBuilder::overrideWeights(std::string bytes) {
    weightsOverride_ = std::move(bytes);
    return *this;
}

ModelBuilder& ModelBuilder::overrideMetadata(nlohmann::json metadata) {
    metadataOverride_ = std::move(metadata);
    return *this;
}

std::string ModelBuilder::programText() const {
    if (programOverride_) return *programOverride_;
    std::string out = dialect_ == Dialect::Program13 ? "program(1.3)\n" : "program(1.0)\n";
    out += dialect_ == Dialect::Program13
               ? "[buildInfo = dict<string, string>({{\"coremlc-component-MIL\", \"3600.16.1\"}})]\n{\n"
               : "[buildInfo = dict<tensor<string, []>, tensor<string, []>>({{\"coremlc-component-MIL\", \"3402.3.2\"}})]\n{\n";
    for (const auto& f : functions_) out += f->text(dialect_);
    return out + "}\n";
}

nlohmann::json ModelBuilder::metadata() const {
    if (metadataOverride_) return *metadataOverride_;
    nlohmann::json m;
    m["metadataOutputVersion"] = "3.0";
    m["specificationVersion"] = dialect_ == Dialect::Program13 ? 9 : 7;
    m["modelType"] = {{"name", "MLModelType_mlProgram"}};
    m["computePrecision"] = "Mixed (Float16, Float32)";
    m["isUpdatable"] = "0";
    m["userDefinedMetadata"] = userMetadata_;
    m["generatedClassName"] = name_;
    m["method"] = "predict";
    const FunctionBuilder* def = nullptr;
    for (const auto& f : functions_) {
        if (f->name() == defaultFunction_) def = f.get();
    }
    if (def) {
        m["inputSchema"] = def->schema("inputSchema");
        m["outputSchema"] = def->schema("outputSchema");
        m["stateSchema"] = def->schema("stateSchema");
    }
    if (functions_.size() > 1) {
        m["defaultFunctionName"] = defaultFunction_;
        nlohmann::json fs = nlohmann::json::array();
        for (const auto& f : functions_) {
            fs.push_back({{"name", f->name()},
                          {"inputSchema", f->schema("inputSchema")},
                          {"outputSchema", f->schema("outputSchema")},
                          {"stateSchema", f->schema("stateSchema")},
                          {"computePrecision", "Mixed (Float16, Float32)"}});
        }
        m["functions"] = fs;
    }
    return nlohmann::json::array({m});
}

std::filesystem::path ModelBuilder::write(const std::filesystem::path& parent) const {
    std::filesystem::path folder = parent / (name_ + ".mlmodelc");
    std::filesystem::create_directories(folder / "weights");
    writeFileBytes(folder / "model.mil", programText());
    writeFileBytes(folder / "metadata.json", metadata().dump(2));
    // The loader never reads it; downloads check that it exists.
    writeFileBytes(folder / "coremldata.bin", std::string("placeholder\n"));
    std::filesystem::create_directories(folder / "analytics");
    writeFileBytes(folder / "analytics" / "coremldata.bin", std::string("placeholder\n"));
    if (weightsOverride_) {
        writeFileBytes(folder / "weights" / "weight.bin", *weightsOverride_);
    } else if (!weights_.empty()) {
        writeFileBytes(folder / "weights" / "weight.bin", weights_.bytes());
    }
    return folder;
}

std::vector<double> randomValues(size_t n, uint32_t seed, double scale) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-scale, scale);
    std::vector<double> v(n);
    for (auto& x : v) x = dist(rng);
    return v;
}

std::filesystem::path writePassThroughModel(const std::filesystem::path& parent, const std::string& name) {
    ModelBuilder builder(name);
    auto& f = builder.function("main");
    f.input("x", {"fp32", {1, 4}});
    f.op("identity", {{"x", var("x")}}, {"fp32", {1, 4}}, "y");
    f.output("y");
    return builder.write(parent);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    // A new file renamed into place, as the downloads write theirs: a model
    // loaded from the old one keeps its weights whole (a rewrite in place is
    // a change under a loaded model, which its predictions refuse).
    std::filesystem::path written = path;
    written += ".writing";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    std::error_code error;
    std::filesystem::rename(written, path, error);
    if (error) throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
}

void scaleOutput(const std::filesystem::path& modelFolder, const std::string& output, double factor) {
    const auto file = modelFolder / "model.mil";
    std::string text = readFileBytes(file);
    const std::string definition = "> " + output + " = ";
    size_t scaled = 0;
    for (size_t at = text.find(definition); at != std::string::npos; at = text.find(definition, at)) {
        const size_t lineStart = text.rfind('\n', at) + 1, lineEnd = text.find('\n', at);
        const size_t typeStart = text.find_first_not_of(' ', lineStart);
        const std::string indent = text.substr(lineStart, typeStart - lineStart);
        const std::string type = text.substr(typeStart, at + 1 - typeStart);  // "tensor<fp32, [1, ?]>"
        const std::string dtype = type.substr(type.find('<') + 1, type.find(',') - type.find('<') - 1);
        const std::string renamed = output + "_unscaled";
        const std::string line = "\n" + indent + type + " " + output + " = mul(x = " + renamed + ", y = " + dtype + "(" +
                                 number(factor, dtype) + "))[name = string(\"" + output + "\")];";
        text.insert(lineEnd, line);
        text.replace(at + 2, output.size(), renamed);
        at = lineEnd + line.size() + renamed.size() - output.size();
        ++scaled;
    }
    if (scaled == 0) throw std::runtime_error(file.string() + " defines no " + output);
    writeFileBytes(file, text);
}


}  // namespace test_support::ml
