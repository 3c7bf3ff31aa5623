#include "kestrune/shared/audio_sample_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/ml/special_files.hpp"

namespace kestrune {
namespace {

struct WindowCase {
    std::int64_t offset, count;
    std::vector<float> expected;  // destination after the copy; -1 marks an untouched slot
};

std::vector<float> tenSamples() {
    std::vector<float> samples(10);
    std::iota(samples.begin(), samples.end(), 0.0f);
    return samples;
}

void writeRaw(const std::filesystem::path& path, const std::vector<float>& samples, std::size_t extraBytes = 0) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    for (std::size_t i = 0; i < extraBytes; ++i) out.put('\x7f');
}

class CopySamples : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CopySamples, LandsAtPositionZeroAndLeavesTheRestUntouchedInEverySource) {
    const WindowCase& c = GetParam();
    platform::TemporaryFolder folder;
    writeRaw(folder.path() / "s.raw", tenSamples());
    const ArrayAudioSampleSource array(tenSamples());
    const DiskBackedAudioSampleSource disk(folder.path() / "s.raw");
    const auto owned = tenSamples();
    const BorrowedAudioSampleSource borrowed(owned);
    for (const AudioSampleSource* source : {static_cast<const AudioSampleSource*>(&array),
                                            static_cast<const AudioSampleSource*>(&disk),
                                            static_cast<const AudioSampleSource*>(&borrowed)}) {
        ASSERT_EQ(source->sampleCount(), 10);
        std::vector<float> destination(c.expected.size(), -1.0f);
        source->copySamples(destination.data(), c.offset, c.count);
        EXPECT_EQ(destination, c.expected) << "offset " << c.offset << " count " << c.count;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CopySamples,
    ::testing::Values(WindowCase{8, 5, {8, 9, -1, -1, -1}}, WindowCase{-3, 4, {0, 1, 2, 3}},
                    WindowCase{0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, WindowCase{10, 3, {-1, -1, -1}},
                    WindowCase{12, 3, {-1, -1, -1}}, WindowCase{2, 0, {-1, -1}}, WindowCase{2, -4, {-1, -1}}));

TEST(AudioSampleSource, EmptySourcesCopyNothing) {
    platform::TemporaryFolder folder;
    writeRaw(folder.path() / "empty.raw", {});
    const ArrayAudioSampleSource array(std::vector<float>{});
    const DiskBackedAudioSampleSource disk(folder.path() / "empty.raw");
    const BorrowedAudioSampleSource borrowed({});
    for (const AudioSampleSource* source : {static_cast<const AudioSampleSource*>(&array),
                                            static_cast<const AudioSampleSource*>(&disk),
                                            static_cast<const AudioSampleSource*>(&borrowed)}) {
        EXPECT_EQ(source->sampleCount(), 0);
        float slot = -1;
        source->copySamples(&slot, 0, 1);
        EXPECT_EQ(slot, -1);
    }
}

TEST(AudioSampleSource, ArraySourceSharesItsSamplesWithCopies) {
    auto samples = std::make_shared<const std::vector<float>>(tenSamples());
    const ArrayAudioSampleSource source(samples);
    const ArrayAudioSampleSource copy = source;
    EXPECT_EQ(&copy.samples(), samples.get());
}

TEST(DiskBackedAudioSampleSource, IgnoresTrailingBytesOfAPartialSample) {
    platform::TemporaryFolder folder;
    writeRaw(folder.path() / "odd.raw", std::vector<float>(1000, 0.25f), 1);
    const DiskBackedAudioSampleSource source(folder.path() / "odd.raw");
    EXPECT_EQ(source.mappedData().size(), 4001u);
    EXPECT_EQ(source.sampleCount(), 1000);
    float last = 0;
    source.copySamples(&last, 999, 1);
    EXPECT_EQ(last, 0.25f);
}

// Something else in the sample file's place: a named pipe would hold the constructor forever,
// a device would map as a source of no samples.
TEST(DiskBackedAudioSampleSource, RefusesAnythingButARegularFileNamingIt) {
    for (const auto kind : test_support::ml::specialFiles) {
        platform::TemporaryFolder folder;
        const auto file = folder.path() / "s.raw";
        writeRaw(file, tenSamples());
        test_support::ml::replaceWithSpecialFile(file, kind);
        try {
            const DiskBackedAudioSampleSource source(file);
            ADD_FAILURE() << test_support::ml::name(kind) << ": " << source.sampleCount() << " samples";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.path(), file) << test_support::ml::name(kind);
            EXPECT_THAT(error.what(), ::testing::HasSubstr(test_support::ml::refusal(file, kind)))
                << test_support::ml::name(kind);
        }
    }
}

TEST(DiskBackedAudioSampleSource, CleanupRemovesTheFileAndIsQuietWhenItIsGone) {
    platform::TemporaryFolder folder;
    writeRaw(folder.path() / "s.raw", tenSamples());
    const DiskBackedAudioSampleSource source(folder.path() / "s.raw");
    source.cleanup();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.raw"));
    source.cleanup();
    // The mapping outlives the file name.
    float sample = 0;
    source.copySamples(&sample, 9, 1);
    EXPECT_EQ(sample, 9.0f);
}

// Another program cutting the sample file under the mapping: the pages past its new end would
// raise SIGBUS. A copy that meets them names the file instead; one before the cut still reads.
TEST(DiskBackedAudioSampleSource, AFileCutShortByAnotherProgramFailsTheCopyNamingIt) {
    platform::TemporaryFolder folder;
    const auto file = folder.path() / "s.raw";
    writeRaw(file, std::vector<float>(1 << 18, 0.5f));  // 1 MiB
    const DiskBackedAudioSampleSource source(file);
    ASSERT_EQ(std::system(("truncate -s 8192 '" + file.string() + "'").c_str()), 0);
    std::vector<float> front(1024);
    source.copySamples(front.data(), 0, 1024);
    EXPECT_EQ(front.back(), 0.5f);
    std::vector<float> all(1 << 18);
    try {
        source.copySamples(all.data(), 0, 1 << 18);
        ADD_FAILURE() << "a copy past the cut passed";
    } catch (const platform::FileError& e) {
        EXPECT_EQ(std::string(e.what()), "couldn't read " + file.string() + ": it was cut short while it was read");
    }
}

TEST(DiskBackedAudioSampleSource, AMissingFileThrows) {
    platform::TemporaryFolder folder;
    EXPECT_ANY_THROW(DiskBackedAudioSampleSource(folder.path() / "missing.raw"));
}

}  // namespace
}  // namespace kestrune
