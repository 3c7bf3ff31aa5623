// Speech enhancement: removes the far-end echo (given the reference signal that was played to
// the loudspeaker) and the background noise from 16 kHz mono microphone audio with a LocalVQE
// model, returning exactly as many samples as came in, aligned with the input.
//
//   kestrune::LocalVqeManager enhancer;                   // downloads the model when needed
//   std::vector<float> clean = enhancer.process(mic, reference);
//   auto stream = enhancer.makeStream();                  // for audio that arrives in pieces
//
// A serial object; `process` does not hold its lock while the model works, so several calls may
// run at once, each with a stream of its own over the shared model.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "kestrune/enhancement/local_vqe/local_vqe_config.hpp"
#include "kestrune/enhancement/local_vqe/local_vqe_error.hpp"
#include "kestrune/enhancement/local_vqe/local_vqe_stream.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/audio_converter.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

class LocalVqeManager {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int hopSize = 256;  // samples per model frame (16 ms)
    static constexpr int outputDelaySamples = int(LocalVqeStream::outputDelaySamples);

    // Loads the configured model from $XDG_DATA_HOME/Kestrune/Models/localvqe, downloading it
    // when needed, and logs the load time. Download and load failures propagate.
    explicit LocalVqeManager(LocalVqeConfig config = LocalVqeConfig::defaultConfig(),
                             const DownloadProgressHandler& progressHandler = {});
    // Loads the configured model file from `modelDirectory`; no download.
    LocalVqeManager(LocalVqeConfig config, const std::filesystem::path& modelDirectory);
    // Takes the caller's model, which must fit `config.chunk`; it is checked when a stream is made.
    LocalVqeManager(LocalVqeConfig config, std::shared_ptr<platform::ml::Model> model);
    LocalVqeManager(const LocalVqeManager&) = delete;
    LocalVqeManager& operator=(const LocalVqeManager&) = delete;

    bool isAvailable() const;
    const LocalVqeConfig& config() const { return config_; }

    // Exactly mic.size() enhanced samples; each call starts from zero model state.
    std::vector<float> process(std::span<const float> mic, std::span<const float> reference, std::stop_token stop = {});
    // No far-end signal: the reference is silence.
    std::vector<float> process(std::span<const float> mic, std::stop_token stop = {});
    // Any file the audio converter reads; a reference file is cut or padded with zeros to the
    // microphone's length.
    std::vector<float> process(const std::filesystem::path& micURL, const std::optional<std::filesystem::path>& referenceURL,
                               std::stop_token stop = {});

    // A new independent stream over the model; the manager keeps no reference to it.
    std::unique_ptr<LocalVqeStream> makeStream() const;

private:
    std::shared_ptr<platform::ml::Model> currentModel() const;

    AppLogger logger_{"LocalVqeManager"};
    LocalVqeConfig config_;
    AudioConverter audioConverter_;
    std::shared_ptr<platform::ml::Model> model_;
    mutable std::mutex lock_;
};

}  // namespace kestrune
