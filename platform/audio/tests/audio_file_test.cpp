#include "platform/audio/audio_file.hpp"
#include "platform/audio/ffmpeg_log.hpp"
#include "platform/audio/tests/scratch_folder.hpp"
#include "platform/audio/wav_file.hpp"
#include "test_support/audio/hostile_audio_files.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::audio {
namespace {

class AudioFileTest : public testing::Test {
protected:
    // A buffer whose every sample tells its own frame and channel apart.
    static PcmBuffer ramp(AudioFormat format, std::uint32_t frames) {
        PcmBuffer buffer(format, frames);
        for (std::uint32_t c = 0; c < format.channelCount; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                buffer.channel(c)[i] = static_cast<float>(i % 1000) / 1000.0f * (c == 0 ? 1.0f : -0.5f);
        buffer.setFrameLength(frames);
        return buffer;
    }

    std::string path(const char* name) const { return folder_.file(name); }

    // Interleaved stereo samples written through libsndfile in `format` (container and coding).
    template <typename Sample>
    void writeStereo(const char* name, int rate, int format, const std::vector<Sample>& interleaved) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = format;
        SNDFILE* out = sf_open(path(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
        const auto frames = static_cast<sf_count_t>(interleaved.size() / 2);
        sf_count_t written;
        if constexpr (std::is_same_v<Sample, short>) {
            written = sf_writef_short(out, interleaved.data(), frames);
        } else {
            written = sf_writef_float(out, interleaved.data(), frames);
        }
        sf_close(out);
        ASSERT_EQ(written, frames);
    }

    tests::ScratchFolder folder_;
};

TEST_F(AudioFileTest, ReadsFloatWavExactlyInPiecesAndAfterSeeks) {
    PcmBuffer source = ramp({48000, 2}, 100000);
    writeWavFile(path("ramp.wav"), source, WavSampleType::float32);

    AudioFile file(path("ramp.wav"));
    EXPECT_EQ(file.format(), (AudioFormat{48000, 2}));
    EXPECT_EQ(file.length(), 100000);

    PcmBuffer piece(file.format(), 30000);
    std::uint32_t total = 0;
    std::uint32_t got;
    while ((got = file.read(piece)) > 0) {
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < got; i += 997)
                ASSERT_EQ(piece.channel(c)[i], source.channel(c)[total + i]) << "frame " << total + i;
        total += got;
    }
    EXPECT_EQ(total, 100000u);
    EXPECT_EQ(file.framePosition(), 100000);

    // Backward and long forward jumps land on the exact frame.
    for (std::int64_t start : {70001, 5, 99990, 0}) {
        file.setFramePosition(start);
        got = file.read(piece, 20);
        ASSERT_EQ(got, std::min<std::uint32_t>(20, static_cast<std::uint32_t>(100000 - start)));
        for (std::uint32_t i = 0; i < got; ++i)
            ASSERT_EQ(piece.channel(1)[i], source.channel(1)[start + i]) << "start " << start;
    }
    file.setFramePosition(200000);
    EXPECT_EQ(file.read(piece), 0u);
    EXPECT_EQ(piece.frameLength(), 0u);
}

TEST_F(AudioFileTest, DecodesCompressedFlacLikeTheIntegerSource) {
    const int rate = 44100;
    const int frames = 44100;
    std::vector<short> interleaved(frames * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<short>(10000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        interleaved[2 * i + 1] = static_cast<short>(-3000);
    }
    ASSERT_NO_FATAL_FAILURE(writeStereo("tone.flac", rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, interleaved));

    AudioFile file(path("tone.flac"));
    EXPECT_EQ(file.format(), (AudioFormat{44100, 2}));
    EXPECT_EQ(file.length(), frames);
    file.setFramePosition(30000);
    PcmBuffer piece(file.format(), 100);
    ASSERT_EQ(file.read(piece), 100u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_NEAR(piece.channel(0)[i], interleaved[2 * (30000 + i)] / 32768.0f, 1e-6);
        ASSERT_NEAR(piece.channel(1)[i], -3000 / 32768.0f, 1e-6);
    }
}

TEST_F(AudioFileTest, SeeksInALossyStreamToTheSameFramesAsReadingThrough) {
    const int rate = 48000;
    const int frames = 3 * rate;
    std::vector<float> interleaved(frames * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved[2 * i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        interleaved[2 * i + 1] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 660 * i / rate));
    }
    ASSERT_NO_FATAL_FAILURE(writeStereo("tone.ogg", rate, SF_FORMAT_OGG | SF_FORMAT_VORBIS, interleaved));

    AudioFile file(path("tone.ogg"));
    EXPECT_EQ(file.format(), (AudioFormat{48000, 2}));
    EXPECT_NEAR(static_cast<double>(file.length()), frames, 2048);
    PcmBuffer whole(file.format(), frames + 4096);
    std::uint32_t total = file.read(whole);
    EXPECT_NEAR(static_cast<double>(total), frames, 2048);

    for (std::int64_t start : {100000, 20000, 130000}) {
        file.setFramePosition(start);
        PcmBuffer piece(file.format(), 256);
        ASSERT_EQ(file.read(piece), 256u);
        for (std::uint32_t i = 0; i < 256; ++i)
            ASSERT_NEAR(piece.channel(0)[i], whole.channel(0)[start + i], 2e-3) << "start " << start << " + " << i;
    }
}

TEST_F(AudioFileTest, ReportsFfmpegsOwnErrorTextAfterTheFile) {
    std::ofstream(path("notes.wav")) << "these are not audio frames, only words in a file\n";
    struct Case { std::string file; std::string message; };
    for (const Case& c : {Case{path("notes.wav"), "Invalid data found when processing input"},
                          Case{path("missing.wav"), "No such file or directory"}}) {
        try {
            AudioFile file(c.file);
            ADD_FAILURE() << c.file << " opened";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.file + ": " + c.message) << c.file;
        }
    }
}

// What may stand in an audio file's place: each is refused at once, naming the file and what
// it is. A named pipe held FFmpeg's open until a writer came; a device fed its probe.
TEST_F(AudioFileTest, SomethingOtherThanAFileInItsPlaceIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::string message;
    };
    const Case cases[] = {
        {"named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a named pipe, not a regular file"},
        {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a character device, not a regular file"},
        {"link to /dev/urandom",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/urandom", p); },
         "it is a character device, not a regular file"},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "it is a folder, not a regular file"},
        {"link to itself", [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
         "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        std::replace(name.begin(), name.end(), '/', ' ');
        const std::filesystem::path file = folder_.path() / (name + ".mp3");
        c.make(file);
        try {
            AudioFile audio(file.string());
            ADD_FAILURE() << c.name << " opened";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), file.string() + ": " + c.message) << c.name;
        }
    }
}

