#pragma once

// Helpers the transcription tests share: a bounded run of the event loop and
// speech made by espeak-ng.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/postprocess/audio_loader.hpp"
#include "platform/base/temporary_folder.hpp"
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

}  // namespace quorvane::transcription::testing_support
