#pragma once
// Writes small compiled model folders (<Name>.mlmodelc: model.mil, a weight
// file, metadata.json and placeholder coremldata.bin files) and the same models as
// packages (<Name>.mlpackage) for tests and benchmarks, so they run the real
// loader and interpreter.
//
//   using namespace test_support::ml;
//   ModelBuilder b("Tiny");                       // program(1.3), opset ios18
//   auto& f = b.function("main");
//   f.input("x", {"fp32", {1, 4}});
//   auto w = f.constant("w", {"fp32", {4, 4}}, identity4x4);  // >= 10 values: goes to the weight file
//   f.op("linear", {{"x", var("x")}, {"weight", var(w)}}, {"fp32", {1, 4}}, "y");
//   f.output("y");
//   std::filesystem::path folder = b.write(tempDir);   // tempDir/Tiny.mlmodelc
//   std::filesystem::path package = b.writePackage(tempDir);  // tempDir/Tiny.mlpackage
//
// Malformed models for error tests: write() then edit the files, or replace
// any part with overrideProgram / overrideWeights / overrideMetadata.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/temporary_folder.hpp"

namespace test_support::ml {

enum class Dialect { Program10, Program13 };

struct TensorType {
    std::string dtype;            // "fp16", "fp32", "int32", "bool", ...
    std::vector<int64_t> shape;   // -1 prints as '?'; {} is a scalar
};

// A typed literal as the program text spells it.
struct Literal {
    TensorType type;
    std::vector<double> numbers;
    std::vector<std::string> strings;
};

Literal i32(int64_t v);
Literal i32s(const std::vector<int64_t>& v);
Literal f32(double v);
Literal f16(double v);
Literal boolean(bool v);
Literal bools(const std::vector<bool>& v);
Literal str(std::string v);
Literal tensor(TensorType type, std::vector<double> values);

// An op argument: a variable, a literal or a parenthesised list of variables.
struct Arg {
    enum class Kind { Variable, Literal, List } kind = Kind::Variable;
    std::string name;
    Literal literal;
    std::vector<std::string> names;
    Arg(Literal l) : kind(Kind::Literal), literal(std::move(l)) {}  // NOLINT: literals read naturally inline
    Arg() = default;
};
Arg var(std::string name);
Arg list(std::vector<std::string> names);

// The weight file ("blob storage" version 2).
class WeightFile {
public:
    // Appends one blob; returns the offset of its metadata record (what BLOBFILE names).
    uint64_t add(uint32_t typeCode, const void* data, size_t bytes, uint64_t paddingBits = 0);
    uint64_t addFloat32(const std::vector<float>& values);
    uint64_t addFloat16(const std::vector<float>& values);  // rounded to nearest even
    uint64_t addInt8(const std::vector<int8_t>& values);
    uint64_t addUInt8(const std::vector<uint8_t>& values);
    // Packs n-bit unsigned values LSB first (uint1..uint6 codes 9..13, int4 code 8).
    uint64_t addPacked(uint32_t typeCode, int bits, const std::vector<uint32_t>& values);
    bool empty() const { return count_ == 0; }
    std::string bytes() const;

private:
    std::string data_;
    uint32_t count_ = 0;
};

class ModelBuilder;

// While one lives, FunctionBuilder::weight writes each fp16 weight of rank 2 or more to
// which `bits` gives a width (1 to 8; 0 keeps it fp16) as a palette, the way compressed
// models store them: indices of that width and a table for each group of up to 16 rows
// (constexpr_lut_to_dense), the table's entries spread evenly over the group's values.
class WeightPalettes {
public:
    using Rule = std::function<int(const std::string& name, const TensorType& type)>;
    explicit WeightPalettes(Rule bits);
    ~WeightPalettes();
    WeightPalettes(const WeightPalettes&) = delete;
    WeightPalettes& operator=(const WeightPalettes&) = delete;
    static const Rule* current();

private:
    Rule bits_;
    const Rule* previous_;
};

class FunctionBuilder {
public:
    // shapeRange, when given, is written to metadata ([min, max] per dim, max -1 unbounded).
    FunctionBuilder& input(const std::string& name, TensorType type,
                           std::vector<std::pair<int64_t, int64_t>> shapeRange = {});
    FunctionBuilder& state(const std::string& name, TensorType type);
    // A const; values go to the weight file when there are >= 10 of fp16/fp32/int8/uint8, else inline.
    std::string constant(const std::string& name, TensorType type, const std::vector<double>& values);
    // A const always stored in the weight file.
    std::string weight(const std::string& name, TensorType type, const std::vector<double>& values);
    // A const pointing at a blob already added with weights().add...
    std::string blobConstant(const std::string& name, TensorType type, uint64_t offset,
                             const std::string& path = "@model_path/weights/weight.bin");
    // One statement with one result; returns the result name.
    std::string op(const std::string& opName, const std::vector<std::pair<std::string, Arg>>& args, TensorType result,
                   const std::string& resultName);
    // One statement with several (or no) results.
    void ops(const std::string& opName, const std::vector<std::pair<std::string, Arg>>& args,
             const std::vector<std::pair<std::string, TensorType>>& results);
    // A statement written verbatim (for hand-made or malformed text).
    FunctionBuilder& raw(const std::string& statement);
    FunctionBuilder& output(const std::string& name);
    // Output array type in metadata when it should differ from the variable's.
    FunctionBuilder& outputAs(const std::string& name, const std::string& metadataDataType);