// A vast file whose bytes after a header are holes (a sparse file of a terabyte) is refused
// naming the file: the container's header parsers walked the zeros eight bytes a step, and a
// search for an MP3 frame read them to the end, so the open never came back.
TEST_F(AudioFileTest, AVastFileOfHolesIsRefusedAtOpen) {
    struct Case {
        const char* name;
        std::string head;
    };
    const Case cases[] = {
        {"vast.wav", test_support::audio::wav({.statedDataSize = 0xFFFFFFF0u})},
        {"vast.flac", test_support::audio::flac(16000, 1, 4096, 1, 0)},
        {"vast.mp3", ""},
        {"holes.wav", ""},
    };
    for (const auto& c : cases) {
        const std::string file = path(c.name);
        std::ofstream(file, std::ios::binary) << c.head;
        std::filesystem::resize_file(file, std::uintmax_t{1} << 40);
        try {
            AudioFile audio(file);
            ADD_FAILURE() << c.name << " opened, " << audio.length() << " frames";
        } catch (const AudioFileError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(file + ": ")) << error.what();
        }
        std::filesystem::remove(file);
    }
}

// Audio followed by a vast run of holes (a sparse file of a terabyte) is refused naming the
// file, where the stream is counted at open (it states no length) and where it is read to its
// end: the search for the next frame read the zeros to the end of the file, so neither came
// back. The same audio alone is counted and read whole.
TEST_F(AudioFileTest, AudioFollowedByAVastRunOfHolesIsRefused) {
    struct Case {
        const char* name;
        std::string audio;
        std::uintmax_t size;
        std::int64_t frames;  // read to the end; 0: refused, at open or while read
    };
    const std::uintmax_t terabyte = std::uintmax_t{1} << 40;
    const std::string counted = test_support::audio::flac(16000, 1, 4096, 100, 0);
    const std::string stated = test_support::audio::flac(16000, 1, 4096, 100);
    const Case cases[] = {
        {"counted-vast.flac", counted, terabyte, 0},
        {"stated-vast.flac", stated, terabyte, 0},
        {"counted.flac", counted, counted.size(), 409600},
        {"stated.flac", stated, stated.size(), 409600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        std::ofstream(file, std::ios::binary) << c.audio;
        std::filesystem::resize_file(file, c.size);
        std::int64_t frames = 0;
        std::string error;
        try {
            AudioFile audio(file);
            PcmBuffer piece(audio.format(), 4096);
            while (const std::uint32_t got = audio.read(piece)) frames += got;
        } catch (const AudioFileError& e) {
            error = e.what();
        }
        if (c.frames > 0) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(frames, c.frames);
        } else {
            EXPECT_TRUE(error.starts_with(file + ": holds no audio in the 64 MB after byte ")) << error;
        }
        std::filesystem::remove(file);
    }
}

