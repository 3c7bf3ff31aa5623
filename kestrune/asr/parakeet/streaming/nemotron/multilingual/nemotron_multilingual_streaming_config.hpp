// What the multilingual streaming recognizer must know of one model variant beyond its model
// files: feature and chunk sizes, vocabulary and blank, network widths, encoder cache shapes and
// the language prompts, read from the variant folder's "metadata.json". Every key has a
// default, so an older or partial file still gives a whole configuration. Immutable value.
//
//   auto config = NemotronMultilingualStreamingConfig::fromFile(folder / "metadata.json");
//   std::int64_t prompt = config.promptId("pt_BR");
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::asr {

struct NemotronMultilingualStreamingConfig {
    std::int64_t sampleRate = 16000;
    std::int64_t melFeatures = 128;
    std::int64_t chunkMelFrames = 112;
    std::int64_t chunkMs = 1120;
    std::int64_t preEncodeCache = 9;
    std::int64_t totalMelFrames = 121;
    std::int64_t vocabSize = 13087;
    std::int64_t blankIdx = 13087;
    std::int64_t encoderDim = 1024;
    std::int64_t decoderHidden = 640;
    std::int64_t decoderLayers = 2;
    std::vector<std::int64_t> cacheChannelShape{1, 24, 56, 1024};
    std::vector<std::int64_t> cacheTimeShape{1, 24, 1024, 8};
    std::int64_t numPrompts = 128;
    std::int64_t defaultPromptId = 101;
    std::map<std::string, std::int64_t> promptDictionary{{"auto", 101}};
    std::set<std::int64_t> langTagTokenIds;

    // One chunk of audio: a 10 ms feature hop is 160 samples at 16 kHz.
    std::int64_t chunkSamples() const { return chunkMelFrames * 160; }

    // Throws platform::FileError when the file cannot be read, nlohmann::json's error when it is
    // not JSON, and ASRError "Invalid multilingual metadata.json format" when the top level is
    // not an object or a chunk's samples would not fit 64 bits. A value of the wrong kind counts
    // as missing; the recognizer checks the sizes against each other when it loads.
    static NemotronMultilingualStreamingConfig fromFile(const std::filesystem::path& metadataPath);
    static NemotronMultilingualStreamingConfig fromJsonText(std::string_view text);

    // The code as given, with "_" as "-", as "xx-YY", then its first part in lower case; the
    // default prompt when none of them is known.
    std::int64_t promptId(const std::optional<std::string>& language) const;

    bool operator==(const NemotronMultilingualStreamingConfig&) const = default;
};

}  // namespace kestrune::asr
