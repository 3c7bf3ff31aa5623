#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "kestrune/tts/supertonic3/assets/supertonic3_config.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_unicode_indexer.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_vector_estimator.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_voice_style.hpp"
#include "kestrune/tts/supertonic3/supertonic3_constants.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "test_support/hostile/nested_text.hpp"
#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts {
namespace {

using test_support::ml::TempDir;

// Files nested a hundred thousand levels deep are refused, never recursed through.
TEST(Supertonic3Files, NestedFarTooDeepAreRefused) {
    using test_support::hostile::nestedText;
    TempDir dir;
    for (const std::string& text : {nestedText("[", "", "]"), "{\"style_ttl\": " + nestedText("{\"data\": ", "1", "}") + "}"}) {
        EXPECT_ANY_THROW(Supertonic3Config::decode(text));
        EXPECT_ANY_THROW(Supertonic3VoiceStyleData::decode(text));
        const auto file = dir.path() / "unicode_indexer.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        EXPECT_ANY_THROW(readSupertonic3UnicodeIndexer(file));
    }
}

TEST(Supertonic3Voice, NamesRawValuesAndFiles) {
    EXPECT_EQ(supertonic3VoiceNamed("f5"), Supertonic3Voice::f5);
    EXPECT_EQ(supertonic3VoiceNamed("M1"), Supertonic3Voice::m1);
    EXPECT_EQ(supertonic3VoiceNamed("x1"), std::nullopt);
    EXPECT_EQ(supertonic3VoiceFromRawValue("f5"), std::nullopt);  // raw values are upper case
    EXPECT_EQ(supertonic3VoiceFromRawValue("F5"), Supertonic3Voice::f5);
    EXPECT_EQ(fileName(Supertonic3Voice::f3), "voice_styles/F3.json");
    EXPECT_EQ(defaultSupertonic3Voice, Supertonic3Voice::m1);
    EXPECT_EQ(rawValue(allSupertonic3Voices.back()), "M5");
}

TEST(Supertonic3VectorEstimator, DownloadVariantsAndDefault) {
    EXPECT_EQ(Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int6).downloadVariant(), "dyn-int6");
    EXPECT_EQ(Supertonic3VectorEstimator::aneBucketed(Supertonic3Quantization::int8).downloadVariant(), "ane-int8");
    EXPECT_EQ(Supertonic3VectorEstimator::fp16Dynamic().downloadVariant(), std::nullopt);
    EXPECT_EQ(Supertonic3VectorEstimator::defaultEstimator(), Supertonic3VectorEstimator::aneBucketed(Supertonic3Quantization::int4));
    EXPECT_FALSE(Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int4) ==
                 Supertonic3VectorEstimator::dynamic(Supertonic3Quantization::int8));
    EXPECT_EQ(supertonic3QuantizationFromRawValue("INT8"), std::nullopt);
    EXPECT_EQ(supertonic3QuantizationFromRawValue("int6"), Supertonic3Quantization::int6);
}

TEST(Supertonic3Constants, LanguagesMatchExactly) {
    EXPECT_TRUE(Supertonic3Constants::isAvailableLanguage("na"));
    EXPECT_FALSE(Supertonic3Constants::isAvailableLanguage("En"));
    EXPECT_FALSE(Supertonic3Constants::isAvailableLanguage("KO"));
    EXPECT_TRUE(Supertonic3Constants::isCjkLanguage("ja"));
    EXPECT_FALSE(Supertonic3Constants::isCjkLanguage("zh"));
}

TEST(Supertonic3Error, Descriptions) {
    EXPECT_STREQ(Supertonic3Error::unsupportedLanguage("zh").what(),
                 "Supertonic3 unsupported language 'zh'. Available: en, ko, ja, ar, bg, cs, da, de, el, es, et, fi, fr, hi, "
                 "hr, hu, id, it, lt, lv, nl, pl, pt, ro, ru, sk, sl, sv, tr, uk, vi, na");
    EXPECT_STREQ(Supertonic3Error::textTooLong(80, 70).what(), "Supertonic3 input chunk has 80 chars; max chunk length is 70.");
    EXPECT_STREQ(Supertonic3Error::corruptedModel("a.mlmodelc", "bad").what(), "Supertonic3 model appears corrupted: a.mlmodelc (bad)");
    EXPECT_STREQ(Supertonic3Error::invalidTensorShape("tensor", "[1, 2]", "[3]").what(),
                 "Supertonic3 tensor tensor shape mismatch: expected [1, 2], got [3]");
    EXPECT_EQ(Supertonic3Error::notInitialized().kind(), Supertonic3Error::Kind::notInitialized);
}

