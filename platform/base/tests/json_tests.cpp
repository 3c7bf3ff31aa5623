#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "test_support/paths/beside_program.hpp"

namespace platform {
namespace {

std::string golden(const char* name) {
    std::ifstream in(test_support::besideProgram(QUORVANE_JSON_GOLDEN_DIR) / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string text = content.str();
    if (!text.empty() && text.back() == '\n') text.pop_back();  // the files end with a newline, the writer does not
    return text;
}

JsonValue sampleDocument() {
    JsonValue nested = JsonValue::object();
    nested.set("b", 2).set("a", JsonValue::object()).set("A", "upper");
    JsonValue flags = JsonValue::array();
    flags.push(true).push(false).push(nullptr);
    JsonValue doc = JsonValue::object();
    doc.set("title", "Call 1/2 — café")
        .set("sampleRate", 48000.0)
        .set("gain", 0.6f)
        .set("ratio", 0.1)
        .set("tiny", 1e-05)
        .set("big", 1e16)
        .set("count", -42)
        .set("flags", flags)
        .set("empty", JsonValue::array())
        .set("nested", nested)
        .set("quote", "say \"hi\"\\\n\t\x01");
    return doc;
}

TEST(JsonWriter, WritesDocumentsPrettySortedWithEscapedSlashes) {
    EXPECT_EQ(writeJson(sampleDocument(), JsonWriteOptions::documents()), golden("document.json"));
}

TEST(JsonWriter, GoldenFilesSurviveReadAndWrite) {
    const std::string pretty = golden("document.json");
    EXPECT_EQ(writeJson(parseJson(pretty), JsonWriteOptions::documents()), pretty);
    // Compact, unsorted: members keep the order they were read in.
    const std::string compact = golden("compact.json");
    EXPECT_EQ(writeJson(parseJson(compact)), compact);
}

TEST(JsonWriter, OptionsChangeOnlyWhatTheySay) {
    JsonValue value = JsonValue::object();
    value.set("z", "a/b").set("a", JsonValue::array());
    EXPECT_EQ(writeJson(value), R"({"z":"a\/b","a":[]})");
    EXPECT_EQ(writeJson(value, {.sortedKeys = true, .escapeSlashes = false}), R"({"a":[],"z":"a/b"})");
}

TEST(JsonWriter, KeysSortByCodePointNotByCase) {
    JsonValue value = JsonValue::object();
    value.set("é", 1).set("b", 2).set("Z", 3).set("a", 4);
    EXPECT_EQ(writeJson(value, {.sortedKeys = true}), "{\"Z\":3,\"a\":4,\"b\":2,\"é\":1}");
}

struct NumberCase {
    JsonValue value;
    const char* text;
};

class JsonNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumbers, UseTheShortestFormThatReadsBack) {
    EXPECT_EQ(writeJson(GetParam().value), GetParam().text);
    if (GetParam().value.isFloat32()) {
        EXPECT_EQ(static_cast<float>(parseJson(GetParam().text).asDouble()), GetParam().value.asFloat());
    } else {
        EXPECT_EQ(parseJson(GetParam().text).asDouble(), GetParam().value.asDouble());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonNumbers,
    testing::Values(NumberCase{48000.0, "48000"}, NumberCase{0.1, "0.1"}, NumberCase{-2.5, "-2.5"},
                    NumberCase{1.0 / 3.0, "0.3333333333333333"}, NumberCase{0.0001, "0.0001"},
                    NumberCase{1e-05, "1e-05"}, NumberCase{1e15, "1000000000000000"}, NumberCase{1e16, "1e+16"},
                    NumberCase{5e-324, "5e-324"}, NumberCase{0.6f, "0.6"}, NumberCase{16777216.0f, "16777216"},
                    NumberCase{1e8f, "1e+08"}, NumberCase{std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
                    NumberCase{std::numeric_limits<std::int64_t>::max(), "9223372036854775807"}));

TEST(JsonWriter, RefusesNumbersThatAreNotFinite) {
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        JsonValue inner = JsonValue::array();
        inner.push(1).push(bad);
        JsonValue doc = JsonValue::object();
        doc.set("values", inner);
        EXPECT_THROW(writeJson(doc), JsonError) << bad;
        EXPECT_THROW(writeJson(JsonValue(static_cast<float>(bad))), JsonError) << bad;
    }
}

TEST(JsonWriter, ReplacesIllFormedUtf8SoTheOutputStaysJson) {
    const std::string text = writeJson(JsonValue(std::string("a\xC3(b\xED\xA0\x80")));
    EXPECT_EQ(parseJson(text).asString(), "a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(JsonReader, AcceptsBothSlashFormsAndEscapes) {
    EXPECT_EQ(parseJson(R"("a\/b/c")").asString(), "a/b/c");
    EXPECT_EQ(parseJson(R"("\u00e9\ud83d\ude00")").asString(), "é\xF0\x9F\x98\x80");
}

TEST(JsonReader, RefusesWhatIsNotJson) {
    const char* bad[] = {"", "{", "[1,]", "{'a':1}", "{\"a\":1} x", "// c\n1", "\"\xC3(\"", "NaN", "01",
                         "{\"a\" 1}", "\"\x01\""};
    for (const char* text : bad) EXPECT_THROW(parseJson(text), JsonError) << text;
}

TEST(JsonReader, LimitsNesting) {
    const std::string deepest(maxJsonDepth, '[');
    EXPECT_NO_THROW(parseJson(deepest + std::string(maxJsonDepth, ']')));
    EXPECT_THROW(parseJson(deepest + "[" + std::string(maxJsonDepth + 1, ']')), JsonError);
    EXPECT_THROW(parseJson(std::string(100000, '[')), JsonError);
}

TEST(JsonReader, LastOfTwoEqualKeysWinsInPlaceOfTheFirst) {
    const JsonValue value = parseJson(R"({"a":1,"b":2,"a":3})");
    EXPECT_EQ(writeJson(value), R"({"a":3,"b":2})");
}

TEST(JsonReader, KeepsIntegersBeyondTheSignedRangeAsNumbers) {
    const JsonValue value = parseJson("18446744073709551615");
    EXPECT_EQ(value.kind(), JsonValue::Kind::number);
    EXPECT_THROW(value.asInt64(), JsonError);
}

struct TypedReadCase {
    const char* json;
    bool int64Ok;
    bool doubleOk;
    bool stringOk;
};

class JsonTypedReads : public testing::TestWithParam<TypedReadCase> {};

TEST_P(JsonTypedReads, AreStrict) {
    const JsonValue value = parseJson(GetParam().json);
    if (GetParam().int64Ok) EXPECT_NO_THROW(value.asInt64()); else EXPECT_THROW(value.asInt64(), JsonError);
    if (GetParam().doubleOk) EXPECT_NO_THROW(value.asDouble()); else EXPECT_THROW(value.asDouble(), JsonError);
    if (GetParam().stringOk) EXPECT_NO_THROW(value.asString()); else EXPECT_THROW(value.asString(), JsonError);
    EXPECT_THROW(value.asArray(), JsonError);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonTypedReads,
                         testing::Values(TypedReadCase{"7", true, true, false}, TypedReadCase{"7.0", true, true, false},
                                         TypedReadCase{"7.5", false, true, false},
                                         TypedReadCase{"9.3e18", false, true, false},
                                         TypedReadCase{"\"7\"", false, false, true},
                                         TypedReadCase{"true", false, false, false},
                                         TypedReadCase{"null", false, false, false}));

TEST(JsonReader, RequiredAndOptionalMembers) {
    const JsonValue value = parseJson(R"({"a":1,"n":null})");
    EXPECT_EQ(value.member("a").asInt64(), 1);
    EXPECT_THROW(value.member("n"), JsonError);
    EXPECT_THROW(value.member("missing"), JsonError);
    EXPECT_EQ(value.optionalMember("n"), nullptr);
    EXPECT_EQ(value.optionalMember("missing"), nullptr);
    ASSERT_NE(value.find("n"), nullptr);
    EXPECT_TRUE(value.find("n")->isNull());
    EXPECT_THROW(parseJson("[1]").find("a"), JsonError);
}

TEST(JsonReader, FloatRangeIsChecked) {
    EXPECT_FLOAT_EQ(parseJson("0.6").asFloat(), 0.6f);
    EXPECT_THROW(parseJson("1e39").asFloat(), JsonError);
    // The largest float as the writer prints it reads back, the next power of two does not.
    EXPECT_EQ(parseJson(writeJson(JsonValue(std::numeric_limits<float>::max()))).asFloat(),
              std::numeric_limits<float>::max());
    EXPECT_EQ(parseJson("-3.4028235e+38").asFloat(), -std::numeric_limits<float>::max());
    EXPECT_THROW(parseJson("3.4028236692093846e+38").asFloat(), JsonError);
}

}  // namespace
}  // namespace platform
