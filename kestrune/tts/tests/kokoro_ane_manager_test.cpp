#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_manager.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/system_version.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

// Tiny stage models give every id 2 frames of 600 samples: 1200 × (scalars + 2) samples.
std::size_t samplesFor(std::string_view phonemes) { return 1200 * (phoneme_text::scalars(phonemes).size() + 2); }

// The vocabulary the build writes for the five front ends.
const fs::path generatedVocabulary = fs::path(KESTRUNE_DATA_DIR) / "kokoro/vocab.json";

class KokoroAneManagerTest : public kestrune::testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        test_support::addRepositories(hub, KESTRUNE_DATA_DIR);
    }
    fs::path models() const { return temp.path() / "models"; }
    // The variant's model folder with the tiny stages and its default voice.
    void writeRepository(const fs::path& relative, const std::string& voiceFile) {
        const fs::path repository = models() / relative;
        testing::writeKokoroRepository(repository, {}, platform::readFile(generatedVocabulary));
        if (relative.filename() == "ANE-zh") {
            // The classifier bundle comes with the models; its side files are not served, so it stays off.
            fs::create_directories(repository / "g2pw");
            fs::copy(repository / "KokoroTail_v2.mlmodelc", repository / "g2pw/g2pw.mlmodelc", fs::copy_options::recursive);
        }
        if (voiceFile == "af_heart.bin") return;
        fs::create_directories((repository / voiceFile).parent_path());
        fs::copy_file(repository / "af_heart.bin", repository / voiceFile, fs::copy_options::overwrite_existing);
    }
    std::string failure(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
    long logCount(const std::string& message) {
        const auto messages = captured.log().messages();
        return std::count(messages.begin(), messages.end(), message);
    }
    const tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
};

TEST_F(KokoroAneManagerTest, EnglishTextThroughTheGeneratedLexicon) {
    writeRepository("kokoro-82m-coreml/ANE", "af_heart.bin");
    KokoroAneManager manager(KokoroAneVariant::english, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    const auto result = manager.synthesizeDetailed("Hello, world!");
    EXPECT_EQ(result.phonemes, "həlˈO, wˈɜɹld!");
    EXPECT_EQ(result.inputIds.size(), 16u);
    EXPECT_EQ(result.samples.size(), 19200u);
}

TEST_F(KokoroAneManagerTest, AnUnreadableEnglishLexiconIsReportedAtEveryCall) {
    writeRepository("kokoro-82m-coreml/ANE", "af_heart.bin");
    const fs::path lexicon = temp.path() / ".cache/kestrune/Models/kokoro/us_lexicon_cache.json";
    fs::create_directories(lexicon.parent_path());
    std::ofstream(lexicon) << "[";
    KokoroAneManager manager(KokoroAneVariant::english, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    manager.setEnglishCustomLexicon({{"hello", "həlˈO"}});
    EXPECT_EQ(manager.synthesizeDetailed("hello!").phonemes, "həlˈO!");
    EXPECT_EQ(manager.synthesizeDetailed("Hello").phonemes, "həlˈO");
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.starts_with("English lexicon unavailable (") &&
                         message.ends_with("); using BART G2P only");
              }),
              2);
}

TEST_F(KokoroAneManagerTest, SpanishTextBecomesSpeechAndAWavFile) {
    writeRepository("kokoro-82m-coreml/ANE", "ef_dora.bin");
    KokoroAneManager manager(KokoroAneVariant::spanish, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_EQ(failure([&] { manager.initialize({"nobody"}); }).rfind("KokoroAne voice 'nobody' is not available", 0), 0u);
    EXPECT_TRUE(manager.isAvailable());

    const auto result = manager.synthesizeDetailed("Hola");
    EXPECT_EQ(result.phonemes, "ˈola");
    EXPECT_EQ(result.normalizedText, "Hola");
    EXPECT_EQ(result.samples.size(), samplesFor("ˈola"));
    EXPECT_EQ(failure([&] { manager.synthesizeDetailed("¡ !"); }),
              "KokoroAne input processing failed: G2P produced no phonemes for '¡ !'.");

    const auto wav = manager.synthesize("Hola");
    ASSERT_EQ(wav.size(), 44 + 2 * samplesFor("ˈola"));
    EXPECT_TRUE(std::equal(wav.begin(), wav.begin() + 4, "RIFF"));
    EXPECT_EQ(wav[22], 1);                                   // one channel
    EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 24000);
    EXPECT_EQ(wav[34], 16);                                  // bits per sample

    manager.cleanup();
    EXPECT_FALSE(manager.isAvailable());
}