// What was checked as a regular file is what is decoded: the file is opened once, and the
// decoder reads that descriptor, so a file renamed into the path after the check (another
// program replacing it) is never read unchecked. The system's own count of opens shows it.
TEST_F(AudioFileTest, TheFileCheckedIsTheOneDecodedOpenedOnce) {
    const std::filesystem::path file = folder_.path() / "call.wav";
    std::ofstream(file, std::ios::binary) << test_support::audio::wav({.payload = std::string(2 * 16000, '\x01')});
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Reads between two opens keep the system from merging them into one event.
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_OPEN | IN_ACCESS), 0);
    {
        AudioFile audio(file.string());
        PcmBuffer piece(audio.format(), 4096);
        std::int64_t frames = 0;
        while (const std::uint32_t got = audio.read(piece)) frames += got;
        EXPECT_EQ(frames, 16000);
    }
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
            opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        }
    }
    ::close(watch);
    EXPECT_EQ(opens, 1);
}

// A file cut short under its reader (another program rewriting it) ends in an error that says
// so, after the frames that were still buffered, not as if the audio ended there; so does one
// copied over in place; a file that grows is read to the length it stated when opened.
TEST_F(AudioFileTest, AFileCutShortWhileReadSaysSoAndOneThatGrowsReadsItsStatedLength) {
    namespace hostile = test_support::audio;
    const std::string bytes = hostile::wav({.payload = std::string(2 * 160000, '\x01')});
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        std::string error;  // empty: read to the end
    };
    const Case cases[] = {
        {"cut to 2000 bytes", [](const auto& p) { std::filesystem::resize_file(p, 2000); },
         "it was cut short while it was read, from 320044 to 2000 bytes"},
        {"cut to nothing", [](const auto& p) { std::filesystem::resize_file(p, 0); },
         "it was cut short while it was read, from 320044 to 0 bytes"},
        {"grown by a megabyte",
         [](const auto& p) { std::ofstream(p, std::ios::binary | std::ios::app) << std::string(1 << 20, '\x02'); }, ""},
        // Copied over in place (truncated, then written again): the reader meets other bytes.
        {"written over by a file of its size",
         [](const auto& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << hostile::wav({.payload = std::string(2 * 160000, '\x05')}); },
         "it was written over while it was read"},
        {"written over by a longer file",
         [](const auto& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << hostile::wav({.payload = std::string(4 * 160000, '\x01')}); },
         "it was written over while it was read"},
        {"written over by a file of another rate",
         [](const auto& p) {
             std::ofstream(p, std::ios::binary | std::ios::trunc) << hostile::wav({.rate = 8000, .payload = std::string(2 * 160000, '\x01')});
         },
         "it was written over while it was read"},
        // Another file renamed over it, as a careful writer replaces one: the reader goes on
        // with the file it opened, whole.
        {"replaced by a rename",
         [](const auto& p) {
             std::ofstream(p.string() + ".new", std::ios::binary) << hostile::wav({.rate = 8000, .payload = std::string(100, '\x05')});
             std::filesystem::rename(p.string() + ".new", p);
         },
         ""},
        {"removed", [](const auto& p) { std::filesystem::remove(p); }, ""},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = folder_.path() / "call.wav";
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << bytes;
        AudioFile audio(file.string());
        PcmBuffer piece(audio.format(), 4096);
        std::int64_t frames = audio.read(piece);
        c.change(file);
        std::string error;
        bool changed = false;  // told apart from a damaged stream, also after the buffered frames
        try {
            while (const std::uint32_t got = audio.read(piece)) frames += got;
        } catch (const AudioFileError& e) {
            error = e.what();
            changed = dynamic_cast<const AudioFileChangedError*>(&e) != nullptr;
        }
        EXPECT_EQ(changed, !c.error.empty()) << c.name;
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.name;
            EXPECT_EQ(frames, 160000) << c.name;
        } else {
            EXPECT_EQ(error, file.string() + ": " + c.error) << c.name;
            // A file written over may give every frame it stated; the error after them says they are not its.
            if (c.error.starts_with("it was cut short")) {
                EXPECT_LT(frames, 160000) << c.name;
            }
        }
    }
}

