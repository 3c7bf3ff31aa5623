// Makes sure a Vavazuz repository (the encoder and the eight bucket synthesizers) is complete in
// the synthesis cache, downloading it when any of the nine model folders is missing. Only
// existence is tested. Stateless; any thread may call it.
#pragma once

#include <filesystem>
#include <optional>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/model_options.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune::tts {

struct VavazuzResourceDownloader {
    static Repo repo(VavazuzVariant variant) { return variant == VavazuzVariant::micro ? Repo::vavazuzMicro : Repo::vavazuzNano; }

    // <root>/vavazuz-v2-coreml/<variant>; the root defaults to defaultCacheRoot(). Throws
    // VavazuzError::downloadFailed.
    static std::filesystem::path ensureModels(VavazuzVariant variant,
                                              const std::optional<std::filesystem::path>& directory = std::nullopt,
                                              const DownloadProgressHandler& progressHandler = {});
};

}  // namespace kestrune::tts
