// A hub fixture over one engine repository that the suite writes once: the fake hub serves it as
// `Suite::repository`, and the test copies it into the models cache of a private home on request.
// `Suite` names the repository and writes it:
//
//   class NeuTtsTest : public CachedRepositoryTest<NeuTtsTest> {
//   public:
//       static constexpr const char* repository = "Ambrevo/neutts-2e-coreml";
//       static constexpr const char* cacheFolder = "neutts-2e";
//       static void writeSource(const std::filesystem::path& folder) { writeRepository(folder); }
//   };
#pragma once

#include <filesystem>
#include <string>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::chatterbox_test {

template <typename Suite>
class CachedRepositoryTest : public kestrune::testing::HubFixture {
protected:
    static void SetUpTestSuite() {
        source_ = new test_support::ml::TempDir();
        Suite::writeSource(source_->path());
    }
    static void TearDownTestSuite() {
        delete source_;
        source_ = nullptr;
    }

    void SetUp() override {
        HubFixture::SetUp();
        test_support::addFolder(hub, Suite::repository, source_->path());
    }

    std::filesystem::path cacheRoot() const { return temp.path() / "home/.cache/kestrune/Models"; }
    std::filesystem::path repoDir() const { return cacheRoot() / Suite::cacheFolder; }
    void copyRepository() const {
        std::filesystem::create_directories(repoDir());
        std::filesystem::copy(source_->path(), repoDir(), std::filesystem::copy_options::recursive);
    }
    bool logged(const std::string& message) { return contains(captured.log().messages(), message); }

    tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", (temp.path() / "home").string()};
    static inline test_support::ml::TempDir* source_ = nullptr;
};

}  // namespace kestrune::tts::chatterbox_test