// Headers that state rates, channel counts or lengths their bytes do not hold: the file is
// refused, naming it and what is wrong, or its length is what the bytes can hold, so no reader
// reserves room for audio that is not there.
TEST_F(AudioFileTest, AHeaderThatLiesIsRefusedOrMeasuredByTheFile) {
    namespace hostile = test_support::audio;
    std::vector<short> second(44100 * 2);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<short>(i * 37 % 2000 - 1000);
    ASSERT_NO_FATAL_FAILURE(writeStereo("second.flac", 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, second));
    std::ifstream flacIn(path("second.flac"), std::ios::binary);
    const std::string flac((std::istreambuf_iterator<char>(flacIn)), std::istreambuf_iterator<char>());

    struct Case {
        const char* name;
        std::string bytes;
        std::string error;      // empty: the file opens
        std::int64_t most = 0;  // then its length is at most this
        std::int64_t least = 0;  // and at least this
    };
    const std::string silence(4000, '\0');
    const Case cases[] = {
        {"a WAV at 1 Hz", hostile::wav({.rate = 1, .payload = silence}),
         "its sample rate of 1 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV at 999 Hz", hostile::wav({.rate = 999, .payload = silence}),
         "its sample rate of 999 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV at 4 GHz", hostile::wav({.rate = 4000000000u, .payload = silence}), "Invalid data found when processing input"},
        {"a WAV at 1.5 MHz", hostile::wav({.rate = 1500000, .payload = silence}),
         "its sample rate of 1500000 Hz is outside the 1000 to 768000 Hz a reader takes"},
        {"a WAV of 65535 channels", hostile::wav({.channels = 65535, .payload = silence}),
         "its 65535 channels are more than the 64 a reader takes"},
        {"a WAV of 65 channels", hostile::wav({.channels = 65, .payload = std::string(65 * 2 * 10, '\0')}),
         "its 65 channels are more than the 64 a reader takes"},
        {"a WAV of no channels", hostile::wav({.channels = 0, .payload = silence}), "Stream not found"},
        {"a WAV of 2000 frames that states 2 GB", hostile::wav({.statedDataSize = 0x7ffffff0u, .payload = silence}), "", 2000, 2000},
        {"a WAV of 2000 frames that states 4 GB", hostile::wav({.statedDataSize = 0xfffffff0u, .payload = silence}), "", 2000, 2000},
        {"a FLAC of a second that states 2^36 frames", hostile::withFlacTotal(flac, (std::uint64_t{1} << 36) - 1), "", 44100, 44100},
        {"a FLAC of a second that states 2^31 frames", hostile::withFlacTotal(flac, std::uint64_t{1} << 31), "", 44100, 44100},
        {"a FLAC of silence that states 2^36 - 1 frames", hostile::flac(48000, 2, 4096, 200, (std::uint64_t{1} << 36) - 1),
         "", 200 * 4096, 200 * 4096},
        {"a FLAC of silence in 160 blocks", hostile::flac(8000, 1, 65535, 160), "", 160 * 65535, 160 * 65535},
        {"an MP3 of 8 frames that states 2^32 - 1", hostile::mp3(0xffffffffu), "", 9 * 1152, 7 * 1152},
        {"an MP3 of 8 frames that states 2^24", hostile::mp3(1u << 24), "", 9 * 1152, 7 * 1152},
        {"an MP3 of 8 frames that states 8", hostile::mp3(8), "", 9 * 1152, 7 * 1152},
        {"a WAV of 768 kHz", hostile::wav({.rate = 768000, .payload = silence}), "", 2000, 2000},
        {"a WAV of 64 channels", hostile::wav({.channels = 64, .payload = std::string(64 * 2 * 10, '\0')}), "", 10, 10},
        // Blocks that split frames gave the first block's frames and dropped the rest: each
        // frame is read at its own size.
        {"a WAV of 16-bit mono in blocks of 3 bytes", hostile::wav({.payload = silence + silence, .blockAlign = 3}), "", 4000, 4000},
        {"a WAV of 3 channels in blocks of 2 bytes", hostile::wav({.channels = 3, .payload = std::string(6000, '\0'), .blockAlign = 2}),
         "", 1000, 1000},
        {"a WAV of 16-bit stereo in blocks of 1 byte", hostile::wav({.channels = 2, .payload = silence, .blockAlign = 1}), "", 1000, 1000},
        {"a WAV of 24-bit stereo in blocks of 4 bytes",
         hostile::wav({.channels = 2, .bitsPerSample = 24, .payload = std::string(6000, '\0'), .blockAlign = 4}), "", 1000, 1000},
        {"a WAV of 16-bit mono in blocks of 65535 bytes", hostile::wav({.payload = silence + silence, .blockAlign = 65535}), "", 4000, 4000},
        {"a WAV of 16-bit stereo in blocks of two frames", hostile::wav({.channels = 2, .payload = silence, .blockAlign = 8}),
         "", 1000, 1000},
    };
    for (const auto& c : cases) {
        const std::string file = path("hostile");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        try {
            AudioFile audio(file);
            EXPECT_TRUE(c.error.empty()) << c.name << " opened";
            EXPECT_LE(audio.length(), c.most) << c.name;
            EXPECT_GE(audio.length(), c.least) << c.name;
            // What the length promises is what reads: no frame lost, none made up.
            PcmBuffer buffer(audio.format(), 8192);
            std::int64_t frames = 0;
            while (const std::uint32_t n = audio.read(buffer)) frames += n;
            EXPECT_LE(frames, c.most) << c.name;
            EXPECT_GE(frames, c.least) << c.name;
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), file + ": " + c.error) << c.name;
        }
    }
}

