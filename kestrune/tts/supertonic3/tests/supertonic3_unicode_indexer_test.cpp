#include <gtest/gtest.h>

#include <fstream>

#include "kestrune/tts/supertonic3/assets/supertonic3_unicode_indexer.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

TEST(Supertonic3UnicodeIndexer, ReadsAnArrayOfIntegersAndRefusesAnythingElse) {
    platform::TemporaryFolder folder;
    const auto file = folder.path() / "unicode_indexer.json";
    std::ofstream(file) << "[-1, 0, 7, 9007199254740993]";
    EXPECT_EQ(readSupertonic3UnicodeIndexer(file), (std::vector<int64_t>{-1, 0, 7, 9007199254740993}));

    const struct {
        const char* json;
        const char* reason;
    } refused[] = {
        {"{\"0\": 1}", "unicode_indexer.json is not an array"},
        {"[1, 2.0]", "unicode_indexer.json holds a value that is not an integer"},
        {"[1, \"2\"]", "unicode_indexer.json holds a value that is not an integer"},
        {"[1, 2", nullptr},  // the parser's own text
    };
    for (const auto& c : refused) {
        std::ofstream(file, std::ios::trunc) << c.json;
        try {
            readSupertonic3UnicodeIndexer(file);
            ADD_FAILURE() << "read " << c.json;
        } catch (const Supertonic3Error& error) {
            EXPECT_EQ(error.kind(), Supertonic3Error::Kind::unicodeIndexerLoadFailed) << c.json;
            const std::string prefix = "Supertonic3 unicode_indexer.json load failed: ";
            EXPECT_TRUE(error.errorDescription().starts_with(prefix)) << error.errorDescription();
            if (c.reason) {
                EXPECT_EQ(error.errorDescription(), prefix + c.reason);
            }
        }
    }
    try {
        readSupertonic3UnicodeIndexer(folder.path() / "missing.json");
        ADD_FAILURE() << "read a missing file";
    } catch (const Supertonic3Error& error) {
        EXPECT_EQ(error.errorDescription(), "Supertonic3 unicode_indexer.json load failed: cannot open " +
                                                (folder.path() / "missing.json").string());
    }
}

}  // namespace
}  // namespace kestrune::tts
