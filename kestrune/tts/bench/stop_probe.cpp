// How long each front end's text path goes on after a stop request, on a long text without a
// sentence mark: the path runs on a thread as its manager runs it, the stop is requested after a
// delay, and the time from the request to the end of the call is printed with how it ended, as
// seconds of the thread's own work (on a loaded machine the clock on the wall runs on without it)
// and of the wall. With --lines, each line of a file goes through the path instead, with a stop
// never asked for: what the path costs on real text (under callgrind).
// --text picks a text that is hard on a front end instead of the words (one character repeated,
// combining marks on one letter, emoji joined into one cluster, one word without a blank, words
// of many scripts, digits; --unit sets what is repeated); --delay-ms -1 asks for no stop and
// prints how long the whole path took, to see how it grows with --bytes.
// A path that takes no stop runs to its end. Chatterbox, Chatterbox Nano, NeuTts and PocketTTS
// tokenize with the tiny tokenizers of their tests (the real format, a few pieces each), written
// to a temporary folder. A tool, not a test: its times are findings (docs/benchmarks.md says how
// to run it).
//
//   kestrune_tts_stop_probe --front-end kokoro|styletts2|luxtts|supertonic3|pocket_tts|chatterbox|chatterbox_nano|neu_tts
//                           [--lang L] [--bytes N] [--delay-ms M] [--lines FILE [--limit N]]
//                           [--text words|char|combining|emoji|word|mixed|digits] [--unit S]
#include <pthread.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/nano/chatterbox_nano_tokenizer.hpp"
#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"
#include "kestrune/tts/chatterbox/tokenizer/chatterbox_tokenizer.hpp"
#include "kestrune/tts/g2p/g2p_model.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english_lexicon_reading.hpp"
#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_dict.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm_tables.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"
#include "kestrune/tts/lux_tts/g2p/lux_tts_g2p.hpp"
#include "kestrune/tts/neu_tts/neu_tts_prompt.hpp"
#include "kestrune/tts/neu_tts/tests/neu_tts_fixtures.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts/pocket_tts_constants.hpp"
#include "kestrune/tts/pocket_tts/tests/sentence_piece_model_writer.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/lexicon_asset_cache.hpp"
#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "kestrune/tts/supertonic3/supertonic3_manager.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/paths/beside_program.hpp"

namespace fs = std::filesystem;
using namespace kestrune::tts;

