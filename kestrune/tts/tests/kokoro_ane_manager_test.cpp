#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_manager.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_bopomofo_map.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/tests/error_text.hpp"
#include "kestrune/tts/tests/tiny_g2p_models.hpp"
#include "kestrune/tts/tests/tiny_kokoro_models.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/system_version.hpp"
#include "test_support/hub/hub_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/paths/beside_program.hpp"
#include "verbalith/fst/embedded_grammar.hpp"

namespace kestrune::tts {
namespace {

namespace fs = std::filesystem;

using testing::kokoroRepo;
using testing::failure;

// Tiny stage models give every id 2 frames of 600 samples: 1200 × (scalars + 2) samples.
std::size_t samplesFor(std::string_view phonemes) { return 1200 * (phoneme_text::scalars(phonemes).size() + 2); }

// The vocabulary the build writes for the five front ends.
const fs::path generatedVocabulary = test_support::besideProgram(KESTRUNE_DATA_DIR) / "kokoro/vocab.json";

constexpr int byteToken(unsigned char byte) { return byte + 3; }

class KokoroAneManagerTest : public kestrune::testing::HubFixture {
protected:
    // Everything the manager fetches lands in the default cache below the test's home.
    fs::path cache() const { return temp.path() / ".cache/kestrune/Models"; }
    std::unique_ptr<KokoroAneManager> makeManager(KokoroAneVariant variant) {
        return std::make_unique<KokoroAneManager>(variant, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
    }
    // A hub folder's model set ("ANE", "ANE-ja", "ANE-zh"): the tiny stages, the generated
    // vocabulary and a voice pack under the variant's file name.
    void serveModels(const std::string& folder, const std::string& voiceFile) {
        const fs::path served = temp.path() / "served" / folder;
        testing::writeKokoroRepository(served, {}, platform::readFile(generatedVocabulary));
        if (folder == "ANE-zh") {
            // The classifier bundle comes with the models; its side files are not served, so it stays off.
            fs::create_directories(served / "g2pw");
            fs::copy(served / "KokoroTail_v2.mlmodelc", served / "g2pw/g2pw.mlmodelc", fs::copy_options::recursive);
        }
        if (voiceFile != "af_heart.bin") {
            fs::create_directories((served / voiceFile).parent_path());
            fs::copy_file(served / "af_heart.bin", served / voiceFile);
        }
        test_support::addFolder(hub, kokoroRepo, served, folder + "/");
    }
    // A lexicon file or an asset folder ("ANE-ja/assets") of the front-end data the build generates.
    void serveGenerated(const std::string& path) {
        const fs::path local = test_support::besideProgram(KESTRUNE_DATA_DIR) / kokoroRepo / path;
        if (fs::is_directory(local)) {
            test_support::addFolder(hub, kokoroRepo, local, path + "/");
        } else {
            hub.addFile(kokoroRepo, path, platform::readFile(local));
        }
    }
    void serveEnglishG2P() {
        testing::writeEnglishLetterG2P(temp.path() / "served" / "g2p");
        test_support::addFolder(hub, kokoroRepo, temp.path() / "served" / "g2p");
    }
    // A multilingual model that answers "zik" to every word.
    void serveMultilingualG2P() {
        const fs::path served = temp.path() / "served" / "multilingual";
        testing::writeMultilingualG2PModels(
            served,
            testing::successorTable(300, 1, {{0, byteToken('z')}, {byteToken('z'), byteToken('i')},
                                             {byteToken('i'), byteToken('k')}}),
            300);
        test_support::addFolder(hub, kokoroRepo, served);
    }
    long logCount(const std::function<bool(const std::string&)>& match) {
        const auto messages = captured.log().messages();
        return std::count_if(messages.begin(), messages.end(), match);
    }
    static bool managerLexiconWarning(const std::string& message) {
        return message.starts_with("English lexicon unavailable (") && message.ends_with("); using BART G2P only");
    }
    const tarvenic::hub::testing_support::ScopedEnvironment home{"HOME", temp.path().string()};
};

TEST_F(KokoroAneManagerTest, EnglishTextThroughTheLexiconAndTheGraphemeModelFromTheHub) {
    serveModels("ANE", "af_heart.bin");
    serveGenerated("us_lexicon_cache.json");
    serveEnglishG2P();
    auto manager = makeManager(KokoroAneVariant::english);
    manager->initialize();
    EXPECT_TRUE(manager->isAvailable());
    for (const char* name : {"G2PEncoder.mlmodelc", "G2PDecoder.mlmodelc", "g2p_vocab.json", "us_lexicon_cache.json"})
        EXPECT_TRUE(fs::exists(cache() / "kokoro" / name)) << name;

    const auto result = manager->synthesizeDetailed("Hello, world!");
    EXPECT_EQ(result.normalizedText, "Hello, world!");
    EXPECT_EQ(result.phonemes, "həlˈO, wˈɜɹld!");
    EXPECT_EQ(result.inputIds.size(), 16u);
    EXPECT_EQ(result.samples.size(), 19200u);
    // A word the lexicon lacks goes to the grapheme model.
    EXPECT_EQ(manager->synthesizeDetailed("Hello, lorp!").phonemes, "həlˈO, lOɹp!");
    EXPECT_EQ(manager->englishPhonemes("lorp"), "lOɹp");
    manager->setEnglishCustomLexicon({{"lorp", "lˈɔɹp"}});
    EXPECT_EQ(manager->synthesizeDetailed("lorp").phonemes, "lˈɔɹp");
    EXPECT_EQ(logCount([](const std::string& message) { return message.starts_with("English lexicon"); }), 0);

    hub.clearRequests();
    manager->initialize();
    EXPECT_TRUE(hub.requests().empty());
}

// A British voice reads a numeric date day first and writes metres; the others month first.
TEST_F(KokoroAneManagerTest, TheVoicesEnglishReadsNumericDatesAndUnits) {
    serveModels("ANE", "bf_emma.bin");
    serveGenerated("us_lexicon_cache.json");
    serveEnglishG2P();
    auto manager = makeManager(KokoroAneVariant::english);
    manager->initialize();
    const std::string text = "On 11/05/2026 the 5 m² room.";
    EXPECT_EQ(manager->synthesizeDetailed(text, std::string("bf_emma")).normalizedText,
              "On the eleventh of May twenty twenty six the five square metres room.");
    EXPECT_EQ(manager->synthesizeDetailed(text).normalizedText,
              "On November fifth twenty twenty six the five square meters room.");
}

TEST_F(KokoroAneManagerTest, WithoutAnEnglishLexiconOnlyTheDownloadWarnsAndTheGraphemeModelSpeaks) {
    serveModels("ANE", "af_heart.bin");
    auto manager = makeManager(KokoroAneVariant::english);
    // Without the grapheme model the preparation fails, and the next initialization tries again.
    EXPECT_EQ(failure([&] { manager->initialize(); }), "Model file not found: G2PDecoder.mlmodelc");
    EXPECT_TRUE(manager->isAvailable());
    serveEnglishG2P();
    manager->initialize();
    const auto result = manager->synthesizeDetailed("Hello, world!");
    EXPECT_EQ(result.phonemes, "hɛllO, wOɹld!");
    EXPECT_EQ(result.samples.size(), samplesFor("hɛllO, wOɹld!"));
    // The initialization and the call each ask for the lexicon; the manager itself says nothing.
    EXPECT_EQ(logCount([](const std::string& message) {
                  return message == "English lexicon cache unavailable (Unexpected response (status 404) while "
                                    "downloading us_lexicon_cache.json) \u2014 falling back to BART G2P only";
              }),
              2);
    EXPECT_EQ(logCount(managerLexiconWarning), 0);
}

TEST_F(KokoroAneManagerTest, AnUnreadableEnglishLexiconIsReportedAtEveryCall) {
    serveModels("ANE", "af_heart.bin");
    serveEnglishG2P();
    hub.addFile(kokoroRepo, "us_lexicon_cache.json", "[");
    auto manager = makeManager(KokoroAneVariant::english);
    manager->initialize();
    manager->setEnglishCustomLexicon({{"hello", "həlˈO"}});
    EXPECT_EQ(manager->synthesizeDetailed("hello!").phonemes, "həlˈO!");
    EXPECT_EQ(manager->synthesizeDetailed("Hello world").phonemes, "həlˈO wOɹld");
    EXPECT_EQ(logCount(managerLexiconWarning), 2);

    // Once the file reads, the lexicon is used and the warnings stop.
    fs::copy_file(test_support::besideProgram(KESTRUNE_DATA_DIR) / kokoroRepo / "us_lexicon_cache.json", cache() / "kokoro/us_lexicon_cache.json",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(manager->synthesizeDetailed("world").phonemes, "wˈɜɹld");
    EXPECT_EQ(manager->synthesizeDetailed("world").phonemes, "wˈɜɹld");
    EXPECT_EQ(logCount(managerLexiconWarning), 2);
}

TEST_F(KokoroAneManagerTest, SpanishTextBecomesSpeechAndAWavFile) {
    serveModels("ANE", "ef_dora.bin");
    serveGenerated("es_lexicon_cache.json");
    serveGenerated("us_lexicon_cache.json");
    serveEnglishG2P();
    KokoroAneManager manager(KokoroAneVariant::spanish, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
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

    // A default voice is checked only when a synthesis uses it.
    manager.setDefaultVoice("nobody");
    EXPECT_EQ(failure([&] { manager.synthesizeDetailed("Hola"); }).rfind("KokoroAne voice 'nobody' is not available", 0),
              0u);
    EXPECT_EQ(manager.synthesizeDetailed("Hola", "ef_dora").samples.size(), samplesFor("ˈola"));
    // English phonemes are there for a manager of any language.
    EXPECT_EQ(manager.englishPhonemes("Hello, world!"), "həlˈO, wˈɜɹld!");

    manager.cleanup();
    EXPECT_FALSE(manager.isAvailable());
}

// A suite of its own, so that it runs in a process where no text has loaded the grammars yet.
class KokoroAneManagerInitialization : public KokoroAneManagerTest {};

// The normalizer's grammars load with the models, not inside the first text, where no stop reaches.
TEST_F(KokoroAneManagerInitialization, LoadsTheNormalizersGrammarsBeforeAnyText) {
    serveModels("ANE", "ef_dora.bin");
    serveGenerated("es_lexicon_cache.json");
    KokoroAneManager manager(KokoroAneVariant::spanish, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
    manager.initialize();
    for (const verbalith::fst::EmbeddedGrammar* grammar : {&verbalith::fst::es::CLASSIFY, &verbalith::fst::es::VERBALIZE})
        EXPECT_EQ(grammar->loadCount(), 1u) << grammar->memberName();
}

TEST_F(KokoroAneManagerTest, WarnsOfTheBnnsFaultOnlyOnTheVersionsThatHaveIt) {
    serveModels("ANE", "ef_dora.bin");
    serveGenerated("es_lexicon_cache.json");
    KokoroAneManager manager(KokoroAneVariant::spanish, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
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
    serveModels("ANE-ja", "voices/jf_alpha.bin");
    serveGenerated("ANE-ja/assets");
    KokoroAneManager manager(KokoroAneVariant::japanese, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());

    const auto kanji = manager.synthesizeDetailed("学校");
    EXPECT_EQ(kanji.phonemes, "ɡaʔkoː");
    EXPECT_EQ(kanji.samples.size(), samplesFor("ɡaʔkoː"));

    const auto ipa = manager.synthesizeDetailed("ɡaʔ koː");
    EXPECT_FALSE(ipa.normalizedText.has_value());
    EXPECT_EQ(ipa.phonemes, "ɡaʔ koː");
    // One digit makes it text for the front end.
    EXPECT_TRUE(manager.synthesizeDetailed("ɡaʔ koː 1").normalizedText.has_value());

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
    // A stop ends a chunked synthesis between chunks, and a one-chunk synthesis inside the stages,
    // with the pipeline's own cancellation error either way.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(manager.synthesizeDetailed(tooLong, std::nullopt, 1.0f, stop.get_token()), CancellationError);
    EXPECT_THROW(manager.synthesizeDetailed("学校", std::nullopt, 1.0f, stop.get_token()), CancellationError);
    EXPECT_THROW(manager.synthesize("学校", std::nullopt, 1.0f, stop.get_token()), CancellationError);
    // On long text the stop ends the front end itself, which once ran for hours before it.
    std::string prose;
    while (prose.size() < 60'000) prose += "週末に友達と駅前のカフェで3杯のコーヒーを飲みました。";
    EXPECT_THROW(manager.synthesizeDetailed(prose, std::nullopt, 1.0f, stop.get_token()), CancellationError);
}

TEST_F(KokoroAneManagerTest, FrenchTextThroughTheLexiconAndTheMultilingualModelFromTheHub) {
    serveModels("ANE", "ff_siwis.bin");
    serveGenerated("fr_lexicon_cache.json");
    serveMultilingualG2P();
    KokoroAneManager manager(KokoroAneVariant::french, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
    manager.initialize();
    EXPECT_TRUE(manager.isAvailable());
    for (const char* name : {"MultilingualG2PEncoder.mlmodelc", "MultilingualG2PDecoder.mlmodelc"})
        EXPECT_TRUE(fs::exists(cache() / "kokoro" / name / "model.mil")) << name;
    EXPECT_TRUE(fs::exists(cache() / "kokoro-82m-coreml/ANE/ff_siwis.bin"));

    const auto result = manager.synthesizeDetailed("Bonjour !");
    EXPECT_EQ(result.normalizedText, "Bonjour !");
    EXPECT_EQ(result.phonemes, "bɔ̃ʒˈuʁ !");
    EXPECT_EQ(result.samples.size(), samplesFor(result.phonemes));
    // A word the lexicon lacks goes to the multilingual model.
    const auto unknown = manager.synthesizeDetailed("Bonjour quorvane");
    EXPECT_EQ(unknown.phonemes, "bɔ̃ʒˈuʁ zˈik");
    EXPECT_EQ(unknown.samples.size(), samplesFor(unknown.phonemes));
    EXPECT_EQ(failure([&] { manager.synthesizeDetailed("« »"); }),
              "KokoroAne input processing failed: G2P produced no phonemes for '« »'.");
}

TEST_F(KokoroAneManagerTest, MandarinTextBecomesBopomofoThroughTheGeneratedDictionaries) {
    serveModels("ANE-zh", "voices/zf_001.bin");
    serveGenerated("ANE-zh/assets");
    KokoroAneManager manager(KokoroAneVariant::mandarin, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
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

    // A stop is seen between sentences of the normalizer, which once read 3 MB whole, for minutes,
    // before the stop was looked at.
    std::string prose;
    while (prose.size() < 3'000'000) prose += "我们下午3点在公园见面，然后一起去吃饭。";
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(manager.synthesizeDetailed(prose, std::nullopt, 1.0f, stop.get_token()), CancellationError);
}

TEST_F(KokoroAneManagerTest, MandarinPipelineNeedsALoadedMandarinStore) {
    serveModels("ANE-zh", "voices/zf_001.bin");
    serveGenerated("ANE-zh/assets");
    hub.addFile(kokoroRepo, "ANE-zh/assets/jieba_hmm_emit.bin", "short");
    hub.addFile(kokoroRepo, "ANE-zh/g2pw/vocab.txt", "[PAD]\n[UNK]\n[CLS]\n[SEP]\n");
    hub.addFile(kokoroRepo, "ANE-zh/g2pw/POLYPHONIC_CHARS.txt", "行\n");  // a character without a reading
    KokoroAneModelStore english(std::nullopt, KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::english);
    EXPECT_EQ(failure([&] { english.mandarinG2PPipeline(); }),
              "KokoroAne input processing failed: Mandarin G2P requested on a non-mandarin store");
    KokoroAneModelStore store(std::nullopt, KokoroAneComputeUnits::cpuOnly(), KokoroAneVariant::mandarin);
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
            platform::readFile(test_support::besideProgram(KESTRUNE_DATA_DIR) / "Ambrevo/kokoro-82m-coreml" / file));
        for (const char* member : {"lower", "caseSensitive"})
            for (const auto& [word, tokens] : document[member].items())
                for (const auto& token : tokens)
                    for (const char32_t scalar : phoneme_text::scalars(token.get<std::string>()))
                        ASSERT_TRUE(vocab.map().contains(phoneme_text::utf8(std::u32string(1, scalar))))
                            << file << " " << word << " " << token;
    }
}

// What the Japanese and Mandarin front ends write from their tables: every reading of a kana,
// alone, before a small kana, after っ or ん, and every bopomofo initial, final and tone.
TEST_F(KokoroAneManagerTest, FrontEndTablesStayInsideTheGeneratedVocabulary) {
    const KokoroAneVocab vocab = KokoroAneVocab::load(generatedVocabulary);
    const auto expectKnown = [&](const std::string& phonemes, const std::string& source) {
        for (const char32_t scalar : phoneme_text::scalars(phonemes))
            EXPECT_TRUE(vocab.map().contains(phoneme_text::utf8(std::u32string(1, scalar))))
                << source << " -> " << phonemes;
    };
    std::vector<std::string> kana;
    for (char32_t c = 0x3041; c <= 0x3094; ++c) kana.push_back(phoneme_text::utf8(std::u32string(1, c)));
    kana.push_back("ー");
    for (const auto& first : kana) {
        for (const std::string second : {"", "ゃ", "ゅ", "ょ", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ー", "っ", "ん"}) {
            for (const std::string before : {"", "っ", "ん"}) {
                const std::string reading = before + first + second;
                expectKnown(JapaneseRomanizer::romajiWord({reading, reading, JapaneseRomanizer::hiraganaType}), reading);
            }
        }
    }
    for (const auto* table : {&MandarinBopomofoMap::initial(), &MandarinBopomofoMap::final()})
        for (const auto& [pinyin, symbol] : *table) expectKnown(symbol, pinyin);
    for (const auto& mark : MandarinBopomofoMap::allowedPunctuation()) expectKnown(mark, "punctuation");
    for (int tone = 1; tone <= 5; ++tone) expectKnown(*MandarinBopomofoMap::encode("er", tone, true), "er");
}

}  // namespace
}  // namespace kestrune::tts

namespace kestrune::tts {
namespace {

// Every variant refuses text whose front end leaves nothing to say and a speed the model cannot
// divide by, each by name, before a stage runs; text after a NUL is spoken like the rest.
TEST_F(KokoroAneManagerTest, EveryVariantRefusesSilentTextAndBadSpeedsAndKeepsTextAfterANul) {
    serveModels("ANE", "af_heart.bin");
    serveModels("ANE", "ef_dora.bin");
    serveModels("ANE", "ff_siwis.bin");
    serveModels("ANE-ja", "voices/jf_alpha.bin");
    serveModels("ANE-zh", "voices/zf_001.bin");
    for (const char* generated : {"ANE-ja/assets", "ANE-zh/assets", "us_lexicon_cache.json", "es_lexicon_cache.json",
                                  "fr_lexicon_cache.json"})
        serveGenerated(generated);
    serveEnglishG2P();
    serveMultilingualG2P();
    const struct {
        KokoroAneVariant variant;
        const char* word;
        std::string withNul;      // a word, a NUL and a number
        const char* spokenAfter;  // what the phonemes hold of the number
    } variants[] = {
        {KokoroAneVariant::english, "Hello", std::string("Hello\0 7", 8), "sˈɛvən"},
        {KokoroAneVariant::spanish, "Hola", std::string("Tengo\0" "3", 7), "tɾˈes"},
        {KokoroAneVariant::french, "Bonjour", std::string("Bonjour\0" "3", 9), "tʁwˈa"},
        {KokoroAneVariant::japanese, "学校", std::string("学校\0" "3", 8), "saɴ"},
        {KokoroAneVariant::mandarin, "你好", std::string("你好\0" "3", 8), "ㄙㄢ"},
    };
    const std::string failed = "KokoroAne input processing failed: ";
    const std::string rate = " is not a positive finite number of at most 10.0";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& v : variants) {
        const std::string variant(v.variant.rawValue());
        KokoroAneManager manager(v.variant, std::nullopt, std::nullopt, KokoroAneComputeUnits::cpuOnly());
        manager.initialize();
        for (const std::string text : {"", "...", "?! \u2014 \u00BF\u00A1", "\U0001F600\U0001F389 \u2764\uFE0F", "*", "\u3002\u3001"}) {
            const std::string error = failure([&] { manager.synthesizeDetailed(text); });
            EXPECT_TRUE(error.starts_with(failed)) << variant << " '" << text << "': " << error;
        }
        for (const auto& [speed, shown] : std::vector<std::pair<float, std::string>>{
                 {0.0f, "0.0"}, {nan, "nan"}, {-1.0f, "-1.0"}, {inf, "inf"}, {1e30f, "1e+30"}, {10.5f, "10.5"}}) {
            EXPECT_EQ(failure([&] { manager.synthesizeDetailed(v.word, std::nullopt, speed); }), failed + "speed " + shown + rate)
                << variant;
            EXPECT_EQ(failure([&] { manager.synthesizeFromPhonemes("ˈola", std::nullopt, speed); }),
                      failed + "speed " + shown + rate)
                << variant;
        }
        EXPECT_EQ(manager.synthesizeDetailed(v.word, std::nullopt, 10.0f).acousticFrames,
                  int(manager.synthesizeDetailed(v.word).inputIds.size()))
            << variant << ": at the fastest speed every token gets one frame";
        const auto afterNul = manager.synthesizeDetailed(v.withNul);
        EXPECT_NE(afterNul.phonemes.find(v.spokenAfter), std::string::npos) << variant << ": " << afterNul.phonemes;
        EXPECT_EQ(failure([&] { manager.synthesizeFromPhonemes("... !"); }),
                  failed + "the text holds no letter or number to speak")
            << variant;
    }
}

}  // namespace
}  // namespace kestrune::tts