// A stream whose rate changes part way (two files joined end to end) is read at the rate it
// opened with, as FFmpeg's probe tells it: the other part was handed out at its own rate
// under that one, slowed or sped up with every timestamp after it. Read again from the start,
// it reads the same.
TEST_F(AudioFileTest, AStreamChangingItsRateMidwayIsReadAtItsOpeningRate) {
    namespace hostile = test_support::audio;
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t firstFrames, firstRate, laterFrames, laterRate;
        std::int64_t slack;  // frames the decoder adds or drops at the start and the change
        std::string error;   // met after the first part exactly
    };
    const Case cases[] = {
        {"a FLAC of 16 kHz, then 48 kHz", hostile::flac(16000, 1, 4096, 20, std::nullopt, 48000, 30), 20 * 4096, 16000,
         30 * 4096, 48000, 64, ""},
        {"a FLAC of 16 kHz, then 8 kHz", hostile::flac(16000, 2, 4096, 10, std::nullopt, 8000, 10), 10 * 4096, 16000,
         10 * 4096, 8000, 64, ""},
        {"a FLAC of 48 kHz, then 44.1 kHz", hostile::flac(48000, 1, 1152, 10, std::nullopt, 44100, 40), 10 * 1152, 48000,
         40 * 1152, 44100, 64, ""},
        // the first of the 41 frames at 44.1 kHz holds the Xing header
        {"an MP3 of 44.1 kHz, then 48 kHz", hostile::mp3(40, 40, 20), 40 * 1152, 44100, 20 * 1152, 48000, 2 * 1152, ""},
        {"a FLAC of 16 kHz, then 1 Hz", hostile::flac(16000, 1, 4096, 20, std::nullopt, 1, 20), 20 * 4096, 16000, 0, 1, 0,
         "its sample rate changes to 1 Hz at frame 81920, outside the 1000 to 768000 Hz a reader takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("joined");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        AudioFile audio(file);
        const double rate = audio.format().sampleRate;
        const double expected = c.firstFrames * rate / c.firstRate + c.laterFrames * rate / c.laterRate;
        PcmBuffer buffer(audio.format(), 4096);
        for (int pass = 0; pass < 2; ++pass) {
            audio.setFramePosition(0);
            std::int64_t frames = 0;
            std::string error;
            try {
                while (const std::uint32_t n = audio.read(buffer)) frames += n;
            } catch (const AudioFileError& e) {
                error = e.what();
            }
            EXPECT_NEAR(static_cast<double>(frames), expected, static_cast<double>(c.slack)) << "pass " << pass << ", " << rate << " Hz";
            EXPECT_EQ(error, c.error.empty() ? "" : file + ": " + c.error) << "pass " << pass;
        }
    }
}

