#include <gtest/gtest.h>

#include <fstream>

#include "app/transcription/application_resources.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::transcription {
namespace {

TEST(ApplicationResourcesTest, FindsOnlyNamedResourcesInsideItsFolder) {
    platform::TemporaryFolder root("quorvane-resources-");
    std::filesystem::create_directory(root.path() / "resources");
    std::filesystem::create_directory(root.path() / "resources" / "SileroVAD.mlmodelc");
    std::ofstream(root.path() / "secret.json") << "{}";
    const ApplicationResources resources(root.path() / "resources");

    EXPECT_EQ(resources.url("SileroVAD", "mlmodelc"), root.path() / "resources" / "SileroVAD.mlmodelc");
    EXPECT_EQ(resources.url("Embedding", "mlmodelc"), std::nullopt);
    const std::pair<const char*, const char*> refused[] = {
        {"../secret", "json"}, {"..", "json"}, {"sub/name", "json"}, {"", "json"}, {"name", ""}, {"name", "x/y"}};
    for (const auto& [name, extension] : refused) {
        EXPECT_THROW(resources.url(name, extension), std::invalid_argument) << name << "." << extension;
    }
}

}  // namespace
}  // namespace quorvane::transcription
