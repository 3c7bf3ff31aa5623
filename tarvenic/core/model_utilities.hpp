// Finding a model's files in a folder, and reading the shapes of a loaded model.
//
// A model is either a compiled folder "<Name>.mlmodelc" or a package
// "<Name>.mlpackage", whose specification sits at "Data/com.apple.CoreML/model.mlmodel".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ml {
class Model;
}

namespace tarvenic {

struct ModelUtilities {
    // The compiled folder when it exists or no package does, else the package's
    // specification file. Never empty: the compiled path when neither exists.
    static std::filesystem::path detectModelURL(const std::filesystem::path& folder, const std::string& name);
    // Recursive: the first "<name>.mlmodelc" at any depth (packages are not searched).
    static std::filesystem::path detectModelURL(const std::filesystem::path& folder, const std::string& name,
                                                bool recursive);
    // The first compiled model directly in the folder, else the first package.
    static std::optional<std::filesystem::path> detectModelURL(const std::filesystem::path& folder);

    static std::optional<std::vector<std::int64_t>> getModelInputShape(const std::shared_ptr<platform::ml::Model>& model,
                                                                       const std::string& name);
    static std::optional<std::vector<std::int64_t>> getModelOutputShape(const std::shared_ptr<platform::ml::Model>& model,
                                                                        const std::string& name);
    static std::optional<std::int64_t> getModelInputDimension(const std::shared_ptr<platform::ml::Model>& model,
                                                              const std::string& name, int position);
    static std::optional<std::int64_t> getModelOutputDimension(const std::shared_ptr<platform::ml::Model>& model,
                                                               const std::string& name, int position);
};

}  // namespace tarvenic