// Float samples that are no sound: the read that meets them throws, naming the file and the
// frame, after handing out the frames before them.
TEST_F(AudioFileTest, NanAndInfiniteSamplesAreAReadError) {
    namespace hostile = test_support::audio;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string samples;
        std::uint32_t before;  // the frames read before the error, at least
        std::uint32_t at;      // the frame the error names
    };
    const auto after = [](std::string good, float bad, std::size_t count) {
        return good + hostile::floats(count, bad);
    };
    const Case cases[] = {
        {"all NaN", hostile::floats(16000, nan), 0, 0},
        {"all infinite", hostile::floats(16000, infinity), 0, 0},
        {"minus infinity after 30000 good", after(hostile::floats(30000, 0.25f), -infinity, 100), 28000, 30000},
        {"one NaN after 40000 good", after(hostile::floats(40000, -0.5f), nan, 1) + hostile::floats(100, 0.5f), 38000, 40000},
    };
    for (const auto& c : cases) {
        const std::string file = path("floats.wav");
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << hostile::wav({.formatTag = 3, .bitsPerSample = 32, .payload = c.samples});
        AudioFile audio(file);
        PcmBuffer piece(audio.format(), 50000);
        std::uint32_t got = 0;
        try {
            got = audio.read(piece);
            EXPECT_GE(got, c.before) << c.name;
            EXPECT_LE(got, c.at) << c.name;
            for (std::uint32_t i = 0; i < got; ++i) ASSERT_TRUE(std::isfinite(piece.channel(0)[i])) << c.name << " " << i;
            audio.read(piece);
            ADD_FAILURE() << c.name << " read without an error";
        } catch (const AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      file + ": holds a sample that is not a number (NaN or infinity) at frame " + std::to_string(c.at))
                << c.name;
            EXPECT_GE(got, c.before) << c.name;
        }
    }
}

