#include "platform/audio/loaded_duration.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/audio/tests/scratch_folder.hpp"
#include "test_support/audio/hostile_audio_files.hpp"

namespace platform::audio {
namespace {

namespace hostile = test_support::audio;

// Counts stated or decoded so far, at the file's own rate: a day of it is loaded, a frame more
// is not.
TEST(LoadedDuration, TakesADayOfFramesAtTheFilesRate) {
    struct Case {
        std::uint32_t rate;
        std::int64_t frames;
        std::string hours;  // empty: taken
    };
    const Case cases[] = {
        {1000, 0, ""},
        {1000, 86400000, ""},
        {1000, 86400001, "24.01"},
        {1000, 90000000, "25.00"},
        {48000, 4147200000, ""},
        {48000, 4147200001, "24.01"},
        {768000, std::int64_t{1} << 40, "397.69"},
    };
    const tests::ScratchFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.write("short.wav", hostile::wav({.rate = c.rate, .payload = std::string(400, '\0')}));
        const AudioFile file(path);
        try {
            requireLoadableFrames(file, c.frames);
            EXPECT_TRUE(c.hours.empty()) << c.frames << " frames at " << c.rate << " Hz were taken";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      path + ": its " + c.hours + " hours of audio are more than the 24 hours a file is loaded whole for")
                << c.frames << " frames at " << c.rate << " Hz";
        }
    }
}

// A FLAC of silence of a day and 106 seconds, 18 KB: its length, stated or counted from its
// blocks, is what a whole-file load checks.
TEST(LoadedDuration, AFlacOfADayIsLongerThanALoadTakes) {
    const tests::ScratchFolder folder;
    for (const std::optional<std::uint64_t> stated : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(0)}) {
        const std::string bytes = hostile::flac(1000, 1, 65535, 1320, stated);
        EXPECT_LT(bytes.size(), 20000u);
        const AudioFile file(folder.write("day.flac", bytes));
        EXPECT_EQ(file.length(), 1320 * 65535);
        EXPECT_THROW(requireLoadableFrames(file, file.length()), AudioFileError);
    }
}

}  // namespace
}  // namespace platform::audio
