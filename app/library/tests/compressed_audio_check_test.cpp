#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/library_model/compressed_audio_check.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::library {
namespace {

namespace fixtures = postprocess::fixtures;

// A compressed track damaged where a check of its start and end never looks: the raw segments
// are then the only intact copy.
TEST(CompressedAudioCheck, AFileDamagedInItsMiddleIsIncomplete) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool complete;
    };
    const Case cases[] = {
        {"intact", [](std::string&) {}, true},
        {"zeros in the middle", [](std::string& bytes) { bytes.replace(bytes.size() / 2, 4096, 4096, '\0'); }, false},
        {"ones in the middle", [](std::string& bytes) { bytes.replace(bytes.size() / 2, 4096, 4096, '\xff'); }, false},
        {"noise in the middle",
         [](std::string& bytes) {
             std::uint32_t state = 2463534242u;
             for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i) {
                 state ^= state << 13;
                 state ^= state >> 17;
                 state ^= state << 5;
                 bytes[i] = static_cast<char>(state);
             }
         },
         false},
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 3); }, false},
    };
    platform::TemporaryFolder folder;
    // Longer than a hop the reader decodes through, so that a check of both ends seeks past the middle.
    const auto audio = fixtures::sine(440, 48000, 48000 * 30);
    for (const auto& c : cases) {
        const auto path = folder.path() / "mix.m4a";
        fixtures::writeM4a(path, audio, 48000, 1);
        std::string bytes = platform::readFile(path);
        c.damage(bytes);
        platform::writeFileAtomically(path, bytes);
        EXPECT_EQ(isCompleteAudio(path), c.complete) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::library
