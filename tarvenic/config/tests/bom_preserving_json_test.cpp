#include "tarvenic/config/bom_preserving_json.hpp"

#include <gtest/gtest.h>

namespace tarvenic::hub {
namespace {

const std::string bom = "\xEF\xBB\xBF";

TEST(BomPreservingJson, StringsKeepALeadingMark) {
    const auto keyOnly = bomPreservingJsonObject("{\"" + bom + "\": 1}");
    ASSERT_TRUE(keyOnly.is_object());
    ASSERT_EQ(keyOnly.size(), 1u);
    EXPECT_EQ(keyOnly.begin().key(), bom);

    const auto values = bomPreservingJsonObject("[\"" + bom + "abc\", \"a" + bom + "b\", \"plain\", \"\\\"" + bom + "\"]");
    EXPECT_EQ(values[0], bom + "abc");
    EXPECT_EQ(values[1], "a" + bom + "b");
    EXPECT_EQ(values[2], "plain");
    EXPECT_EQ(values[3], "\"" + bom);
}

TEST(BomPreservingJson, InvalidInputGivesTheReadersError) {
    for (const std::string bytes : {"", "{", "{\"a\": }", "\"\xEF\xBB", "[1,]"}) {
        EXPECT_THROW(bomPreservingJsonObject(bytes), JsonReadError) << bytes;
    }
}

TEST(BomPreservingJson, RefusesHostileNesting) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(bomPreservingJsonObject(deep), JsonReadError);
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_NO_THROW(bomPreservingJsonObject(fine));
}

}  // namespace
}  // namespace tarvenic::hub
