#include "kestrune/tts/chatterbox/assets/safetensors_file.hpp"

#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "kestrune/shared/safetensors_header.hpp"
#include "kestrune/tts/chatterbox/assets/json_integer.hpp"
#include "kestrune/tts/chatterbox/chatterbox_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/ml/float16.hpp"

namespace kestrune::tts {

namespace {

std::optional<std::vector<int64_t>> integers(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<int64_t> out;
    for (const auto& element : value) {
        auto v = jsonInteger(element);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

}  // namespace

SafetensorsFile::SafetensorsFile(const std::filesystem::path& url)
    : SafetensorsFile(platform::readRegularFile(url), url.filename().string()) {}

SafetensorsFile::SafetensorsFile(std::string data, const std::string& fileName) : data_(std::move(data)) {
    const auto header = readSafetensorsHeader(data_, [&](SafetensorsHeaderProblem problem, uint64_t) {
        throw ChatterboxError::malformedAsset(
            fileName + (problem == SafetensorsHeaderProblem::truncated ? ": truncated header" : ": bad JSON header"));
    });
    for (const auto& item : header.tensors.items()) {
        const std::string& key = item.key();  // a plain name: lambdas cannot capture bindings in C++20
        const auto& value = item.value();
        const auto bad = [&] { return ChatterboxError::malformedAsset(fileName + ": entry " + key); };
        if (!value.is_object()) throw bad();
        auto dtype = value.find("dtype");
        auto shape = value.find("shape");
        auto offsets = value.find("data_offsets");
        if (dtype == value.end() || !dtype->is_string() || shape == value.end() || offsets == value.end()) throw bad();
        auto dims = integers(*shape);
        auto range = integers(*offsets);
        if (!dims || !range || range->size() != 2) throw bad();
        for (int64_t d : *dims) {
            if (d < 0) throw bad();
        }
        const int64_t begin = (*range)[0], end = (*range)[1];
        if (begin < 0 || end < begin || end > header.dataLength) throw bad();
        entries_[key] = Entry{dtype->get<std::string>(), std::move(*dims), begin, end};
    }
    dataStart_ = header.dataStart;
}

const SafetensorsFile::Entry& SafetensorsFile::entry(const std::string& name) const {
    auto found = entries_.find(name);
    if (found == entries_.end()) throw ChatterboxError::malformedAsset("missing tensor '" + name + "'");
    return found->second;
}

std::vector<float> SafetensorsFile::floatValues(const std::string& name) const {
    const Entry& e = entry(name);
    const int64_t bytes = e.end - e.begin;
    const int64_t width = e.dtype == "F32" ? 4 : 2;
    if (bytes % width != 0) {
        throw ChatterboxError::malformedAsset("tensor '" + name + "': " + std::to_string(bytes) + " bytes not " +
                                              std::to_string(width) + "-aligned");
    }
    const char* source = data_.data() + dataStart_ + e.begin;
    std::vector<float> values(size_t(bytes / width));
    // An empty tensor of a known type has nothing to copy (and no buffer to copy into).
    if (bytes == 0 && (e.dtype == "F32" || e.dtype == "F16")) return values;
    if (e.dtype == "F32") {
        std::memcpy(values.data(), source, size_t(bytes));
    } else if (e.dtype == "F16") {
        // Copied first: the data section gives no alignment for the half values.
        std::vector<uint16_t> halves(values.size());
        std::memcpy(halves.data(), source, size_t(bytes));
        platform::ml::convertHalfToFloat(halves.data(), values.data(), halves.size());
    } else {
        throw ChatterboxError::malformedAsset("tensor '" + name + "': unsupported dtype " + e.dtype);
    }
    return values;
}

std::vector<int32_t> SafetensorsFile::int32Values(const std::string& name) const {
    const Entry& e = entry(name);
    if (e.dtype != "I32") throw ChatterboxError::malformedAsset("tensor '" + name + "': expected I32, got " + e.dtype);
    const int64_t bytes = e.end - e.begin;
    if (bytes % 4 != 0) {
        throw ChatterboxError::malformedAsset("tensor '" + name + "': " + std::to_string(bytes) + " bytes not 4-aligned");
    }
    std::vector<int32_t> values(size_t(bytes / 4));
    if (bytes > 0) std::memcpy(values.data(), data_.data() + dataStart_ + e.begin, size_t(bytes));
    return values;
}

ChatterboxTable SafetensorsFile::table(const std::string& name) const {
    const auto& shape = entry(name).shape;
    size_t first = 0;
    while (first < shape.size() && shape[first] == 1) ++first;
    ChatterboxTable table;
    table.rows = 1;
    table.cols = 1;
    if (first < shape.size()) {
        table.cols = shape.back();
        for (size_t k = first; k + 1 < shape.size(); ++k) {
            if (__builtin_mul_overflow(table.rows, shape[k], &table.rows)) {
                throw ChatterboxError::malformedAsset("tensor '" + name + "': shape overflow");
            }
        }
    }
    int64_t count = 0;
    if (__builtin_mul_overflow(table.rows, table.cols, &count)) {
        throw ChatterboxError::malformedAsset("tensor '" + name + "': shape overflow");
    }
    table.values = floatValues(name);
    if (int64_t(table.values.size()) != count) {
        throw ChatterboxError::malformedAsset("tensor '" + name + "' shape/data mismatch");
    }
    return table;
}

}  // namespace kestrune::tts
