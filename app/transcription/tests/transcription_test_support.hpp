#pragma once

// Helpers the transcription tests share: a bounded run of the event loop,
// speech made by espeak-ng, and the application's speech models (voice
// activity and diarization) as test models in the real format.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/postprocess/audio_loader.hpp"
#include "app/transcription/silero_vad.hpp"
#include "kestrune/diarizer/tests/voice_embedding_models.hpp"
#include "platform/base/base64.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::transcription::testing_support {

// Runs the event loop until `done` holds; false after 20 s of real time (a
// hang guard, not a wait for time to pass).
inline bool pumpUntil(const std::function<bool()>& done) {
    return test_support::qt::processEventsUntil(done, std::chrono::seconds(20));
}

// Speech by espeak-ng in `voice` at `wordsPerMinute`, as 16 kHz samples.
inline std::vector<float> espeakSpeech(const std::string& text, const std::string& voice, int wordsPerMinute) {
    static platform::TemporaryFolder folder("quorvane-speech-");
    static int count = 0;
    const auto file = folder.path() / ("speech-" + std::to_string(++count) + ".wav");
    const std::string command = "espeak-ng -v " + voice + " -s " + std::to_string(wordsPerMinute) + " -w '" +
                                file.string() + "' '" + text + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("espeak-ng failed");
    auto samples = postprocess::AudioLoader::load16k(file);
    std::filesystem::remove(file);
    return samples;
}

// The voice-activity contract scoring each chunk by its power: sigmoid(scale mean(x^2) - 5),
// into `folder` as the application's "SileroVAD". With a scale of 0 it hears no speech at all.
inline void writeEnergyVoiceModel(const std::filesystem::path& folder, double scale = 1000.0) {
    using namespace test_support::ml;
    ModelBuilder builder("SileroVAD");
    auto& f = builder.function("main");
    f.input("audio_in", {"fp32", {1, SileroVAD::inputLength}});
    f.input("hidden_state", {"fp32", {1, SileroVAD::stateWidth}});
    f.input("cell_state", {"fp32", {1, SileroVAD::stateWidth}});
    f.op("square", {{"x", var("audio_in")}}, {"fp32", {1, SileroVAD::inputLength}}, "squares");
    f.op("reduce_mean", {{"x", var("squares")}, {"axes", i32s({1})}, {"keep_dims", boolean(true)}}, {"fp32", {1, 1}},
         "power");
    f.op("mul", {{"x", var("power")}, {"y", f32(scale)}}, {"fp32", {1, 1}}, "scaled");
    f.op("sub", {{"x", var("scaled")}, {"y", f32(5.0)}}, {"fp32", {1, 1}}, "score");
    f.op("sigmoid", {{"x", var("score")}}, {"fp32", {1, 1}}, "vad_output");
    f.op("identity", {{"x", var("hidden_state")}}, {"fp32", {1, SileroVAD::stateWidth}}, "new_hidden_state");
    f.op("identity", {{"x", var("cell_state")}}, {"fp32", {1, SileroVAD::stateWidth}}, "new_cell_state");
    f.output("vad_output").output("new_hidden_state").output("new_cell_state");
    builder.write(folder);
}

// The speaker models of the application's resources: the voice test models (which tell the
// tones of kestrune::diarizer::testing::voiceScript apart) and their PLDA parameters.
inline void writeDiarizerResources(const std::filesystem::path& folder) {
    kestrune::diarizer::testing::voiceDiarizerModels(folder);  // Segmentation.mlmodelc, FBank.mlmodelc, ...
    const std::vector<float> psi(128, 1.0f);
    std::ofstream(folder / "plda-parameters.json", std::ios::binary)
        << R"({"tensors": {"psi": {"data_base64": ")"
        << platform::base64Encode(std::string(reinterpret_cast<const char*>(psi.data()), psi.size() * sizeof(float)))
        << R"("}}})";
}

}  // namespace quorvane::transcription::testing_support