namespace {

using Path = std::function<void(const std::string&, const std::stop_token&)>;

const fs::path dataFolder = test_support::besideProgram(KESTRUNE_DATA_DIR);
const fs::path kokoroFolder = dataFolder / "Ambrevo/kokoro-82m-coreml";

// Words of the language, repeated without a sentence mark to `bytes`.
std::string longText(const std::string& lang, std::size_t bytes) {
    std::string words = "the meeting ran on and on while everyone waited for the next speaker ";
    if (lang == "es") words = "la reunión siguió y siguió mientras todos esperaban al siguiente orador ";
    else if (lang == "fr") words = "la réunion continuait encore pendant que chacun attendait le prochain orateur ";
    else if (lang == "ja") words = "図書館で借りた本を読みながら静かな午後を過ごしていると子供たちの笑い声が聞こえてきて";
    else if (lang == "zh") words = "我们一起去公园散步看到很多人在跑步和打太极拳大家都觉得很有意思";
    else if (lang == "ko") words = "오늘은 날씨가 정말 좋아서 우리는 공원에 가서 오랫동안 산책을 하고 ";
    std::string text;
    while (text.size() < bytes) text += words;
    return text;
}

// `unit` repeated to `bytes`, or the text of the kind with the unit it repeats.
std::string probeText(const std::string& kind, const std::string& unit, const std::string& lang, std::size_t bytes) {
    std::string repeated = unit;
    std::string head, tail;
    if (repeated.empty()) {
        if (kind == "words") return longText(lang, bytes);
        if (kind == "char") repeated = "a";
        else if (kind == "combining") head = "a", repeated = "\u0301";
        else if (kind == "emoji") repeated = "\U0001F469\u200D", tail = "\U0001F469";
        else if (kind == "word") repeated = "abcdefghijklmnopqrstuvwxyz";
        else if (kind == "mixed") repeated = "Quorvane \u043A\u0432\u043E\u0440\u0443\u043C \u03BA\u03CC\u03C3\u03BC\u03BF\u03C2 "
                                             "\u4F1A\u8B70 \u304B\u3044\u304E \u092C\u0948\u0920\u0915 "
                                             "\u0627\u062C\u062A\u0645\u0627\u0639 \uD68C\uC758 ";
        else if (kind == "digits") repeated = "0123456789";
        else return {};
    }
    std::string text = head;
    while (text.size() + tail.size() < bytes) text += repeated;
    return text + tail;
}

std::pair<LexiconAssetCache::Lexicon, LexiconAssetCache::Lexicon> englishLexicons() {
    LexiconAssetCache::Lexicon lower, caseSensitive;
    std::ifstream in(kokoroFolder / "us_lexicon_cache.json");
    const nlohmann::json document = nlohmann::json::parse(in);
    for (const auto& [word, tokens] : document["lower"].items()) lower[word] = tokens.get<std::vector<std::string>>();
    for (const auto& [word, tokens] : document["caseSensitive"].items())
        caseSensitive[word] = tokens.get<std::vector<std::string>>();
    return {std::move(lower), std::move(caseSensitive)};
}

// The folder the tiny tokenizers are written to, removed at the end of the run.
const fs::path& scratchFolder() {
    static const test_support::ml::TempDir folder;
    return folder.path();
}

KokoroAneEnglishPhonemizer englishPhonemizer() {
    auto [lower, caseSensitive] = englishLexicons();
    return KokoroAneEnglishPhonemizer{std::move(lower), std::move(caseSensitive), {}, {}};
}

// Each front end's text path as its manager runs it, with the stop where the manager passes it.
Path makePath(const std::string& frontEnd, const std::string& lang) {
    // Kokoro's manager loads its normalizer's grammars when it initializes.
    if (frontEnd == "kokoro") loadVerbalithGrammars(lang);
    if (frontEnd == "kokoro" && lang == "en") {
        auto english = std::make_shared<KokoroAneEnglishPhonemizer>(englishPhonemizer());
        return [english](const std::string& text, const std::stop_token& stop) {
            const std::string n = normalizePieceByPiece(text, "en", stop, [](std::string_view piece) {
                return std::optional(EnglishTextNormalizer::normalizeForFrontend(piece, EnglishDialect::american));
            });
            english->phonemize(
                n,
                [&](const std::string&) {
                    throwIfStopRequested(stop);
                    return std::optional<KokoroAneEnglishPhonemizer::Tokens>();
                },
                stop);
        };
    }
    if (frontEnd == "kokoro" && lang == "es") {
        auto lexicon = std::make_shared<KokoroAneLexicon>(KokoroAneLexicon::load(kokoroFolder / "es_lexicon_cache.json"));
        return [lexicon](const std::string& text, const std::stop_token& stop) {
            SpanishG2P::phonemize(verbalithNormalizePieceByPiece(RomanceWrittenSigns::spanish(text), "es", stop), *lexicon);
        };
    }
    if (frontEnd == "kokoro" && lang == "fr") {
        auto g2p = std::make_shared<FrenchG2P>(KokoroAneLexicon::load(kokoroFolder / "fr_lexicon_cache.json"),
                                               [](const std::string&) { return std::optional<std::string>(); });
        return [g2p](const std::string& text, const std::stop_token& stop) {
            g2p->phonemize(verbalithNormalizePieceByPiece(RomanceWrittenSigns::french(text), "fr", stop), stop);
        };
    }
    if (frontEnd == "kokoro" && lang == "ja") {
        auto g2p = std::make_shared<JapaneseG2P>(kokoroFolder / "ANE-ja/assets");
        auto english = std::make_shared<KokoroAneEnglishPhonemizer>(englishPhonemizer());
        return [g2p, english](const std::string& text, const std::stop_token& stop) {
            const std::string n = verbalithNormalizePieceByPiece(JapaneseRomanizer::beforeNormalizing(text), "ja", stop);
            g2p->phonemize(n, stop, [&](std::string_view word) { return englishWordPronunciation(*english, word); });
        };
    }
    if (frontEnd == "kokoro" && lang == "zh") {
        const fs::path assets = kokoroFolder / "ANE-zh/assets";
        auto g2p = std::make_shared<MandarinG2P>(
            MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
            MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
        auto english = std::make_shared<KokoroAneEnglishPhonemizer>(englishPhonemizer());
        return [g2p, english](const std::string& text, const std::stop_token& stop) {
            const std::string n = verbalithNormalizePieceByPiece(text, "zh", stop);
            g2p->phonemize(n, stop, [&](std::string_view word) { return englishLexiconReading(*english, word); });
        };
    }
    if (frontEnd == "styletts2") {
        static G2PModel absentModel;
        auto [lower, caseSensitive] = englishLexicons();
        auto phonemizer = std::make_shared<StyleTTS2Phonemizer>(std::move(lower), std::move(caseSensitive), absentModel);
        return [phonemizer](const std::string& text, const std::stop_token& stop) { phonemizer->phonemize(text, stop); };
    }
    if (frontEnd == "luxtts") {
        LuxTtsG2p::setResourceFolder(test_support::besideProgram(LUX_TTS_DATA_DIR));
        auto g2p = std::make_shared<LuxTtsG2p>();
        return [g2p](const std::string& text, const std::stop_token& stop) {
            g2p->phonemize(text, stop);
        };
    }
    if (frontEnd == "supertonic3")
        return [lang](const std::string& text, const std::stop_token& stop) { Supertonic3Manager::chunks(text, lang, stop); };
    if (frontEnd == "pocket_tts") {
        auto tokenizer = std::make_shared<SentencePieceTokenizer>(kestrune::tts::testing::characterModel());
        return [tokenizer](const std::string& text, const std::stop_token& stop) {
            PocketTtsSynthesizer::chunkTextWithMetadata(text, *tokenizer, PocketTtsConstants::maxTokensPerChunk,
                                                        PocketTtsConstants::preferredTokensPerChunk, std::nullopt,
                                                        PocketTtsLanguage::english, stop);
        };
    }
    if (frontEnd == "chatterbox") {
        const fs::path file = scratchFolder() / "grapheme.json";
        chatterbox_test::writeGraphemeTokenizer(file);
        auto tokenizer = std::make_shared<ChatterboxTokenizer>(file);
        return [tokenizer](const std::string& text, const std::stop_token& stop) {
            tokenizer->encode(ChatterboxTokenizer::puncNorm(text, stop), "en", stop);
        };
    }
    if (frontEnd == "chatterbox_nano") {
        const fs::path folder = scratchFolder() / "nano";
        chatterbox_test::writeNanoTokenizer(folder);
        auto tokenizer = std::make_shared<ChatterboxNanoTokenizer>(folder / "vocab.json", folder / "merges.txt",
                                                                   folder / "added_tokens.json");
        return [tokenizer](const std::string& text, const std::stop_token& stop) {
            tokenizer->encode(ChatterboxNanoTokenizer::puncNorm(text, stop), stop);
        };
    }
    if (frontEnd == "neu_tts") {
        const fs::path file = scratchFolder() / "tokenizer.json";
        chatterbox_test::writeBytes(file, neu_tts_test::tokenizerDescription().dump());
        auto tokenizer = std::make_shared<NeuTtsBpeTokenizer>(file);
        return [tokenizer](const std::string& text, const std::stop_token& stop) {
            try {
                NeuTtsPrompt::buildIds(*tokenizer, text, {{1, 2, 3}, "Hi"}, "neutral", stop);
            } catch (const NeuTtsPrompt::PromptError&) {
                // Too long for the prompt, once tokenized: the path has run to its end.
            }
        };
    }
    return {};
}

// Each of the first `limit` lines through the path with a stop never asked for.
std::string throughLines(const Path& path, std::istream& in, std::size_t limit, const std::stop_token& never) {
    std::size_t count = 0, refused = 0;
    for (std::string line; count < limit && std::getline(in, line); ++count) {
        try {
            path(line, never);
        } catch (const std::exception&) {
            ++refused;  // a line the path refuses (nothing to say) costs what it costs
        }
    }
    return std::to_string(count) + " lines, " + std::to_string(refused) + " refused";
}

}  // namespace

int main(int argc, char** argv) {
    std::string frontEnd, lang = "en";
    std::size_t bytes = 1 << 20, limit = 1000;
    int delayMs = 200;
    std::string linesFile, kind = "words", unit;
    for (int k = 1; k + 1 < argc; k += 2) {
        if (std::strcmp(argv[k], "--front-end") == 0) frontEnd = argv[k + 1];
        else if (std::strcmp(argv[k], "--lang") == 0) lang = argv[k + 1];
        else if (std::strcmp(argv[k], "--bytes") == 0) bytes = std::stoul(argv[k + 1]);
        else if (std::strcmp(argv[k], "--delay-ms") == 0) delayMs = std::stoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--lines") == 0) linesFile = argv[k + 1];
        else if (std::strcmp(argv[k], "--limit") == 0) limit = std::stoul(argv[k + 1]);
        else if (std::strcmp(argv[k], "--text") == 0) kind = argv[k + 1];
        else if (std::strcmp(argv[k], "--unit") == 0) unit = argv[k + 1];
    }
    const Path path = makePath(frontEnd, lang);
    const std::string text = probeText(kind, unit, lang, bytes);
    if (!path || text.empty()) {
        std::cerr << "usage: " << argv[0]
                  << " --front-end kokoro|styletts2|luxtts|supertonic3|pocket_tts|chatterbox|chatterbox_nano|neu_tts"
                     " [--lang L] [--bytes N] [--delay-ms M] [--lines FILE [--limit N]]"
                     " [--text words|char|combining|emoji|word|mixed|digits] [--unit S]\n";
        return 2;
    }
    std::stop_source stop;
    if (!linesFile.empty()) {
        std::ifstream in(linesFile);
        std::cout << frontEnd << ' ' << lang << ' ' << throughLines(path, in, limit, stop.get_token()) << '\n';
        return 0;
    }
    using Clock = std::chrono::steady_clock;
    // The worker's own processor time, read from either thread.
    const auto workSeconds = [](clockid_t clock) {
        timespec now{};
        clock_gettime(clock, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    std::string outcome = "returned";
    Clock::time_point ended;
    double workEnded = 0;
    const Clock::time_point started = Clock::now();
    std::thread worker([&] {
        try {
            path(text, stop.get_token());
        } catch (const tarvenic::hub::CancellationError&) {
            outcome = "cancelled";
        } catch (const std::exception& error) {
            outcome = std::string("error: ") + std::string(error.what()).substr(0, 120);  // it may quote the text
        }
        ended = Clock::now();
        workEnded = workSeconds(CLOCK_THREAD_CPUTIME_ID);
    });
    clockid_t workerClock{};
    pthread_getcpuclockid(worker.native_handle(), &workerClock);
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    if (delayMs < 0) {
        worker.join();
        std::cout << frontEnd << ' ' << lang << ' ' << text.size() << " bytes: " << outcome << " after " << workEnded
                  << " s of work (" << seconds(ended - started) << " s on the wall), no stop asked\n";
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const Clock::time_point requested = Clock::now();
    const double workRequested = workSeconds(workerClock);
    stop.request_stop();
    worker.join();
    std::cout << frontEnd << ' ' << lang << ' ' << text.size() << " bytes: " << outcome;
    if (ended <= requested) std::cout << " before the stop, after " << seconds(ended - started) << " s\n";
    else
        std::cout << ' ' << workEnded - workRequested << " s of work after the stop (" << seconds(ended - requested)
                  << " s on the wall, " << seconds(ended - started) << " s in all)\n";
    return 0;
}
