// Makes sure the files of the StyleTTS2 engine are in the synthesis cache, fetching only what
// is missing: the eight default model bundles, the two bundles of a token bucket, the English
// grapheme-to-phoneme assets and the English lexicon file. The Vavazuz manager uses the last
// two as well. Stateless; any thread may call them.
//
//   auto kokoro = StyleTTS2ResourceDownloader::ensureLexiconCache();   // <cache>/Models/kokoro
#pragma once

#include <filesystem>
#include <optional>

#include "kestrune/shared/download_types.hpp"

namespace kestrune::tts {

struct StyleTTS2ResourceDownloader {
    // <root>/styletts2 once every default bundle is present; the root defaults to defaultCacheRoot().
    static std::filesystem::path ensureDefaultModels(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                                     const DownloadProgressHandler& progressHandler = {});
    // The two bundles of bucket T (64, 128 or 256) in the repository folder that
    // ensureDefaultModels returned; other sizes throw noBucketAvailable before any file test.
    static void ensureBucket(int t, const std::filesystem::path& repositoryFolder);
    // "G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc" and "g2p_vocab.json" in <root>/kokoro.
    static std::filesystem::path ensureG2PAssets(const std::optional<std::filesystem::path>& directory = std::nullopt,
                                                 const DownloadProgressHandler& progressHandler = {});
    // "us_lexicon_cache.json" in <default root>/kokoro; returns that folder.
    static std::filesystem::path ensureLexiconCache();
};

}  // namespace kestrune::tts
