#include "kestrune/shared/download/model_cache.hpp"

#include <gtest/gtest.h>


#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

using tarvenic::hub::testing_support::writeFile;

class ModelCacheTest : public ::testing::Test {
protected:
    platform::TemporaryFolder temp{"kestrune-cache-"};
    fs::path folder = temp.path() / "repo";
    testing::CapturedLog captured;
};

TEST_F(ModelCacheTest, RevisionMarkerDecidesWhetherTheFolderIsWiped) {
    struct Case {
        std::optional<std::string> marker;
        std::string wanted;
        bool keepsFiles;
        std::optional<std::string> markerAfter;
    };
    const std::string commit(40, 'c');
    for (const Case& c : {Case{std::nullopt, "main", true, std::nullopt},
                          Case{std::nullopt, commit, false, commit + "\n"},
                          Case{"  " + commit + "\n\n", commit, true, "  " + commit + "\n\n"},
                          Case{commit + "\n", "main", false, std::nullopt},
                          Case{std::string("\xff\xfe", 2), "main", false, std::nullopt}}) {
        fs::remove_all(folder);
        writeFile(folder / "model.bin", "x");
        if (c.marker) writeFile(folder / ModelCache::revisionMarker, *c.marker);
        ModelCache::prepareForDownload(folder, c.wanted);
        EXPECT_EQ(fs::exists(folder / "model.bin"), c.keepsFiles) << c.marker.value_or("<none>") << " -> " << c.wanted;
        if (c.markerAfter) {
            EXPECT_EQ(platform::readFile(folder / ModelCache::revisionMarker), *c.markerAfter);
        } else {
            EXPECT_FALSE(fs::exists(folder / ModelCache::revisionMarker)) << c.wanted;
        }
    }
}

TEST_F(ModelCacheTest, CompiledModelsNeedTheirDataFileAndNoPartialDownload) {
    writeFile(folder / "Good.mlmodelc" / "coremldata.bin", "x");
    writeFile(folder / "Bare.mlmodelc" / "model.mil", "x");
    writeFile(folder / "Partial.mlmodelc" / "coremldata.bin", "x");
    writeFile(folder / "Partial.mlmodelc" / "weights" / "weight.bin.partial", "x");
    writeFile(folder / "Flat.mlmodelc", "x");
    writeFile(folder / "empty.json", "");
    const ModelCache::Names required{"Good.mlmodelc", "Bare.mlmodelc", "Partial.mlmodelc", "Flat.mlmodelc",
                                     "empty.json", "absent.txt"};
    EXPECT_EQ(ModelCache::incompleteFiles(folder, required),
              (std::vector<std::string>{"Bare.mlmodelc", "Flat.mlmodelc", "Partial.mlmodelc", "absent.txt"}));
    EXPECT_EQ(captured.log().messages(), (std::vector<std::string>{"Missing coremldata.bin in Bare.mlmodelc"}));
    EXPECT_EQ(ModelCache::missingModels(folder, required), (std::vector<std::string>{"absent.txt"}));
    try {
        ModelCache::verifyModelsPresent(folder, {"b.bin", "a.bin", "empty.json"});
        FAIL();
    } catch (const DownloadError& error) {
        EXPECT_STREQ(error.what(), "Model file not found: a.bin");
    }
}

TEST_F(ModelCacheTest, LayoutFailuresCarryKindPathAndText) {
    writeFile(folder / "Flat.mlmodelc", "x");
    fs::create_directories(folder / "Bare.mlmodelc");
    struct Case {
        const char* name;
        ModelCache::FileSystemError::Kind kind;
        fs::path path;
        const char* text;
    };
    using Kind = ModelCache::FileSystemError::Kind;
    for (const Case& c : {Case{"None.mlmodelc", Kind::noSuchFile, folder / "None.mlmodelc", "Model file not found: None.mlmodelc"},
                          Case{"Flat.mlmodelc", Kind::corruptFile, folder / "Flat.mlmodelc",
                               "Model path is not a directory: Flat.mlmodelc"},
                          Case{"Bare.mlmodelc", Kind::corruptFile, folder / "Bare.mlmodelc" / "coremldata.bin",
                               "Missing coremldata.bin in model: Bare.mlmodelc"}}) {
        try {
            ModelCache::validateCompiledModelLayout(folder / c.name, c.name);
            ADD_FAILURE() << c.name;
        } catch (const ModelCache::FileSystemError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.path(), c.path) << c.name;
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

TEST_F(ModelCacheTest, BlockingFilesAreReplacedOnlyInsideTheCache) {
    writeFile(folder / "sub", "x");
    ModelCache::createDirectoryRobustly(folder / "sub" / "deeper", folder);
    EXPECT_TRUE(fs::is_directory(folder / "sub" / "deeper"));
    EXPECT_EQ(captured.log().messages(),
              (std::vector<std::string>{"Removing file blocking directory creation: " + (folder / "sub").string()}));

    const fs::path outside = temp.path() / "precious.txt";
    writeFile(outside, "keep me");
    EXPECT_THROW(ModelCache::createDirectoryRobustly(outside / "models", folder), platform::FileError);
    EXPECT_EQ(platform::readFile(outside), "keep me");
}

TEST_F(ModelCacheTest, PurgeIsSilentForAMissingFolder) {
    ModelCache::purgeCorruptedCache(folder);
    EXPECT_TRUE(captured.log().messages().empty());
    writeFile(folder / "a.bin", "x");
    ModelCache::purgeCorruptedCache(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(captured.log().messages(), (std::vector<std::string>{"Successfully deleted corrupted cache at " + folder.string()}));
}

TEST_F(ModelCacheTest, UndersizedFilesAreReportedRelativeToTheSubFolder) {
    writeFile(folder / "a.bin", std::string(40, 'a'));
    writeFile(folder / "Other" / "b.bin", std::string(10, 'b'));
    writeFile(folder / "big.bin", std::string(10, 'c'));
    writeFile(folder / "empty.json", "");
    const std::vector<RemoteFile> listed{{"S/a.bin", 100}, {"Other/b.bin", 10}, {"S/big.bin", 5},
                                         {"S/empty.json", 1}, {"S/unknown.bin", -1}, {"S/gone.bin", 7}};
    EXPECT_EQ(ModelCache::undersizedFiles(listed, folder, "S"),
              (std::vector<std::string>{"a.bin (40/100 bytes)", "empty.json (0/1 bytes)", "gone.bin (0/7 bytes)"}));
}

TEST(SafePaths, RefuseAnythingThatLeavesTheFolder) {
    for (const char* good : {"a.bin", "Encoder.mlmodelc/weights/weight.bin", "x..y/z"}) {
        EXPECT_TRUE(ModelCache::isSafeRelativePath(good)) << good;
    }
    for (const std::string& bad : {std::string(""), std::string("/etc/passwd"), std::string("../up"),
                                  std::string("a/../../b"), std::string("a/./b"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(ModelCache::isSafeRelativePath(bad)) << bad;
    }
}

}  // namespace
}  // namespace kestrune