// A CAF that its writer never closed (killed, or the machine went down) still states the audio
// size of a new file. It reads to its last whole frame, silent or not, as the closed file does,
// and FFmpeg says no more of it than of the closed file (silence would otherwise read as one
// chunk per 12 bytes, each with a warning).
TEST_F(AudioFileTest, ACafItsWriterNeverClosedReadsToItsLastWholeFrameWithoutAWord) {
    struct Case {
        const char* name;
        AudioFormat format;
        std::uint32_t frames;
        float amplitude;
        std::size_t cutShort;  // bytes of a frame the writer had begun
    };
    const Case cases[] = {
        {"a muted microphone", {48000, 1}, 96000, 0.0f, 0},
        {"speech with a frame cut short", {44100, 2}, 44100, 0.5f, 3},
        {"one frame", {48000, 1}, 1, 0.25f, 1},
    };
    std::vector<std::string> warnings;
    routeFfmpegLog([&](bool warning, std::string_view line) {
        if (warning) warnings.emplace_back(line);
    });
    struct Unroute {
        ~Unroute() { routeFfmpegLog({}); }
    } unroute;
    for (const auto& c : cases) {
        std::vector<float> interleaved(std::size_t{c.frames} * c.format.channelCount);
        for (std::size_t i = 0; i < interleaved.size(); ++i) {
            interleaved[i] = c.amplitude * std::sin(static_cast<float>(i) * 0.01f);
        }
        SF_INFO info{};
        info.samplerate = static_cast<int>(c.format.sampleRate);
        info.channels = static_cast<int>(c.format.channelCount);
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
        SNDFILE* writer = sf_open(path("closed.caf").c_str(), SFM_WRITE, &info);
        ASSERT_NE(writer, nullptr) << c.name;
        ASSERT_EQ(sf_writef_float(writer, interleaved.data(), c.frames), c.frames) << c.name;
        // What a writer that never closes leaves: the file as it stands now, maybe with part of a frame.
        std::filesystem::copy_file(path("closed.caf"), path("left-open.caf"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(path("left-open.caf"), std::ios::binary | std::ios::app) << std::string(c.cutShort, '\x7f');
        sf_close(writer);

        const auto readAll = [&](const std::string& file) {
            AudioFile audio(file);
            EXPECT_EQ(audio.format(), c.format) << c.name;
            PcmBuffer whole(audio.format(), c.frames + 1024);
            EXPECT_EQ(audio.read(whole), c.frames) << c.name << " " << file;
            return std::vector<float>(whole.channel(c.format.channelCount - 1),
                                      whole.channel(c.format.channelCount - 1) + whole.frameLength());
        };
        warnings.clear();
        const auto closed = readAll(path("closed.caf"));
        const auto closedWarnings = warnings;
        warnings.clear();
        EXPECT_EQ(readAll(path("left-open.caf")), closed) << c.name;
        EXPECT_EQ(warnings.size(), closedWarnings.size()) << c.name << ", the first: " << (warnings.empty() ? std::string() : warnings.front());
    }
}

}  // namespace
}  // namespace platform::audio