TEST_F(KokoroAneManagerTest, WarnsOfTheBnnsFaultOnlyOnTheVersionsThatHaveIt) {
    writeRepository("kokoro-82m-coreml/ANE", "ef_dora.bin");
    KokoroAneManager manager(KokoroAneVariant::spanish, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    const auto warnings = [&] {
        const auto messages = captured.log().messages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const std::string& message) { return message.starts_with("This OS build has a known"); });
    };
    const int major = platform::SystemVersion::setMajor(26);
    const int minor = platform::SystemVersion::minor();
    const std::pair<int, long> cases[] = {{3, 0}, {4, 1}, {5, 2}, {6, 2}};
    for (const auto& [version, count] : cases) {
        platform::SystemVersion::setMinor(version);
        manager.initialize();
        EXPECT_EQ(warnings(), count) << "26." << version;
    }
    platform::SystemVersion::setMajor(major);
    platform::SystemVersion::setMinor(minor);
    manager.initialize();  // the newest version, which Linux stands for, never warns
    EXPECT_EQ(warnings(), 2);
}

TEST_F(KokoroAneManagerTest, JapanesePhonemeTextIsChunkedOnlyFromText) {
    writeRepository("kokoro-82m-coreml/ANE-ja", "voices/jf_alpha.bin");
    KokoroAneManager manager(KokoroAneVariant::japanese, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());

    const auto kanji = manager.synthesizeDetailed("学校");
    EXPECT_EQ(kanji.phonemes, "ɡaʔkoː");
    EXPECT_EQ(kanji.samples.size(), samplesFor("ɡaʔkoː"));

    const auto ipa = manager.synthesizeDetailed("ɡaʔ koː");
    EXPECT_FALSE(ipa.normalizedText.has_value());
    EXPECT_EQ(ipa.phonemes, "ɡaʔ koː");

    std::string fits;
    while (phoneme_text::scalars(fits).size() < 510) fits += "ab ";
    fits.resize(510);
    EXPECT_EQ(manager.synthesizeDetailed(fits).encoderTokens, 512);
    const std::string tooLong = fits + "a";
    const auto chunked = manager.synthesizeDetailed(tooLong);
    EXPECT_EQ(chunked.phonemes, tooLong);
    EXPECT_GT(chunked.encoderTokens, 512);
    EXPECT_EQ(chunked.samples.size(), std::size_t(chunked.acousticFrames) * 600);
    EXPECT_EQ(failure([&] { manager.synthesizeFromPhonemes(tooLong); }),
              "KokoroAne phoneme sequence has 511 characters (max 510).");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(manager.synthesizeDetailed(tooLong, std::nullopt, 1.0f, stop.get_token()), std::system_error);
}