    const std::string& name() const { return name_; }
    std::string text(Dialect dialect) const;
    nlohmann::json schema(const char* which) const;

private:
    friend class ModelBuilder;
    FunctionBuilder(ModelBuilder& owner, std::string name, std::string opset);
    std::string literalText(const Literal& l) const;

    ModelBuilder* owner_;
    std::string name_, opset_;
    struct Param {
        std::string name;
        TensorType type;
        bool isState = false;
        std::vector<std::pair<int64_t, int64_t>> range;
    };
    std::vector<Param> params_;
    struct Statement {
        std::vector<std::pair<std::string, TensorType>> results;
        std::string op;
        std::vector<std::pair<std::string, Arg>> args;
        std::optional<std::string> blobType;  // const with a BLOBFILE val
        uint64_t blobOffset = 0;
        std::string blobPath;
        std::string raw;
    };
    std::vector<Statement> statements_;
    std::vector<std::string> outputs_;
    std::map<std::string, TensorType> types_;
    std::map<std::string, std::string> outputDataTypes_;
};

class ModelBuilder {
public:
    explicit ModelBuilder(std::string name, Dialect dialect = Dialect::Program13, std::string opset = "ios18");
    ModelBuilder(const ModelBuilder&) = delete;

    // Adds (or returns) a function; the first one is the default unless defaultFunction() says otherwise.
    FunctionBuilder& function(const std::string& name = "main", const std::string& opset = "");
    ModelBuilder& defaultFunction(const std::string& name);
    ModelBuilder& userMetadata(const std::string& key, const std::string& value);
    WeightFile& weights() { return weights_; }
    Dialect dialect() const { return dialect_; }
    const std::string& opset() const { return opset_; }

    ModelBuilder& overrideProgram(std::string text);
    ModelBuilder& overrideWeights(std::string bytes);
    ModelBuilder& overrideMetadata(nlohmann::json metadata);

    std::string programText() const;
    nlohmann::json metadata() const;
    // Writes <parent>/<Name>.mlmodelc and returns its path.
    std::filesystem::path write(const std::filesystem::path& parent) const;
    // Writes the same model as a package, <parent>/<Name>.mlpackage (Manifest.json,
    // the protobuf specification and the weight file), and returns its path.
    // The program is the text above read back; the description is the metadata's.
    std::filesystem::path writePackage(const std::filesystem::path& parent) const;
    // The format version a package of this model declares (from its opsets).
    int specificationVersion() const;

private:
    std::string name_;
    Dialect dialect_;
    std::string opset_;
    std::vector<std::unique_ptr<FunctionBuilder>> functions_;
    std::string defaultFunction_;
    std::map<std::string, std::string> userMetadata_;
    WeightFile weights_;
    std::optional<std::string> programOverride_, weightsOverride_;
    std::optional<nlohmann::json> metadataOverride_;
};

// Values drawn uniformly from [-scale, scale], the same for the same seed.
std::vector<double> randomValues(size_t n, uint32_t seed, double scale = 1.0);

// Multiplies the output `output` of a written model folder by `factor` in every function that
// defines it: a NaN or an infinity makes the model whose weights went bad, for the tests of what an
// engine does with outputs that are not numbers. Throws std::runtime_error when nothing defines it.
void scaleOutput(const std::filesystem::path& modelFolder, const std::string& output, double factor);

// A model `name` that passes its fp32 [1, 4] input "x" through as "y", written into `parent`; for
// the tests of stores and loaders, where what the model computes does not matter.
std::filesystem::path writePassThroughModel(const std::filesystem::path& parent, const std::string& name);

// A whole file, and a file replaced by `bytes`. Both throw std::runtime_error.
std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Small helpers shared by tests: a scratch folder removed on destruction.
class TempDir : public platform::TemporaryFolder {
public:
    TempDir() : platform::TemporaryFolder("quorvane-ml-") {}
};

}  // namespace test_support::ml
