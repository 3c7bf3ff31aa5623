// Serves files from disk through the fake model hub: a folder the test wrote (tiny model
// folders, assets) or the build's generated data laid out as <owner>/<name>/<path>.
//
//   test_support::addFolder(hub, "Ambrevo/kokoro-82m-coreml", temp / "g2p");
//   test_support::addRepositories(hub, test_support::besideProgram(KESTRUNE_DATA_DIR));
#pragma once

#include <filesystem>
#include <string>

#include "test_support/hub/fake_model_hub.hpp"

namespace test_support {

// Every file below `folder`, served from `repoId` at `pathPrefix` + its path inside the folder.
void addFolder(FakeModelHub& hub, const std::string& repoId, const std::filesystem::path& folder,
               const std::string& pathPrefix = "");
// Every repository of a folder laid out as <owner>/<name>/<files>.
void addRepositories(FakeModelHub& hub, const std::filesystem::path& root);

}  // namespace test_support