TEST(Supertonic3Config, DecodesIntegersOnlyAndRoundTrips) {
    auto c = Supertonic3Config::decode(
        R"({"ae": {"sample_rate": 22050, "base_chunk_size": 256, "extra": 1}, "ttl": {"chunk_compress_factor": 4, "latent_dim": 8}, "other": []})");
    EXPECT_EQ(c.ae.sampleRate, 22050);
    EXPECT_EQ(c.samplesPerLatentFrame(), 1024);
    EXPECT_EQ(c.latentChannels(), 32);
    EXPECT_EQ(Supertonic3Config::decode(c.encode()), c);
    EXPECT_EQ(Supertonic3Config::defaults.samplesPerLatentFrame(), 3072);
    EXPECT_EQ(Supertonic3Config::defaults.latentChannels(), 144);
    for (const char* bad : {R"({"ae": {"sample_rate": 44100, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6}})",
                            R"({"ae": {"sample_rate": 44100.0, "base_chunk_size": 512}, "ttl": {"chunk_compress_factor": 6, "latent_dim": 24}})",
                            "[1, 2]", "not json"}) {
        EXPECT_THROW(Supertonic3Config::decode(bad), std::runtime_error) << bad;
    }
}

// Sizes that divide by zero, wrap to a negative size or overflow the products laid out from
// them (a frame's samples, the latent's channels) are refused naming the key.
TEST(Supertonic3Config, RefusesSizesNoArrayCanHave) {
    const auto config = [](const std::string& ae, const std::string& ttl) {
        return R"({"ae": {)" + ae + R"(}, "ttl": {)" + ttl + "}}";
    };
    const std::string ae = R"("sample_rate": 44100, "base_chunk_size": 512)";
    const std::string ttl = R"("chunk_compress_factor": 6, "latent_dim": 24)";
    struct Case {
        std::string json;
        const char* fault;  // empty: decoded
    };
    const Case cases[] = {
        {config(ae, ttl), ""},
        {config(R"("sample_rate": 44100, "base_chunk_size": 0)", ttl), "'base_chunk_size' in \"ae\" is not from 1 to 65536"},
        {config(ae, R"("chunk_compress_factor": 0, "latent_dim": 24)"), "'chunk_compress_factor' in \"ttl\" is not from 1 to 1024"},
        {config(R"("sample_rate": 44100, "base_chunk_size": -512)", ttl), "'base_chunk_size' in \"ae\" is not from 1 to 65536"},
        {config(ae, R"("chunk_compress_factor": 6, "latent_dim": -1)"), "'latent_dim' in \"ttl\" is not from 1 to 4096"},
        {config(ae, R"("chunk_compress_factor": 6, "latent_dim": 4611686018427387904)"),
         "'latent_dim' in \"ttl\" is not from 1 to 4096"},
        {config(ae, R"("chunk_compress_factor": 18446744073709551615, "latent_dim": 24)"),
         "'chunk_compress_factor' in \"ttl\" is not from 1 to 1024"},
        {config(R"("sample_rate": 0, "base_chunk_size": 512)", ttl), "'sample_rate' in \"ae\" is not from 1 to 768000"},
        {config(R"("sample_rate": 9223372036854775807, "base_chunk_size": 512)", ttl),
         "'sample_rate' in \"ae\" is not from 1 to 768000"},
        {config(R"("sample_rate": 768000, "base_chunk_size": 65536)", R"("chunk_compress_factor": 1024, "latent_dim": 4096)"), ""},
    };
    for (const auto& c : cases) {
        try {
            const auto decoded = Supertonic3Config::decode(c.json);
            EXPECT_STREQ(c.fault, "") << c.json;
            EXPECT_GE(decoded.samplesPerLatentFrame(), 1) << c.json;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.fault) << c.json;
        }
    }
}