TEST_F(KokoroAneManagerTest, FrenchTextGoesThroughTheGeneratedLexicon) {
    writeRepository("kokoro-82m-coreml/ANE", "ff_siwis.bin");
    KokoroAneManager manager(KokoroAneVariant::french, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    const auto result = manager.synthesizeDetailed("Bonjour !");
    EXPECT_EQ(result.phonemes, "bɔ̃ʒˈuʁ !");
    EXPECT_EQ(result.samples.size(), samplesFor(result.phonemes));
    EXPECT_EQ(failure([&] { manager.synthesizeDetailed("« »"); }),
              "KokoroAne input processing failed: G2P produced no phonemes for '« »'.");
}

TEST_F(KokoroAneManagerTest, MandarinTextBecomesBopomofoThroughTheGeneratedDictionaries) {
    writeRepository("kokoro-82m-coreml/ANE-zh", "voices/zf_001.bin");
    KokoroAneManager manager(KokoroAneVariant::mandarin, std::nullopt, models(), KokoroAneComputeUnits::cpuOnly());
    const auto result = manager.synthesizeDetailed("你好");
    EXPECT_EQ(result.normalizedText, "你好");
    EXPECT_EQ(result.phonemes, "ㄋㄧ2ㄏㄠ3");
    EXPECT_EQ(result.samples.size(), 9600u);
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.starts_with("Loaded Mandarin G2P (phrases=") &&
                         message.ends_with(", jieba=true, g2pw=off)");
              }),
              1);

    // Text without Chinese characters is taken as phonemes, unchanged; a digit is read as a
    // Chinese numeral first, so it goes through the dictionaries.
    const auto bopomofo = manager.synthesizeDetailed("ㄋㄧ");
    EXPECT_FALSE(bopomofo.normalizedText.has_value());
    EXPECT_EQ(bopomofo.phonemes, "ㄋㄧ");
    EXPECT_EQ(manager.synthesizeDetailed("ㄋㄧ2").phonemes, "ㄋㄧㄦ4");

    // A custom reading reaches the pipeline already built, and survives cleanup().
    manager.setMandarinCustomLexicon(MandarinCustomLexicon(std::map<std::string, std::vector<std::string>>{
        {"你好", {"hao3"}}}));
    EXPECT_EQ(manager.synthesizeDetailed("你好").phonemes, "ㄏㄠ3");
    manager.cleanup();
    EXPECT_EQ(manager.synthesizeDetailed("你好").phonemes, "ㄏㄠ3");
}

TEST_F(KokoroAneManagerTest, MandarinPipelineNeedsALoadedMandarinStore) {
    writeRepository("kokoro-82m-coreml/ANE-zh", "voices/zf_001.bin");
    const fs::path emit = models() / "kokoro-82m-coreml/ANE-zh/g2p/jieba_hmm_emit.bin";
    fs::create_directories(emit.parent_path());
    std::ofstream(emit) << "short";
    const fs::path g2pw = models() / "kokoro-82m-coreml/ANE-zh/g2pw";
    std::ofstream(g2pw / "vocab.txt") << "[PAD]\n[UNK]\n[CLS]\n[SEP]\n";
    std::ofstream(g2pw / "POLYPHONIC_CHARS.txt") << "行\n";  // a character without a reading
    KokoroAneModelStore english(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::english);
    EXPECT_EQ(failure([&] { english.mandarinG2PPipeline(); }),
              "KokoroAne input processing failed: Mandarin G2P requested on a non-mandarin store");
    KokoroAneModelStore store(models(), KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::mandarin);
    EXPECT_EQ(failure([&] { store.mandarinG2PPipeline(); }),
              "KokoroAne model 'Mandarin G2P (repo not initialized)' not loaded. Call initialize() first.");
    EXPECT_TRUE(hub.requests().empty());

    store.loadIfNeeded();
    const auto pipeline = store.mandarinG2PPipeline();
    EXPECT_EQ(store.mandarinG2PPipeline(), pipeline);  // built once
    EXPECT_EQ(pipeline->phonemize("你好"), "ㄋㄧ2ㄏㄠ3");
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.starts_with("Jieba HMM tables failed to parse (") &&
                         message.ends_with("); HMM segmentation disabled.");
              }),
              1);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.ends_with(", jieba=false, g2pw=off)");
              }),
              1);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
                  return message.starts_with("g2pW load failed (") &&
                         message.ends_with(") \u2014 Mandarin G2P will run dict-only");
              }),
              1);
}

TEST_F(KokoroAneManagerTest, GeneratedLexiconsStayInsideTheGeneratedVocabulary) {
    const KokoroAneVocab vocab = KokoroAneVocab::load(generatedVocabulary);
    EXPECT_EQ(vocab.map().at(" "), 1);  // ids from 1 in code-point order
    for (const char* file : {"fr_lexicon_cache.json", "es_lexicon_cache.json", "us_lexicon_cache.json"}) {
        const auto document = nlohmann::json::parse(
            platform::readFile(fs::path(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml" / file));
        for (const char* member : {"lower", "caseSensitive"})
            for (const auto& [word, tokens] : document[member].items())
                for (const auto& token : tokens)
                    for (const char32_t scalar : phoneme_text::scalars(token.get<std::string>()))
                        ASSERT_TRUE(vocab.map().contains(phoneme_text::utf8(std::u32string(1, scalar))))
                            << file << " " << word << " " << token;
    }
}

}  // namespace
}  // namespace kestrune::tts