// A style file with the given dims, filled with fixed values.
nlohmann::json component(std::vector<int64_t> dims, float value, bool withType = true) {
    nlohmann::json data = nlohmann::json::array();
    int64_t outer = dims.size() == 3 ? dims[0] : 1, middle = dims.size() >= 2 ? dims[dims.size() - 2] : 1, inner = dims.back();
    for (int64_t o = 0; o < outer; ++o) {
        nlohmann::json m = nlohmann::json::array();
        for (int64_t i = 0; i < middle; ++i) m.push_back(std::vector<float>(size_t(inner), value + float(i)));
        data.push_back(m);
    }
    nlohmann::json c = {{"data", data}, {"dims", dims}};
    if (withType) c["type"] = "float32";
    return c;
}

std::filesystem::path write(const TempDir& dir, const std::string& name, const nlohmann::json& json) {
    auto path = dir.path() / name;
    std::ofstream(path) << json.dump();
    return path;
}

TEST(Supertonic3VoiceStyle, LoadsAndFlattens) {
    TempDir dir;
    auto path = write(dir, "M1.json",
                      {{"style_ttl", component({1, 50, 256}, 0.5f)}, {"style_dp", component({1, 8, 16}, 2.f)}, {"extra", true}});
    auto style = Supertonic3VoiceStyle::load(path);
    EXPECT_EQ(style.name, "M1");
    ASSERT_EQ(style.ttlValues.size(), 50u * 256u);
    EXPECT_EQ(style.ttlValues[256], 1.5f);  // second row: outer, then middle, then inner order
    EXPECT_EQ(style.dpDims, (std::vector<int64_t>{1, 8, 16}));
    EXPECT_EQ(style.dpValues.size(), 128u);
}

TEST(Supertonic3VoiceStyle, TooFewValuesStillLoad) {
    TempDir dir;
    auto dp = component({1, 8, 16}, 1.f);
    dp["data"][0].erase(7);
    auto style = Supertonic3VoiceStyle::load(write(dir, "F2.json", {{"style_ttl", component({1, 50, 256}, 0.f)}, {"style_dp", dp}}));
    EXPECT_EQ(style.dpValues.size(), 112u);
}

TEST(Supertonic3VoiceStyle, Refusals) {
    TempDir dir;
    struct Case {
        nlohmann::json json;
        std::string description;
    };
    std::vector<Case> cases = {
        {{{"style_ttl", component({50, 256}, 0.f)}, {"style_dp", component({1, 8, 16}, 0.f)}},
         "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [50, 256]"},
        {{{"style_ttl", component({50, 256}, 0.f)}, {"style_dp", component({8, 16}, 0.f)}},
         "Supertonic3 voice style style_ttl shape mismatch: expected [1, 50, 256], got [50, 256]"},
        {{{"style_ttl", component({1, 50, 256}, 0.f)}, {"style_dp", component({1, 16, 8}, 0.f)}},
         "Supertonic3 voice style style_dp shape mismatch: expected [1, 8, 16], got [1, 16, 8]"},
    };
    for (const auto& c : cases) {
        try {
            Supertonic3VoiceStyle::load(write(dir, "S.json", c.json));
            ADD_FAILURE() << "loaded " << c.description;
        } catch (const Supertonic3Error& e) {
            EXPECT_EQ(e.errorDescription(), c.description);
            EXPECT_EQ(e.kind(), Supertonic3Error::Kind::voiceStyleShapeMismatch);
        }
    }
    auto noType = write(dir, "N.json", {{"style_ttl", component({1, 50, 256}, 0.f, false)}, {"style_dp", component({1, 8, 16}, 0.f)}});
    try {
        Supertonic3VoiceStyle::load(noType);
        ADD_FAILURE();
    } catch (const Supertonic3Error& e) {
        EXPECT_EQ(e.kind(), Supertonic3Error::Kind::voiceStyleLoadFailed);
        EXPECT_NE(std::string(e.what()).find("decode: "), std::string::npos) << e.what();
    }
    auto missing = dir.path() / "voice_styles" / "F9.json";
    try {
        Supertonic3VoiceStyle::load(missing);
        ADD_FAILURE();
    } catch (const Supertonic3Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Supertonic3 voice style load failed at " + missing.string(), 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace kestrune::tts
