// Real sentences through each Kokoro language front end as the manager runs it (the language's
// text normalizer, then its phonemizer over the generated data), and through the StyleTTS2
// phonemizer. The expected phonemes are the sentences as a speaker says them, in each front end's
// notation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "kestrune/tts/kokoro_ane/g2p/english/kokoro_ane_english_phonemizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/english_lexicon_reading.hpp"
#include "kestrune/tts/kokoro_ane/g2p/french/french_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_romanizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"
#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_vocab.hpp"
#include "kestrune/tts/shared/english_text_normalizer.hpp"
#include "kestrune/tts/shared/stop_request.hpp"
#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"
#include "kestrune/tts/style_tts2/pipeline/tokenizer/style_tts2_phonemizer.hpp"
#include "kestrune/tts/tests/english_normalizer_probes.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/whitespace.hpp"
#include "test_support/paths/beside_program.hpp"
#include "verbalith/tn/en/measure.hpp"
#include "verbalith/tn/en/whitelist.hpp"
#include "verbalith/tn/fr/measure.hpp"
#include "verbalith/tn/fr/whitelist.hpp"

namespace kestrune::tts::front_end_sentences {

namespace fs = std::filesystem;

struct Sentence {
    const char* text;
    const char* phonemes;
};

const fs::path data = test_support::besideProgram(KESTRUNE_DATA_DIR);
const fs::path kokoro = data / "Ambrevo/kokoro-82m-coreml";

struct EnglishLexicon {
    std::unordered_map<std::string, std::vector<std::string>> lower, caseSensitive;
};

const EnglishLexicon& englishLexicon() {
    static const EnglishLexicon lexicon = [] {
        EnglishLexicon out;
        const auto document = nlohmann::json::parse(platform::readFile(kokoro / "us_lexicon_cache.json"));
        for (const auto& [word, tokens] : document["lower"].items()) out.lower[word] = tokens.get<std::vector<std::string>>();
        for (const auto& [word, tokens] : document["caseSensitive"].items())
            out.caseSensitive[word] = tokens.get<std::vector<std::string>>();
        return out;
    }();
    return lexicon;
}

// The punctuation the manager lets through: the vocabulary's symbols that are no letter or number.
std::set<std::string, std::less<>> kokoroPunctuation() {
    std::set<std::string, std::less<>> punctuation;
    const KokoroAneVocab vocab = KokoroAneVocab::load(data / "kokoro/vocab.json");
    for (const auto& [symbol, id] : vocab.map()) {
        using Category = platform::unicode::GeneralCategory;
        const char32_t scalar = phoneme_text::firstScalar(symbol);
        const auto category = platform::unicode::generalCategory(scalar);
        const bool letter = category >= Category::Lu && category <= Category::Lo;
        const bool number = category >= Category::Nd && category <= Category::No;
        if (!letter && !number && !platform::unicode::isWhiteSpace(scalar)) punctuation.insert(symbol);
    }
    return punctuation;
}

TEST(FrontEndSentences, English) {
    const KokoroAneEnglishPhonemizer phonemizer{englishLexicon().lower, englishLexicon().caseSensitive, {},
                                                kokoroPunctuation()};
    // No neural model here: every word must come from the lexicon.
    std::vector<std::string> missing;
    const auto fallback = [&](const std::string& key) -> std::optional<KokoroAneEnglishPhonemizer::Tokens> {
        missing.push_back(key);
        return std::nullopt;
    };
    const Sentence sentences[] = {
        {"Don't worry, we'll meet at 7 o'clock.", "dˈOnt wˈɜɹi, wˈil mˈit ˈæt sˈɛvən əklˈɑk."},
        {"It's only a short walk.", "ˈɪts ˈOnli ə ʃˈɔɹt wˈɔk."},
        {"Dr. Smith arrived.", "dˈɑktəɹ smˈɪθ əɹˈIvd."},
        {"The U.S. team won.", "ðə jˈu ˈɛs tˈim wˈʌn."},
        {"Mrs. Jones works on Main St.", "mˈɪsəz ʤˈOnz wˈɜɹks ˈɑn mˈAn stɹˈit."},
        {"I'm sure they didn't know.", "ˈIm ʃˈʊɹ ðˈA dˈɪdənt nˈO."},
        {"We're late, aren't we?", "wˈiɹ lˈAt, ˈɑɹənt wˈi?"},
        {"She'll call O'Brien tomorrow.", "ʃˈil kˈɔl ObɹˈIən təmˈɑɹˈO."},
        {"They've gone to McDonald's.", "ðˈAv ɡˈɔn tˈu məkdˈɑnəldz."},
        {"You'd like it, wouldn't you?", "jˈud lˈIk ˈɪt, wˈʊdnt jˈu?"},
        {"He's been here since 2019.", "hˈiz bˈɪn hˈɪɹ sˈɪns twˈɛnti nˈIntˈin."},
        {"It costs $4.50.", "ˈɪt kˈɑsts fˈɔɹ dˈɑləɹz fˈɪfti sˈɛnts."},
        {"She was born on March 5, 2024.", "ʃˈi wˈɑz bˈɔɹn ˈɑn mˈɑɹʧ fˈɪfθ, twˈɛnti twˈɛnti fˈɔɹ."},
        {"About 50% of people agreed.", "əbˈWt fˈɪfti pəɹsˈɛnt ˈʌv pˈipəl əɡɹˈid."},
        {"Turn left on the 2nd street.", "tˈɜɹn lˈɛft ˈɑn ðə sˈɛkənd stɹˈit."},
        {"Let's go to London next week.", "lˈɛts ɡˈO tˈu lˈʌndən nˈɛkst wˈik."},
        {"What's the weather like in Boston?", "wˈʌts ðə wˈɛðəɹ lˈIk ɪn bˈɑstən?"},
        {"There's a meeting on Monday, June 3rd.", "ðˈɛɹz ə mˈitɪŋ ˈɑn mˈʌndi, ʤˈun θˈɜɹd."},
        {"I'd rather stay home.", "ˈId ɹˈæðəɹ stˈA hˈOm."},
        {"You're right, it isn't easy.", "jˈɔɹ ɹˈIt, ˈɪt ˈɪzənt ˈizi."},
        {"He hasn't seen the new movie.", "hˈi hˈæzənt sˈin ðə nˈu mˈuvi."},
        {"We haven't finished yet.", "wˈi hˈævənt fˈɪnɪʃt jˈɛt."},
        {"Who's coming to the party?", "hˈuz kˈʌmɪŋ tˈu ðə pˈɑɹti?"},
        {"The NASA launch was delayed.", "ðə nˈæsə lˈɔnʧ wˈɑz dɪlˈAd."},
        {"The FBI replied.", "ðə ˈɛf bˈi ˈI ɹɪplˈId."},
        {"Sarah and John visited Paris in May.", "sˈɛɹə ˈænd ʤˈɑn vˈɪzətəd pˈɛɹɪs ɪn mˈA."},
        {"O'Connor's office is on the 3rd floor.", "Okˈɑnəɹz ˈɔfəs ˈɪz ˈɑn ðə θˈɜɹd flˈɔɹ."},
        {"Shouldn't we leave before 8?", "ʃˈʊdnt wˈi lˈiv bɪfˈɔɹ ˈAt?"},
        {"My flight is on Friday the 13th.", "mˈI flˈIt ˈɪz ˈɑn fɹˈIdi ðə θˈɜɹtˈinθ."},
        {"That's the best idea I've heard.", "ðˈæts ðə bˈɛst Idˈiə ˈIv hˈɜɹd."},
        {"The price rose by 2.5 percent.", "ðə pɹˈIs ɹˈOz bˈI tˈu pˈYnt fˈIv pəɹsˈɛnt."},
        {"Doesn't she work at the bank?", "dˈʌznt ʃˈi wˈɜɹk ˈæt ðə bˈæŋk?"},
        {"We'd better hurry, it's late.", "wˈid bˈɛtəɹ hˈɜɹi, ˈɪts lˈAt."},
        {"Wait, where's my phone?", "wˈAt, wˈɛɹz mˈI fˈOn?"},
        {"They're arriving on December 25.", "ðˈAɹ əɹˈIvɪŋ ˈɑn dɪsˈɛmbəɹ twˈɛnti fˈɪfθ."},
        {"In the 1990s, prices were lower.", "ɪn ðə nˈIntˈin nˈIntiz, pɹˈIsəz wəɹ lˈOəɹ."},
        {"Chapter IV begins on page 12.", "ʧˈæptəɹ fˈɔɹ bɪɡˈɪnz ˈɑn pˈAʤ twˈɛlv."},
        // Roman numerals after a name or a word that numbers things, as a speaker reads them.
        {"World War II ended in 1945.", "wˈɜɹld wˈɔɹ tˈu ˈɛndəd ɪn nˈIntˈin fˈɔɹti fˈIv."},
        {"Henry VIII met Pope John Paul II and Louis XIV.", "hˈɛnɹi ðə ˈAtθ mˈɛt pˈOp ʤˈɑn pˈɔl ðə sˈɛkənd ˈænd lˈuɪs ðə fˈɔɹtˈinθ."},
        {"Apollo XI landed; Super Bowl LVIII was close.", "əpˈɑlO ɪlˈɛvən lˈændəd; sˈupəɹ bˈOl fˈɪfti ˈAt wˈɑz klˈOs."},
        {"Medicare Part D pays for the book I read.", "mˈɛdəkˈɛɹ pˈɑɹt dˈi pˈAz fˈɔɹ ðə bˈʊk ˈI ɹˈɛd."},
        {"I'll see you at O'Hare at noon.", "ˈIl sˈi jˈu ˈæt OhˈɑɹA ˈæt nˈun."},
        {"Mr. O'Neill isn't here, is he?", "mˈɪstəɹ Onˈil ˈɪzənt hˈɪɹ, ˈɪz hˈi?"},
        {"Main St. is closed until 2025.", "mˈAn stɹˈit ˈɪz klˈOzd əntˈɪl twˈɛnti twˈɛnti fˈIv."},
        {"Hello, world!", "həlˈO, wˈɜɹld!"},
        // The day half after a time is said as its letters, whoever wrote it.
        {"The shop opens at 9 a.m. and shuts at 5:30 PM.", "ðə ʃˈɑp ˈOpənz ˈæt nˈIn ˈA ˈɛm ˈænd ʃˈʌts ˈæt fˈIv θˈɜɹdi pˈi ˈɛm."},
        {"Breakfast is served from 7 am; I AM HERE at 10:15am.", "bɹˈɛkfəst ˈɪz sˈɜɹvd fɹˈʌm sˈɛvən ˈA ˈɛm; ˈI ˈæm hˈɪɹ ˈæt tˈɛn fɪftˈin ˈA ˈɛm."},
        // Titles, streets and numbered words; currencies; British spellings; elided words.
        {"Col. Mustard was in the library.", "kˈɜɹnəl mˈʌstəɹd wˈɑz ɪn ðə lˈIbɹˈɛɹi."},
        {"Lt. Col. Harris gave the order.", "lutˈɛnənt kˈɜɹnəl hˈɛɹɪs ɡˈAv ðə ˈɔɹdəɹ."},
        {"The flat is at 12 Elm Rd., Apt. 4B.", "ðə flˈæt ˈɪz ˈæt twˈɛlv ˈɛlm ɹˈOd, əpˈɑɹtmənt fˈɔɹ bˈi."},
        {"Sen. Warren spoke on Friday.", "sˈɛnətəɹ wˈɔɹən spˈOk ˈɑn fɹˈIdi."},
        {"He paid €15 for the book.", "hˈi pˈAd fɪftˈin jˈuɹOz fˈɔɹ ðə bˈʊk."},
        {"A ticket costs €42 at the door.", "ə tˈɪkət kˈɑsts fˈɔɹti tˈu jˈuɹOz ˈæt ðə dˈɔɹ."},
        {"Lunch was €8.50 for the two of us.", "lˈʌnʧ wˈɑz ˈAt jˈuɹOz fˈɪfti sˈɛnts fˈɔɹ ðə tˈu ˈʌv ˈʌs."},
        {"We are organising a picnic for Saturday.", "wˈi ˈɑɹ ˈɔɹɡənˈIzɪŋ ə pˈɪknˈɪk fˈɔɹ sˈætəɹdi."},
        {"I didn't realise how late it was.", "ˈI dˈɪdənt ɹˈilˈIz hˈW lˈAt ˈɪt wˈɑz."},
        {"She waited whilst he packed the car.", "ʃˈi wˈAtəd wˈIlst hˈi pˈækt ðə kˈɑɹ."},
        {"They apologised for the behaviour of their neighbours.", "ðˈA əpˈɑləʤˈIzd fˈɔɹ ðə bɪhˈAvjəɹ ˈʌv ðˈɛɹ nˈAbəɹz."},
        {"We recognised the catalogue from the theatre.", "wˈi ɹˈɛkəɡnˈIzd ðə kˈætəlˈɔɡ fɹˈʌm ðə θˈiətəɹ."},
        {"Let 'em in, ma'am.", "lˈɛt əm ɪn, mˈæm."},
        {"We were goin' nowhere, nothin' doin'.", "wˈi wəɹ ɡˈOɪn nˈOwˈɛɹ, nˈʌθɪn dˈuɪn."},
        {"Rock 'n' roll never died.", "ɹˈɑk ən ɹˈOl nˈɛvəɹ dˈId."},
        {"A man and a woman left. A car sold Grade A beef.", "ə mˈæn ˈænd ə wˈʊmən lˈɛft. ə kˈɑɹ sˈOld ɡɹˈAd ˈA bˈif."},
        {"A \"critic\" is a man. A (small) dog barked.", "ə\" kɹˈɪtɪk\" ˈɪz ə mˈæn. ə( smˈɔl) dˈɔɡ bˈɑɹkt."},
        {"A Hollywood producer called. Grade A beef.", "ə hˈɑliwˈʊd pɹədˈusəɹ kˈɔld. ɡɹˈAd ˈA bˈif."},
        // Inside a sentence a title's or a shouted run's "A" is the article; a letter after a word
        // that names one, a name, or before a key or "and".
        {"She read \"A Tale of Two Cities\" and the film A Bridge Too Far.", "ʃˈi ɹˈɛd\" ə tˈAl ˈʌv tˈu sˈɪtiz\" ˈænd ðə fˈɪlm ə bɹˈɪʤ tˈu fˈɑɹ."},
        {"I HAD A DREAM. A LASER cut it. A and B met.", "ˈI hˈæd ə dɹˈim. ə lˈAzəɹ kˈʌt ˈɪt. ˈA ˈænd bˈi mˈɛt."},
        {"The sonata in A Major; George A Romero; vitamin A Tablets; the 8220A Waveform.", "ðə sənˈɑtə ɪn ˈA mˈAʤəɹ; ʤˈɔɹʤ ˈA ɹOmˈɛɹO; vˈItəmən ˈA tˈæbləts; ðə ˈAt tˈu tˈu zˈɪɹO ˈA wˈAvfˈɔɹm."},
        {"The drive holds 2 TB, about 2,000 gigabytes.", "ðə dɹˈIv hˈOldz tˈu tˈɛɹəbˈIts, əbˈWt tˈu θˈWzənd ɡˈɪɡəbˈIts."},
        {"Reading is fun; I like reading books and a reading of poems.", "ɹˈidɪŋ ˈɪz fˈʌn; ˈI lˈIk ɹˈidɪŋ bˈʊks ˈænd ə ɹˈidɪŋ ˈʌv pˈOəmz."},
        // A fraction after "for" stays one before "of" or a noun; 24/7 and emergency numbers beside
        // "operator" or "emergency" are said as their digits; the system's own name is known.
        {"You can buy it for 3/4 of the price.", "jˈu kˈæn bˈI ˈɪt fˈɔɹ θɹˈi kwˈɔɹtəɹz ˈʌv ðə pɹˈIs."},
        {"Get it for 1/2 price.", "ɡˈɛt ˈɪt fˈɔɹ wˈʌn hˈæf pɹˈIs."},
        {"The corner shop is open 24/7 now.", "ðə kˈɔɹnəɹ ʃˈɑp ˈɪz ˈOpən twˈɛnti fˈɔɹ sˈɛvən nˈW."},
        {"The 911 operator stayed on the line.", "ðə nˈIn wˈʌn wˈʌn ˈɑpəɹˈAtəɹ stˈAd ˈɑn ðə lˈIn."},
        {"The emergency number 112 works in every EU country.",
         "ðə ɪmˈɜɹʤənsi nˈʌmbəɹ wˈʌn wˈʌn tˈu wˈɜɹks ɪn ˈɛvəɹi ˈi jˈu kˈʌntɹi."},
        {"Debian ships thousands of packages.", "dˈɛbiən ʃˈɪps θˈWzəndz ˈʌv pˈækəʤəz."},
        {"Pour in 7/12 of the stock.", "pˈɔɹ ɪn sˈɛvən twˈɛlfθs ˈʌv ðə stˈɑk."},
        // MS is spelled in a compound too, not the title Ms.
        {"The old PC still runs MS-DOS.", "ðə ˈOld pˈi sˈi stˈɪl ɹˈʌnz ˈɛm ˈɛs dˈɔs."},
        // Two capitals beside a piece with small letters or digits are letters, not mount or as.
        {"The call is MT-Safe but AS-Unsafe.", "ðə kˈɔl ˈɪz ˈɛm tˈi sˈAf bˈʌt ˈA ˈɛs ənsˈAf."},
        {"Plug in the ST-Link probe.", "plˈʌɡ ɪn ðə ˈɛs tˈi lˈɪŋk pɹˈOb."},
    };
    for (const auto& [text, phonemes] : sentences) {
        EXPECT_EQ(phonemizer.phonemize(EnglishTextNormalizer::normalizeForFrontend(text), fallback), phonemes) << text;
    }
    EXPECT_TRUE(missing.empty()) << missing.front();
}

// Whatever the normalizer writes, the lexicon must say without the neural model: Kokoro through
// its phonemizer, StyleTTS2 through a plain lookup of the word.
TEST(FrontEndSentences, TheLexiconHoldsEveryWordTheNormalizerWrites) {
    std::vector<std::string> units, abbreviations;
    for (const auto& [key, unit] : verbalith::tn::en::measure::UNITS()) units.emplace_back(key);
    for (const auto& [written, spoken] : verbalith::tn::en::whitelist::entries()) abbreviations.push_back(written);
    const auto& lexicon = englishLexicon();
    const KokoroAneEnglishPhonemizer phonemizer{lexicon.lower, lexicon.caseSensitive, {}, {}};
    std::set<std::string> missing;
    for (const std::string& probe : normalizer_probes::englishNormalizerProbes(units, abbreviations)) {
        for (const std::string& word : normalizer_probes::writtenWords(probe, EnglishTextNormalizer::normalizeForFrontend(probe))) {
            phonemizer.phonemize(word, [&](const std::string& key) {
                missing.insert(key);
                return std::optional<KokoroAneEnglishPhonemizer::Tokens>();
            });
            const bool letters = word.size() <= 5 && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            // A regular plural is read by its singular's row.
            const std::string key = KokoroAneEnglishPhonemizer::normalizeKey(word);
            const bool plural = key.size() > 3 && key.back() == 's' && lexicon.lower.contains(key.substr(0, key.size() - 1));
            if (!letters && !plural && !lexicon.caseSensitive.contains(word) && !lexicon.lower.contains(key)) missing.insert(word);
        }
    }
    std::string list;
    for (const auto& word : missing) list += " " + word;
    EXPECT_TRUE(missing.empty()) << "missing:" << list;
}

TEST(FrontEndSentences, StyleTTS2English) {
    const StyleTTS2Phonemizer phonemizer(englishLexicon().lower, englishLexicon().caseSensitive);
    const Sentence sentences[] = {
        {"Dr. Smith arrived.", "dˈɑktəɹ smˈɪθ əɹˈaɪvd ."},
        {"The U.S. team won.", "ðə jˈu ˈɛs tˈim wˈʌn ."},
        {"Mrs. Jones works on Main St.", "mˈɪsəz ʤˈoʊnz wˈɜɹks ˈɑn mˈeɪn stɹˈit ."},
        {"Don't worry, we'll meet at 7 o'clock.", "dˈoʊnt wˈɜɹi , wˈil mˈit ˈæt sˈɛvən əklˈɑk ."},
        {"Visit St. Louis, O'Brien.", "vˈɪzət sˈeɪnt lˈuɪs , oʊbɹˈaɪən ."},
        {"The shop opens at 9 a.m. and shuts at 5:30 PM.", "ðə ʃˈɑp ˈoʊpənz ˈæt nˈaɪn ˈeɪ ˈɛm ˈænd ʃˈʌts ˈæt fˈaɪv θˈɜɹdi pˈi ˈɛm ."},
        {"Col. Mustard was in the library.", "kˈɜɹnəl mˈʌstəɹd wˈɑz ɪn ðə lˈaɪbɹˈɛɹi ."},
        {"A ticket costs €42 at the door.", "ə tˈɪkət kˈɑsts fˈɔɹti tˈu jˈuɹoʊz ˈæt ðə dˈɔɹ ."},
        {"We are organising a picnic for Saturday.", "wˈi ˈɑɹ ˈɔɹɡənˈaɪzɪŋ ə pˈɪknˈɪk fˈɔɹ sˈætəɹdi ."},
        {"Let 'em in, ma'am.", "lˈɛt əm ɪn , mˈæm ."},
        {"We were goin' nowhere, nothin' doin'.", "wˈi wəɹ ɡˈoʊɪn nˈoʊwˈɛɹ , nˈʌθɪn dˈuɪn ."},
        {"She said 'hello' and left.", "ʃˈi sˈɛd həlˈoʊ ˈænd lˈɛft ."},
        {"World War II ended; Henry VIII had six wives.", "wˈɜɹld wˈɔɹ tˈu ˈɛndəd ; hˈɛnɹi ðə ˈeɪtθ hˈæd sˈɪks wˈaɪvz ."},
        {"We watched the film A Bridge Too Far.", "wˈi wˈɑʧt ðə fˈɪlm ə bɹˈɪʤ tˈu fˈɑɹ ."},
        // A hyphenated word the lexicon lacks whole, said piece by piece without the neural model.
        {"Run HP-UX on a PDP-11.", "ɹˈʌn ˈeɪʧ pˈi jˈu ˈɛks ˈɑn ə pˈi dˈi pˈi ɪlˈɛvən ."},
        {"Burn the CD-ROM for MS-DOS.", "bˈɜɹn ðə sˈidˈi ɹˈɑm fˈɔɹ ˈɛm ˈɛs dˈɔs ."},
        {"The call is MT-Safe but AS-Unsafe.", "ðə kˈɔl ˈɪz ˈɛm tˈi sˈeɪf bˈʌt ˈeɪ ˈɛs ənsˈeɪf ."},
        {"Plug in the ST-Link probe.", "plˈʌɡ ɪn ðə ˈɛs tˈi lˈɪŋk pɹˈoʊb ."},
        {"Fix a use-after-free in the driver.", "fˈɪks ə jˈus ˈæftəɹ fɹˈi ɪn ðə dɹˈaɪvəɹ ."},  // the noun
        {"Plug in the USB-C cable.", "plˈʌɡ ɪn ðə jˈu ˈɛs bˈi sˈi kˈeɪbəl ."},
        {"Convert the text to UTF-8.", "kənvˈɜɹt ðə tˈɛkst tˈu jˈu tˈi ˈɛf ˈeɪt ."},
        {"A point-by-point reply came.", "ə pˈɔɪnt bˈaɪ pˈɔɪnt ɹɪplˈaɪ kˈeɪm ."},
        {"The state-of-the-art tool works.", "ðə stˈeɪt ˈʌv ðə ˈɑɹt tˈul wˈɜɹks ."},
        {"Set the read-only flag.", "sˈɛt ðə ɹˈid ˈoʊnli flˈæɡ ."},  // the verb, not its past
        {"Stop the name-calling now.", "stˈɑp ðə nˈeɪm kˈɔlɪŋ nˈaʊ ."},
        {"A well-known tool.", "ə wˈɛl nˈoʊn tˈul ."},
        // Pieces said as whole words are: without vowels spelled, compounds by their words.
        {"Run dpkg-deb on it.", "ɹˈʌn dˈi pˈi kˈeɪ ʤˈi dˈɛb ˈɑn ˈɪt ."},
        {"A keyword-only argument.", "ə kˈiwˌɜɹd ˈoʊnli ˈɑɹɡjəmənt ."},
        // The possessive of a word the lexicon lacks, said from the word.
        {"Debian's installer and MySQL's server.", "dˈɛbiənz ɪnstˈɔləɹ ˈænd mˈaɪ ˈɛs kjˈu ˈɛlz sˈɜɹvəɹ ."},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(phonemizer.phonemize(text), phonemes) << text;
}

// A word said differently as verb and as noun takes the reading the words beside it choose.
// Each sentence's phonemes, in Kokoro and in StyleTTS2, hold its reading as one whole word.
template <std::size_t N>
void expectEachReadingInKokoroAndStyleTts2(const Sentence (&sentences)[N]) {
    const KokoroAneEnglishPhonemizer kokoro{englishLexicon().lower, englishLexicon().caseSensitive, {}, {}};
    const StyleTTS2Phonemizer styleTts2(englishLexicon().lower, englishLexicon().caseSensitive);
    const auto none = [](const std::string&) { return std::optional<KokoroAneEnglishPhonemizer::Tokens>(); };
    const auto groups = [](const std::string& phonemes) {
        std::vector<std::string> out;
        std::string group;
        for (const char c : phonemes + " ") {
            if (c == ' ') out.push_back(std::exchange(group, {}));
            else if (c != '.' && c != '?' && c != ',') group += c;
        }
        return out;
    };
    for (const auto& [text, reading] : sentences) {
        const auto kokoroGroups = groups(kokoro.phonemize(EnglishTextNormalizer::normalizeForFrontend(text), none));
        EXPECT_NE(std::find(kokoroGroups.begin(), kokoroGroups.end(), reading), kokoroGroups.end()) << text;
        const auto styleGroups = groups(styleTts2.phonemize(text));
        const std::string expanded = StyleTTS2Phonemizer::expandLexiconShorthand(reading);
        EXPECT_NE(std::find(styleGroups.begin(), styleGroups.end(), expanded), styleGroups.end()) << text;
    }
}

TEST(FrontEndSentences, EnglishHeteronymsAreReadByTheWordsBesideThem) {
    const Sentence sentences[] = {
        {"We live near the river.", "lˈɪv"},
        {"They record every meeting.", "ɹəkˈɔɹd"},
        {"Present your ticket at the gate.", "pɹizˈɛnt"},
        {"I want to present the results.", "pɹizˈɛnt"},
        {"The present was wrapped.", "pɹˈɛzənt"},
        {"He was content with the result.", "kəntˈɛnt"},
        {"She seemed content with it.", "kəntˈɛnt"},
        {"The content of the letter was sad.", "kˈɑntɛnt"},
        {"She will object to the plan.", "əbʤˈɛkt"},
        {"The soldiers may desert the camp.", "dɪzˈɜɹt"},
        {"Soldiers who desert are punished.", "dɪzˈɜɹt"},
        {"He has read every page.", "ɹˈɛd"},
        {"Did you read the letter?", "ɹˈid"},
        {"Read the manual first.", "ɹˈid"},
        {"She read the letter aloud.", "ɹˈɛd"},
        // The tense of read told by a perfect before its subject, a time gone by before or after
        // it, or a verb in the past later in its clause; an auxiliary keeps the present.
        {"Have you read the contract?", "ɹˈɛd"},
        {"Yesterday we read the first chapter.", "ɹˈɛd"},
        {"Last year I read forty books.", "ɹˈɛd"},
        {"The students read the paper yesterday.", "ɹˈɛd"},
        {"We read your message and replied.", "ɹˈɛd"},
        {"I read it twice before I understood.", "ɹˈɛd"},
        {"I read the last page first.", "ɹˈid"},
        {"Did you read it yesterday?", "ɹˈid"},
        {"I read long and detailed reports.", "ɹˈid"},
        {"Please close the window.", "klˈOz"},
        {"The shop is close to the station.", "klˈOs"},
        {"They produce cheese.", "pɹədˈus"},
        {"Fresh produce is cheap.", "pɹˈOdus"},
        {"The farm can produce more produce this year.", "pɹˈOdus"},
        {"There is much produce left over.", "pɹˈOdus"},
        {"He lives in Leeds.", "lˈɪvz"},
        {"Their lives changed.", "lˈIvz"},
        {"What does it cost?", "dˈʌz"},
        {"She will lead the team.", "lˈid"},
        {"The pipe was made of lead.", "lˈɛd"},
        {"We will permit it.", "pəɹmˈɪt"},
        {"You need a permit.", "pˈɜɹmɪt"},
        {"They refuse to pay.", "ɹəfjˈuz"},
        {"Take out the refuse.", "ɹˈɛfjˈus"},
        {"Wind the clock.", "wˈInd"},
        {"The wind blew.", "wˈɪnd"},
        {"Tear the paper.", "tˈɛɹ"},
        {"A tear fell.", "tˈiɹ"},
        {"We increase prices.", "ɪnkɹˈis"},
        {"His conduct was poor.", "kˈʌndəkt"},
        {"Don't upset her.", "əpsˈɛt"},
        {"Record the show.", "ɹəkˈɔɹd"},
        {"The old record spun.", "ɹˈɛkəɹd"},
        {"Tickets for the live show sold out.", "lˈIv"},
        // The article after a preposition is no letter; a word that starts a clause before "is"
        // is its subject, one before "to" its verb; minute and wound are mostly nouns.
        {"They sat in a circle by the fire.", "ə"},
        {"Lead is a heavy grey metal.", "lˈɛd"},
        {"Many workers refuse to sign.", "ɹəfjˈuz"},
        {"Workers object to the plan.", "əbʤˈɛkt"},
        {"It is more appropriate to wait.", "əpɹˈOpɹiət"},
        {"They live nearby and close the shop at six.", "klˈOz"},
        {"The differences between the copies were minute.", "mInˈut"},
        {"It was a five minute walk.", "mˈɪnət"},
        {"The deep wound needed stitches.", "wˈund"},
        {"What is the use of it?", "jˈus"},
        // Bass the voice by the words of music beside it; a plural subject before a verb and its
        // object; minute before what it measures; read told of by a word of past time.
        {"He plays bass in a jazz band.", "bˈAs"},
        {"Turn the bass down a little.", "bˈAs"},
        {"We caught a striped bass at dawn.", "bˈæs"},
        {"We had grilled bass for dinner.", "bˈæs"},
        {"Thorough bass, also called figured bass, is written below.", "bˈAs"},  // music unless fishing
        // The metal before what is mined of it, the fish an angler caught, deer beside the bucks.
        {"The old lead mine closed.", "lˈɛd"},
        {"They worked at the lead smelter.", "lˈɛd"},
        {"He caught a bass in the river.", "bˈæs"},
        {"She hooked a bass on her first cast.", "bˈæs"},
        {"He is the lead singer.", "lˈid"},
        {"They keep does and bucks on the farm.", "dˈOz"},
        {"The hunter saw bucks and does.", "dˈOz"},
        {"She does her homework at night.", "dˈʌz"},
        {"X and Y offset determine where the shadow goes.", "ˈɔfsɛt"},  // the noun unless a verb must stand
        {"Gains may offset the losses.", "ɔfsˈɛt"},
        {"The students record every lecture.", "ɹəkˈɔɹd"},
        {"These figures present a problem.", "pɹizˈɛnt"},
        {"Only a minute quantity remained.", "mInˈut"},
        {"I read that book yesterday.", "ɹˈɛd"},
        {"It was in widespread use.", "jˈus"},
        // Update is a noun after a determiner or a word before it; dove after a pronoun is the
        // past of dive; invalid is the adjective unless a determiner has it end its phrase.
        {"An automatic update ran overnight.", "ˈʌpdAt"},
        {"The update broke my printer.", "ˈʌpdAt"},
        {"Please update the app.", "əpdˈAt"},
        {"It will automatically update itself.", "əpdˈAt"},
        // Offset, updates, upgrade and upgrades as nouns after a determiner or a noun before them.
        {"Subtract the offset first.", "ˈɔfsɛt"},
        {"They offset the cost.", "ɔfsˈɛt"},
        {"Various translation updates arrived.", "ˈʌpdAts"},
        {"It breaks on upgrades.", "ˈʌpɡɹAdz"},
        {"The upgrade failed twice.", "ˈʌpɡɹAd"},
        {"You should upgrade soon.", "əpɡɹˈAd"},
        // Polish after a word is the nationality; a clause may start with the verb.
        {"His name is Polish.", "pˈOlɪʃ"},
        {"They spoke Polish at home.", "pˈOlɪʃ"},
        {"Polish the silver.", "pˈɑlɪʃ"},
        {"We polish the silver.", "pˈɑlɪʃ"},
        {"Apply the polish evenly.", "pˈɑlɪʃ"},
        {"The shine is polish and wax.", "pˈɑlɪʃ"},
        {"She dove into the pool.", "dˈOv"},
        {"A white dove sat on the roof.", "dˈʌv"},
        {"The password is invalid.", "ɪnvˈælɪd"},
        {"An invalid date was given.", "ɪnvˈælɪd"},
        {"He cared for an invalid.", "ˈɪnvələd"},
        // Reject with nothing beside it to tell is mostly the verb (a change note's head); a
        // determiner still has it the noun.
        {"Fix: reject invalid headers.", "ɹɪʤˈɛkt"},
        {"Reject unknown options.", "ɹɪʤˈɛkt"},
        {"Reject malformed packets early.", "ɹɪʤˈɛkt"},
        {"The reject pile grew.", "ɹˈiʤɛkt"},
        {"They sold every reject at a discount.", "ɹˈiʤɛkt"},
        // Produce that nothing beside it tells is the verb; at a clause's end, or beside a word
        // of the market, the noun.
        {"Factories produce cars.", "pɹədˈus"},
        {"Adults produce children.", "pɹədˈus"},
        {"Cows produce milk.", "pɹədˈus"},
        {"Such tools produce warnings.", "pɹədˈus"},
        {"Produce more energy.", "pɹədˈus"},
        {"Buy fresh produce.", "pɹˈOdus"},
        {"Local produce sells well.", "pɹˈOdus"},
        {"Farms sell produce and meat.", "pɹˈOdus"},
        // Import and export heading a clause are its verb whatever follows, but the noun of a
        // subject that a verb follows.
        {"Import patch from the upstream tree.", "ɪmpˈɔɹt"},
        {"Import one or more packages.", "ɪmpˈɔɹt"},
        {"Export settings to a file.", "ɪkspˈɔɹt"},
        {"(BETA) Import messages from the bucket.", "ɪmpˈɔɹt"},
        {"Import jobs can be used to create keys.", "ˈɪmpɔɹt"},
        {"Export tools are listed below.", "ˈɛkspɔɹt"},
        {"The import method is described below.", "ˈɪmpɔɹt"},
        // After a verb of handling data, its object.
        {"You can add objects to the bucket.", "ˈɑbʤɛkts"},
        {"The script removes objects that are unused.", "ˈɑbʤɛkts"},
        {"The job exports records to a file.", "ɹˈɛkəɹdz"},
        {"The server objects to the request.", "əbʤˈɛkts"},
        // A verb that takes an object before "to" and a verb has that object after it.
        {"Enables objects to be addressed by name.", "ˈɑbʤɛkts"},
        {"Allows records to be sorted twice.", "ɹˈɛkəɹdz"},
        {"This causes projects to fail early.", "pɹˈɑʤɛkts"},
        {"The rule forces imports to wait.", "ˈɪmpɔɹts"},
        {"It requires exports to be signed.", "ˈɛkspɔɹts"},
        {"The mode permits inserts to overwrite text.", "ˈɪnsəɹts"},
        {"The check asked rebels to leave.", "ɹˈɛbəlz"},
        {"The setting enabled objects to move freely.", "ˈɑbʤɛkts"},
        {"The flag tells records to stay.", "ɹˈɛkəɹdz"},
        // A determiner and a word that asks for no verb before the bare form make it a noun, as a
        // preposition does before the -s form; a singular noun's -s form before a plural object
        // is its verb; the contents are a noun; read after "be" and a word of degree is past.
        {"Assign the Nothing object to a variable.", "ˈɑbʤɛkt"},
        {"Move the chart object to another sheet.", "ˈɑbʤɛkt"},
        {"To convert a 2D object to a 3D rotation object, click here.", "ˈɑbʤɛkt"},
        {"It returns the next record to be written.", "ɹˈɛkəɹd"},
        {"Enter the number of vertical segments to draw.", "sˈɛɡmənts"},
        {"Aligns the cell contents to the right edge.", "kˈɑntɛnts"},
        {"Set the page contents in the dialog.", "kˈɑntɛnts"},
        {"The wizard converts documents to the new format.", "kənvˈɜɹts"},
        {"The selected records are only read, never changed.", "ɹˈɛd"},
        {"The files are only read once.", "ɹˈɛd"},
        {"Colors and objects that are hidden are not printed.", "ˈɑbʤɛkts"},
        {"The students object to the plan.", "əbʤˈɛkt"},
        // Subject to is the adjective; perfect the verb only where a verb must stand.
        {"The bell is rung (subject to the setting).", "sˈʌbʤɪkt"},
        {"Every change, subject to review, is logged.", "sˈʌbʤɪkt"},
        {"They subject the parts to tests.", "səbʤˈɛkt"},
        {"This algorithm is not perfect.", "pˈɜɹfəkt"},
        {"It is never perfect, though.", "pˈɜɹfəkt"},
        {"We want to perfect the method.", "pəɹfˈɛkt"},
        // After a word of manner, a verb; after an adjective in -ly, a noun.
        {"It can automatically convert the file.", "kənvˈɜɹt"},
        {"The script quietly records the output.", "ɹəkˈɔɹdz"},
        {"A weekly update is sent.", "ˈʌpdAt"},
        {"The family record was lost.", "ɹˈɛkəɹd"},
        // An imperative before a quantity it acts on.
        {"Combine several files into one.", "kəmbˈIn"},
        {"Compress multiple files at once.", "kəmpɹˈɛs"},
        // Construct after a determiner is the noun the dictionary lacks; concrete is stressed
        // first as adjective and noun alike.
        {"Each construct has a name.", "kˈɑnstɹəkt"},
        {"The construct is valid here.", "kˈɑnstɹəkt"},
        {"These constructs are rare.", "kˈɑnstɹəkts"},
        {"Avoid such constructs in scripts.", "kˈɑnstɹəkts"},
        {"We construct the tree first.", "kənstɹˈʌkt"},
        {"They want to construct a bridge.", "kənstɹˈʌkt"},
        // After a noun or adjective that leaves the bare verb no subject, construct is the noun;
        // after a plural subject or "and", the verb.
        {"Each language construct has a name.", "kˈɑnstɹəkt"},
        {"A syntax construct like this is rare.", "kˈɑnstɹəkt"},
        {"The loop is a common programming construct.", "kˈɑnstɹəkt"},
        {"This shell construct is not portable.", "kˈɑnstɹəkt"},
        {"A new construct was added.", "kˈɑnstɹəkt"},
        {"The students construct a model.", "kənstɹˈʌkt"},
        {"Plan it and construct it.", "kənstɹˈʌkt"},
        {"You can help construct it.", "kənstɹˈʌkt"},
        // Present after "not" is the adjective unless an object follows.
        {"The file is not present on the system.", "pɹˈɛzənt"},
        {"If the key is not present, the default is used.", "pɹˈɛzənt"},
        {"When the entry is absent or not present, nothing happens.", "pɹˈɛzənt"},
        {"The option is present in the file.", "pɹˈɛzənt"},
        {"It does not present a problem.", "pɹizˈɛnt"},
        {"We do not present them here.", "pɹizˈɛnt"},
        // An -s form between a subject and its object is the verb; a noun phrase has no object.
        {"The rule rejects the packet.", "ɹɪʤˈɛkts"},
        {"The kernel rejects it.", "ɹɪʤˈɛkts"},
        {"The script updates the index.", "əpdˈAts"},
        {"Each job records the time.", "ɹəkˈɔɹdz"},
        {"The service exports them to a file.", "ɪkspˈɔɹts"},
        {"The plugin imports all settings.", "ɪmpˈɔɹts"},
        {"This option permits the use of it.", "pəɹmˈɪts"},
        {"The factory rejects were sold cheaply.", "ɹˈiʤɛkts"},
        {"Apply all updates the same day.", "ˈʌpdAts"},
        {"The database objects are listed.", "ˈɑbʤɛkts"},
        {"It covers more advanced subjects that will help.", "sˈʌbʤɪkts"},
        {"Security updates The examples are typical.", "ˈʌpdAts"},
        // A plural subject and a preposition after it ask for the verb; wound before an object is wind's past.
        {"The colors alternate between rows.", "ˈɔltəɹnˈAt"},
        {"Workers rebel against the new rules.", "ɹəbˈɛl"},
        {"The nurse wound the bandage tightly.", "wˈWnd"},
        {"The wound healed slowly.", "wˈund"},
        {"In more concrete terms, it fails.", "kˈɑnkɹit"},
        {"Give a concrete example.", "kˈɑnkɹit"},
        {"The wall is made of concrete.", "kˈɑnkɹit"},
    };
    expectEachReadingInKokoroAndStyleTts2(sentences);
}

// Menu commands and labels: a command's verb heads them (Convert selected books, Export...), a
// verb of placing has its object before "to", live describes what is shown live, and a preset is
// the noun.
TEST(FrontEndSentences, EnglishHeteronymsInMenuCommandsAndLabels) {
    const Sentence sentences[] = {
        {"Convert selected books", "kənvˈɜɹt"},
        {"Converts plain text to HTML", "kənvˈɜɹts"},
        {"Compress...", "kəmpɹˈɛs"},
        {"Compresses images before upload", "kəmpɹˈɛsəz"},
        {"Extract chapters from the book", "ɪkstɹˈækt"},
        {"Imports Lotus spreadsheets", "ɪmpˈɔɹts"},
        {"Export...", "ɪkspˈɔɹt"},
        {"Compact database", "kəmpˈækt"},
        {"Compact disc", "kˈɑmpækt"},
        {"Imports are slow on this disk.", "ˈɪmpɔɹts"},
        {"CSV import", "ˈɪmpɔɹt"},
        {"The export dialog is open.", "ˈɛkspɔɹt"},
        {"Add tag on import", "ˈɪmpɔɹt"},
        {"Snap object to grid", "ˈɑbʤɛkt"},
        {"Push Object to the Back", "ˈɑbʤɛkt"},
        {"Fit project to width", "pɹˈɑʤɛkt"},
        {"Workers object to it.", "əbʤˈɛkt"},
        {"Live preview", "lˈIv"},
        {"Live CSS", "lˈIv"},
        {"Live and let live.", "lˈɪv"},
        {"Load preset", "pɹˈisɛt"},
        {"Manage presets", "pɹˈisɛts"},
        {"Preset the volume first.", "pɹisˈɛt"},
        // A label that runs on from another without a stop starts a clause of its own: its
        // capitalised first word before an article is the imperative; after a determiner, a name.
        {"Budget view Import a statement file.", "ɪmpˈɔɹt"},
        {"Hong Kong Dollar Convert the amount.", "kənvˈɜɹt"},
        {"Split the file into parts.", "ˈɪntu"},
        {"Open calendar Export the selected events.", "ɪkspˈɔɹt"},
        {"Alarm list Update the reminders.", "əpdˈAt"},
        {"Delete folder Construct a circle by three points.", "kənstɹˈʌkt"},
        {"Month view Present the events by week.", "pɹizˈɛnt"},
        {"The Record the band made sold well.", "ɹˈɛkəɹd"},
        {"Use the Import Alarms menu.", "ˈɪmpɔɹt"},
        {"Select a MIDI device.", "mˈɪdi"},
        // After "to" or a word of quantity the -s form is the plural noun, a verb only after its subject.
        {"Zoom to Objects", "ˈɑbʤɛkts"},
        {"Links point to contracts stored elsewhere.", "kˈɑntɹˈækts"},
        {"Add comments to projects you follow.", "pɹˈɑʤɛkts"},
        {"Share symbols between multiple projects to save time.", "pɹˈɑʤɛkts"},
        {"There are many objects to choose from.", "ˈɑbʤɛkts"},
        {"Listen to records from the sixties.", "ɹˈɛkəɹdz"},
        {"Copy the settings to exports of the board.", "ˈɛkspɔɹts"},
        {"It records to the disk.", "ɹəkˈɔɹdz"},
        // After "which" or "what" asking for a choice, the plural noun; after "which" opening a
        // clause, the verb before its preposition.
        {"Choose which records to keep after the merge.", "ɹˈɛkəɹdz"},
        {"Select which objects to display on the map.", "ˈɑbʤɛkts"},
        {"Pick what records to remove from the list.", "ɹˈɛkəɹdz"},
        {"The wizard asks which updates to install tonight.", "ˈʌpdAts"},
        {"Choose which conflicts to resolve by hand.", "kˈɑnflɪkts"},
        {"Decide what projects to import first.", "pɹˈɑʤɛkts"},
        {"An event which conflicts with another one is marked red.", "kənflˈɪkts"},
        {"The tool which records the audio runs in the background.", "ɹəkˈɔɹdz"},
        {"Is proportional to Combines the contents of cells.", "kəmbˈInz"},
        // At a label's start before a plural, counted or recorded object the word is the command;
        // before a verb, the noun of its subject, and alone or before another noun the noun.
        {"Combine sides (reverse)", "kəmbˈIn"},
        {"Combine three scans into one.", "kəmbˈIn"},
        {"Record audio with a headset.", "ɹəkˈɔɹd"},
        {"Separate images into layers.", "sˈɛpəɹˈAt"},
        {"Transfer funds from savings", "tɹænsfˈɜɹ"},
        {"Record labels are shown here.", "ɹˈɛkəɹd"},
        {"Record separator", "ɹˈɛkəɹd"},
        {"Transfer Rate", "tɹˈænsfəɹ"},
        {"Project Settings", "pɹˈɑʤɛkt"},
        {"Object types are listed below", "ˈɑbʤɛkt"},
        {"Transfer fees cannot be refunded.", "tɹˈænsfəɹ"},
        {"Live streams are cached.", "lˈIv"},
        // Rejects told by nothing is the verb, but a subject before "were" the noun.
        {"A mail filter which rejects spam", "ɹɪʤˈɛkts"},
        {"Old rejects were recycled.", "ɹˈiʤɛkts"},
        // Read has no noun of its own: before a noun it is said as the present.
        {"No read permission for this folder.", "ɹˈid"},
        {"The read speed of the drive", "ɹˈid"},
        {"Show the disk read errors.", "ɹˈid"},
        {"A read of the sector failed.", "ɹˈid"},
        {"They read the label yesterday.", "ɹˈɛd"},
        {"The file can not be read", "ɹˈɛd"},
    };
    expectEachReadingInKokoroAndStyleTts2(sentences);
}

// Words of formal and technical text that the dictionary lacks or misspeaks: the there-, where-
// and here- words stress their particle, and key names written short are said in full.
TEST(FrontEndSentences, EnglishWordsTheDictionaryLacksOrMisspeaks) {
    const Sentence sentences[] = {
        {"The terms thereof are binding.", "ðɛɹˈʌv"},
        {"The land whereof I spoke is gone.", "wɛɹˈʌv"},
        {"They agreed thereto in writing.", "ðɛɹtˈu"},
        {"The rights hereunder are reserved.", "hɪɹˈʌndəɹ"},
        {"No part hereof may be copied.", "hɪɹˈʌv"},
        {"Any income therefrom is taxed.", "ðɛɹfɹˈʌm"},
        {"Attach the forms hereto.", "hɪɹtˈu"},
        {"The means wherewith to pay were lacking.", "wɛɹwˈɪð"},
        {"Read the project wiki first.", "wˈɪki"},
        {"The Postfix server is down.", "pˈOstfɪks"},
        {"Debian bullseye was released.", "bˈʊlzI"},
        {"Press Ctrl and C together.", "kəntɹˈOl"},
        {"Press Esc to close it.", "ɪskˈAp"},
        {"Sync the IMAP folders.", "ˈImˌæp"},
        {"Plug in two webcams.", "wˈɛbkˌæmz"},
        {"Choose a Webcam first.", "wˈɛbkˌæm"},
        // A word the dictionary lacks whole but holds the words of, said as them, not by the model.
        {"Type a keyword here.", "kˈiwˌɜɹd"},
        {"Read the README first.", "ɹˈidmˌi"},
        {"Reboot the machine.", "ɹˌibˈut"},
        {"Unmount it before you unplug it.", "ˌʌnmˈWnt"},
        {"Use the prebuilt images.", "pɹˌibˈɪlt"},
        {"The transposition is done.", "tɹˌænzpəzˈɪʃən"},     // -ition draws the stress
        {"The superdominant chord follows.", "sˌupəɹdˈɑmənənt"},  // super- before an adjective
        {"Open the submenu.", "sˈʌbmˌɛnju"},                   // sub- in a noun
        // De- and con- are prefixes, not words (not dest ripe, des kew, con joint), and make verbs.
        {"Run Destripe on the scan.", "dˌistɹˈIp"},
        {"Then deskew the page.", "dˌiskjˈu"},
        {"The two sets are conjoint.", "kənʤˈYnt"},
        {"You must decompress it.", "dˌikəmpɹˈɛs"},
        // Re- before a known word is again, not the start of a first word (rein stalled, reen coded).
        {"They reinstalled it.", "ɹˌiɪnstˈɔld"},
        {"Reinstall the package.", "ɹˌiɪnstˈɔl"},
        {"The files are reencoded.", "ɹˌiɛnkˈOdɪd"},
        // Re- before a hyphen is again, not the note of the scale.
        {"They re-install it.", "ɹˌi"},
        {"You can re-enable it later.", "ɹˌi"},
        {"Avoid a re-installation now.", "ɹˌi"},
        // Re- (again) before a word read either way makes the verb, not the wind that blows.
        {"Rewind the tape.", "ɹˌiwˈInd"},
        {"Reclose the valve after use.", "ɹˌiklˈOz"},
        {"We will rerecord the intro.", "ɹˌiɹəkˈɔɹd"},
        {"They reestimate the cost every year.", "ɹˌiˈɛstəmˈAt"},
        // After a determiner it is the noun, but for a noun that is another word (no wind that blows).
        {"Our reestimate of the cost is higher.", "ɹˌiˈɛstəmət"},
        {"The reestimate came in at noon.", "ɹˌiˈɛstəmət"},
        {"A rerecord of the album is planned.", "ɹˌiɹˈɛkəɹd"},
        {"His rerecord of the song sold well.", "ɹˌiɹˈɛkəɹd"},
        {"The rewind button sticks.", "ɹˌiwˈInd"},
        // A piece read either way is read as the pieces beside it ask: the verb before in, only
        // and write; the metal before free; the adjective before action.
        {"Add a short lead-in to the song.", "lˈid"},
        {"Mount the disk read-only.", "ɹˈid"},
        {"Open it in read-write mode.", "ɹˈid"},
        {"Use lead-free solder.", "lˈɛd"},
        // Use heading a clause is the command, but the noun of a heading before "of".
        {"Use lead-free solder.", "jˈuz"},
        {"Use caution near the edge.", "jˈuz"},
        {"Use of force is banned.", "jˈus"},
        {"It is a live-action film.", "lˈIv"},
        // Told by nothing, lead in a compound is the metal; the verb before its particle or the one in front.
        {"The pipes were lead-lined.", "lˈɛd"},
        {"He bought a lead-glass vase.", "lˈɛd"},
        {"The wall had lead-coloured stains under a lead-grey sky.", "lˈɛd"},
        {"Check the lead-time first.", "lˈid"},
        {"She is the lead-singer now.", "lˈid"},
        {"Play the lead-out groove.", "lˈid"},
    };
    expectEachReadingInKokoroAndStyleTts2(sentences);
}

// Each sentence whole through the Kokoro front end without a model and through StyleTTS2's.
template <std::size_t N>
void expectEachSentenceInKokoroAndStyleTts2(const Sentence (&sentences)[N]) {
    const KokoroAneEnglishPhonemizer kokoro{englishLexicon().lower, englishLexicon().caseSensitive, {}, {}};
    const StyleTTS2Phonemizer styleTts2(englishLexicon().lower, englishLexicon().caseSensitive);
    const auto none = [](const std::string&) { return std::optional<KokoroAneEnglishPhonemizer::Tokens>(); };
    for (const auto& [text, phonemes] : sentences) {
        EXPECT_EQ(kokoro.phonemize(EnglishTextNormalizer::normalizeForFrontend(text), none), phonemes) << text;
        EXPECT_EQ(styleTts2.phonemize(text), StyleTTS2Phonemizer::expandLexiconShorthand(phonemes) + " .") << text;
    }
}

// Capitals among lower-case words are letters unless said as a word or part of a shouted run.
TEST(FrontEndSentences, EnglishCapitalsAmongLowerCaseWordsAreSpelled) {
    const Sentence sentences[] = {
        {"The CAT scan was clear.", "ðə sˈi ˈA tˈi skˈæn wˈɑz klˈɪɹ"},
        {"My new OS boots fast.", "mˈI nˈu ˈO ˈɛs bˈuts fˈæst"},
        {"Call the ER now.", "kˈɔl ðə ˈi ˈɑɹ nˈW"},
        {"He got an MA in history.", "hˈi ɡˈɑt ˈæn ˈɛm ˈA ɪn hˈɪstəɹi"},
        {"She works in IT support.", "ʃˈi wˈɜɹks ɪn ˈI tˈi səpˈɔɹt"},
        {"They moved to L.A. last year.", "ðˈA mˈuvd tˈu ˈɛl ˈA lˈæst jˈɪɹ"},
        // However many there are where each opens a phrase of its own; a list of them is keywords.
        {"The WHO and the UN met in L.A.", "ðə dˈʌbəlju ˈAʧ ˈO ˈænd ðə jˈu ˈɛn mˈɛt ɪn ˈɛl ˈA"},
        {"The IT guy at the US office in L.A. helped.", "ðə ˈI tˈi ɡˈI ˈæt ðə jˈu ˈɛs ˈɔfəs ɪn ˈɛl ˈA hˈɛlpt"},
        {"Pick SUM or MAX or MIN here.", "pˈɪk sˈʌm ˈɔɹ mˈæks ˈɔɹ mˈɪn hˈɪɹ"},
        {"The PIN and the RAM are fine.", "ðə pˈɪn ˈænd ðə ɹˈæm ˈɑɹ fˈIn"},
        {"WE ARE OPEN ALL DAY.", "wˈi ˈɑɹ ˈOpən ˈɔl dˈA"},
        {"I did NOT say that.", "ˈI dˈɪd nˈɑt sˈA ðˈæt"},
        // Among other capitals too: OS is no bone.
        {"Both BSD and GNU ship an OS.", "bˈOθ bˈi ˈɛs dˈi ˈænd ɡnˈu ʃˈɪp ˈæn ˈO ˈɛs"},
        {"The os module is loaded.", "ðə ˈO ˈɛs mˈɑʤul ˈɪz lˈOdəd"},
        {"The GNU tools are free.", "ðə ɡnˈu tˈulz ˈɑɹ fɹˈi"},
        {"The GNOME desktop runs on Debian.", "ðə nˈOm dˈɛsktˈɑp ɹˈʌnz ˈɑn dˈɛbiən"},
        // JPEG and GUI as their users say them, among lower-case words too; HTML stays letters.
        {"Open the GUI and the JPEG viewer.", "ˈOpən ðə ɡˈui ˈænd ðə ʤˈApɛɡ vjˈuəɹ"},
        {"Export all pages as JPEGs without a GUI.", "ɪkspˈɔɹt ˈɔl pˈAʤəz ˈæz ʤˈApɛɡz wɪθˈWt ə ɡˈui"},
        {"Send the HTML file.", "sˈɛnd ðə ˈAʧ tˈi ˈɛm ˈɛl fˈIl"},
        // Beside a long shouted word short capitals are shouted words.
        {"SEE Uncle Tom lead them to FREEDOM.", "sˈi ˈʌŋkəl tˈɑm lˈid ðˈɛm tˈu fɹˈidəm"},
        {"RUN to the EXITS now.", "ɹˈʌn tˈu ðə ˈɛɡzɪts nˈW"},
        // A short word in capitals for stress is a word without a shouted word beside it ...
        {"SEE Uncle Tom now.", "sˈi ˈʌŋkəl tˈɑm nˈW"},
        {"I am SO tired tonight.", "ˈI ˈæm sˈO tˈIəɹd tənˈIt"},
        {"I know WHY you came.", "ˈI nˈO wˈI jˈu kˈAm"},
        {"She is OUR best friend.", "ʃˈi ˈɪz ˈWəɹ bˈɛst fɹˈɛnd"},
        // ... and an initialism that is also a word stays letters beside one.
        {"Call IT SUPPORT if the printer jams.", "kˈɔl ˈI tˈi səpˈɔɹt ˈɪf ðə pɹˈɪntəɹ ʤˈæmz"},
        {"The WHO WARNING came late.", "ðə dˈʌbəlju ˈAʧ ˈO wˈɔɹnɪŋ kˈAm lˈAt"},
        // Capitals without a vowel letter are not shouted: letters, not the lexicon's mount or doctor.
        {"Import a SWIFT MT940 file.", "ɪmpˈɔɹt ə swˈɪft ˈɛm tˈi nˈIn fˈɔɹ zˈɪɹO fˈIl"},
        {"Choose the BACKUP DR site.", "ʧˈuz ðə bˈækˈʌp dˈi ˈɑɹ sˈIt"},
        // An ID among other initialisms is still its letters, not the id.
        {"Add the PCI ID of this USB board.", "ˈæd ðə pˈi sˈi ˈI ˈI dˈi ˈʌv ðˈɪs jˈu ˈɛs bˈi bˈɔɹd"},
        {"Use the GPU ID and the PCI ID.", "jˈuz ðə ʤˈi pˈi jˈu ˈI dˈi ˈænd ðə pˈi sˈi ˈI ˈI dˈi"},
        // A lower-case word without a vowel letter is letters, not left to the model.
        {"It runs at 60 fps.", "ˈɪt ɹˈʌnz ˈæt sˈɪksti ˈɛf pˈi ˈɛs"},
        {"Open the src folder.", "ˈOpən ðə ˈɛs ˈɑɹ sˈi fˈOldəɹ"},
        // Degrees written with a small letter are their letters too.
        {"She has a PhD in physics.", "ʃˈi hˈæz ə pˈi ˈAʧ dˈi ɪn fˈɪzɪks"},
        {"He got his PhD.", "hˈi ɡˈɑt hˈɪz pˈi ˈAʧ dˈi"},
        {"He holds a BSc and an MSc.", "hˈi hˈOldz ə bˈi ˈɛs sˈi ˈænd ˈæn ˈɛm ˈɛs sˈi"},
        {"My PhD thesis is done.", "mˈI pˈi ˈAʧ dˈi θˈisəs ˈɪz dˈʌn"},
    };
    expectEachSentenceInKokoroAndStyleTts2(sentences);
}

// A mixed-case name the lexicon lacks whole is said word by word from the lexicon, not handed
// whole to the model; so is the plural of capitals.
TEST(FrontEndSentences, EnglishMixedCaseWordsAreSaidWordByWord) {
    const KokoroAneEnglishPhonemizer kokoro{englishLexicon().lower, englishLexicon().caseSensitive, {}, {}};
    const StyleTTS2Phonemizer styleTts2(englishLexicon().lower, englishLexicon().caseSensitive);
    std::vector<std::string> asked;
    const auto model = [&](const std::string& key) {
        asked.push_back(key);
        return std::optional<KokoroAneEnglishPhonemizer::Tokens>();
    };
    const Sentence sentences[] = {
        {"Raise a ValueError here.", "ɹˈAz ə vˈælju ˈɛɹəɹ hˈɪɹ"},
        {"Create an SSLContext first.", "kɹiˈAt ˈæn ˈɛs ˈɛs ˈɛl kˈɑntɛkst fˈɜɹst"},
        {"The NullImporter class is new.", "ðə nˈʌl ɪmpˈɔɹtəɹ klˈæs ˈɪz nˈu"},
        {"Open KMail and read it.", "ˈOpən kˈA mˈAl ˈænd ɹˈid ˈɪt"},
        {"Press ShiftTab to go back.", "pɹˈɛs ʃˈɪft tˈæb tˈu ɡˈO bˈæk"},
        {"Both URLs and CDs work.", "bˈOθ jˈu ˈɑɹ ˈɛlz ˈænd sˈidˈiz wˈɜɹk"},
        {"MySQL needs OpenSSL.", "mˈI ˈɛs kjˈu ˈɛl nˈidz ˈOpən ˈɛs ˈɛs ˈɛl"},
        {"Pick sRGB on macOS.", "pˈɪk ˈɛs ˈɑɹ ʤˈi bˈi ˈɑn mˈæk ˈO ˈɛs"},
        {"Open it in LibreOffice.", "ˈOpən ˈɪt ɪn lˈibɹə ˈɔfəs"},
    };
    for (const auto& [text, phonemes] : sentences) {
        EXPECT_EQ(kokoro.phonemize(EnglishTextNormalizer::normalizeForFrontend(text), model), phonemes) << text;
        EXPECT_EQ(styleTts2.phonemize(text), StyleTTS2Phonemizer::expandLexiconShorthand(phonemes) + " .") << text;
    }
    EXPECT_TRUE(asked.empty()) << asked.front();
    // A word of the name the lexicon lacks, or holds only as an abbreviation, is the model's alone.
    EXPECT_EQ(kokoro.phonemize("Set the depType field.", [&](const std::string& key) {
        asked.push_back(key);
        return std::optional<KokoroAneEnglishPhonemizer::Tokens>({"d", "ˈɛ", "p"});
    }), "sˈɛt ðə dˈɛp tˈIp fˈild");
    EXPECT_EQ(asked, (std::vector<std::string>{"dep"}));
}

// Words of Unix and C manuals that no dictionary holds are said as their users say them, from the
// lexicon's words and letter names, not handed to the model (which sounds out stdin or glibc).
TEST(FrontEndSentences, EnglishManualWordsAreSaidAsTheirUsersSayThem) {
    const Sentence sentences[] = {
        {"Redirect stdout and keep stderr.",
         "ɹˈidəɹˈɛkt stˈændəɹd ˈWt ˈænd kˈip stˈændəɹd ˈɛɹəɹ"},
        {"Check errno after mmap fails.", "ʧˈɛk ˈɛɹ nˈO ˈæftəɹ ˈɛm mˈæp fˈAlz"},
        {"Add it to fstab and rebuild the initrd.", "ˈæd ˈɪt tˈu ˈɛf ˈɛs tˈæb ˈænd ɹibˈɪld ðə ɪn ˈɪt ˈɑɹ dˈi"},
        {"Each ioctl and sysctl call is logged.", "ˈiʧ ˈI ˈO kəntɹˈOl ˈænd sˈɪs kəntɹˈOl kˈɔl ˈɪz lˈɔɡd"},
        {"Use snprintf and not sprintf or printf.", "jˈuz ˈɛs ˈɛn pɹˈɪnt ˈɛf ˈænd nˈɑt ˈɛs pɹˈɪnt ˈɛf ˈɔɹ pɹˈɪnt ˈɛf"},
        {"Programs that call setuid or getpid.", "pɹˈOɡɹˈæmz ðˈæt kˈɔl sˈɛt jˈu ˈI dˈi ˈɔɹ ɡˈɛt pˈi ˈI dˈi"},
        {"The postinst and prerm scripts run.", "ðə pˈOst ɪnstˈɔl ˈænd pɹˈi ˈɑɹ ˈɛm skɹˈɪpts ɹˈʌn"},
        {"Link glibc and the pthread library.", "lˈɪŋk ʤˈi lˈɪb sˈi ˈænd ðə pˈi θɹˈɛd lˈIbɹˈɛɹi"},
        {"Read dmesg and run ldconfig.", "ɹˈid dˈi mˈɛsəʤ ˈænd ɹˈʌn ˈɛl dˈi kənfˈɪɡ"},
        {"Both ioctls and cgroups are listed.", "bˈOθ ˈI ˈO kəntɹˈOlz ˈænd sˈi ɡɹˈups ˈɑɹ lˈɪstəd"},
        // The error numbers' names: E and the rest.
        {"It fails with EINVAL or EFAULT.", "ˈɪt fˈAlz wˈɪð ˈi ɪn vˈæl ˈɔɹ ˈi fˈɔlt"},
        {"Retry on EAGAIN and EINTR.", "ɹitɹˈI ˈɑn ˈi əɡˈɛn ˈænd ˈi ɪntˈɜɹ"},
        {"Then ESRCH and EBADF follow.", "ðˈɛn ˈi sˈɜɹʧ ˈænd ˈi bˈæd ˈɛf fˈɑlO"},
        // sid alone is Debian's unstable release, a word.
        {"Look in usr and sbin on sid.", "lˈʊk ɪn jˈuzəɹ ˈænd ˈɛs bˈɪn ˈɑn sˈɪd"},
        // Python's sys module, and the calls that change a file's owner and group.
        {"Import os and sys first.", "ɪmpˈɔɹt ˈO ˈɛs ˈænd sˈɪs fˈɜɹst"},
        // A format's conversions: the sign is said, not dropped.
        {"Use printf with %s and %5.2f here.", "jˈuz pɹˈɪnt ˈɛf wˈɪð pəɹsˈɛnt ˈɛs ˈænd pəɹsˈɛnt fˈIv pˈYnt tˈu ˈɛf hˈɪɹ"},
        {"Use chown and then chgrp.", "jˈuz sˈi ˈAʧ ˈOn ˈænd ðˈɛn sˈi ˈAʧ ɡɹˈup"},
        // Names glued from pieces the dictionary lacks alone (perm, mem, dir, dev, mod).
        {"The open call returned EPERM.", "ðə ˈOpən kˈɔl ɹɪtˈɜɹnd ˈi pˈɜɹm"},
        {"It gives ENOMEM or ENODEV.", "ˈɪt ɡˈɪvz ˈi nˈO mˈɛm ˈɔɹ ˈi nˈO dˈɛv"},
        {"Files give ENOTDIR and folders EISDIR.", "fˈIlz ɡˈɪv ˈi nˈɑt dˈɜɹ ˈænd fˈOldəɹz ˈi ˈɪz dˈɜɹ"},
        {"Run chmod and then fchmod.", "ɹˈʌn sˈi ˈAʧ mˈɑd ˈænd ðˈɛn ˈɛf sˈi ˈAʧ mˈɑd"},
        {"Call mkdir or chdir and rmdir.", "kˈɔl ˈɛm kˈA dˈɜɹ ˈɔɹ sˈi ˈAʧ dˈɜɹ ˈænd ˈɑɹ ˈɛm dˈɜɹ"},
        {"Both chmods failed so lchown ran.", "bˈOθ sˈi ˈAʧ mˈɑdz fˈAld sˈO ˈɛl sˈi ˈAʧ ˈOn ɹˈæn"},
    };
    expectEachSentenceInKokoroAndStyleTts2(sentences);
}

// The manager's first step for the other languages: Verbalith's normalizer, the text itself
// when it gives nothing.
std::string normalized(std::string_view text, std::string_view language) {
    return verbalithNormalize(text, language).value_or(std::string(text));
}

TEST(FrontEndSentences, French) {
    // No neural model here either: a word the lexicon lacks is reported.
    std::vector<std::string> missing;
    FrenchG2P g2p(KokoroAneLexicon::load(kokoro / "fr_lexicon_cache.json"), [&](const std::string& word) {
        missing.push_back(word);
        return std::optional<std::string>();
    });
    const Sentence sentences[] = {
        {"Il est arrivé à 10 heures.", "il ɛt aʁivˈe a dˈiz ˈœʁ."},
        // Ier after an article is the ordinal before its noun.
        {"Le Ier arrondissement est au centre.", "lə pʁəmjˈɛʁ aʁɔ̃dismˈɑ̃ ɛt o sˈɑ̃tʁ."},
        {"La Ire République est née.", "la pʁəmjˈɛʁ ʁepyblˈik ɛ nˈe."},
        {"J'ai 6 chats.", "ʒˈe sˈi ʃˈa."},
        {"Dix minutes suffisent.", "dˈi minˈyt syfˈiz."},
        {"Il reste 6 places.", "il ʁˈɛst sˈi plˈas."},
        {"Elle a 18 ans.", "ɛl a dˈizyˈit ˈɑ̃."},
        {"Le train part à 18 h 30.", "lə tʁˈɛ̃ pˈaʁ a dˈizyˈit ˈœʁ tʁˈɑ̃t."},
        {"Nous sommes le 14 juillet.", "nu sɔm lə katˈɔʁz ʒyijˈɛ."},
        {"Ça coûte 25 euros.", "sa kˈut vˈɛ̃tsˈɛ̃k øʁˈo."},
        {"Il y a 3 ans, j'habitais à Paris.", "il i a tʁwˈaz ˈɑ̃, ʒabitˈɛ a paʁˈi."},
        {"Le 1er mai est férié.", "lə pʁəmjˈe mˈɛ ɛ feʁjˈe."},
        {"M. Bernard et Mme Martin sont là.", "məsjˈø bɛʁnˈaʁ e madˈam maʁtˈɛ̃ sˈɔ̃ lˈa."},
        {"Environ 50 % des gens sont d'accord.", "ɑ̃viʁˈɔ̃ sɛ̃kˈɑ̃t puʁ sˈɑ̃ de ʒˈɑ̃ sˈɔ̃ dakˈɔʁ."},
        {"Il a couru 10 kilomètres.", "il a kuʁˈy dˈi kilomˈɛtʁ."},
        {"Page 19, chapitre 2.", "pˈaʒ dˈiznˈœf, ʃapˈitʁ dˈø."},
        {"Le Dr Martin arrive.", "lə dɔktˈœʁ maʁtˈɛ̃ aʁˈiv."},
        {"Nous avons huit amis.", "nuz avˈɔ̃ yˈit amˈi."},
        {"Il a huit jours de congé.", "il a yˈi ʒˈuʁ də kɔ̃ʒˈe."},
        {"Les haricots sont verts.", "le aʁikˈo sˈɔ̃ vˈɛʁ."},
        {"C'est un bon ami.", "sɛt œ̃ bˈɔ̃n amˈi."},
        {"Je suis allé à l'école.", "ʒə syˈi alˈe a lekˈɔl."},
        {"Aujourd'hui, il fait beau.", "oʒuʁdyˈi, il fˈɛ bˈo."},
        {"Il fait 30 degrés.", "il fˈɛ tʁˈɑ̃t dəɡʁˈe."},
        {"Rendez-vous à 15 heures.", "ʁɑ̃dˈevˈu a kˈɛ̃z ˈœʁ."},
        {"Mon ami habite à Bordeaux.", "mɔ̃n amˈi abˈit a bɔʁdˈo."},
        {"Elle parle anglais et français.", "ɛl pˈaʁl ɑ̃ɡlˈɛ e fʁɑ̃sˈɛ."},
        {"Nous partons le 3 mars.", "nu paʁtˈɔ̃ lə tʁwˈa mˈaʁs."},
        {"Ils ont deux enfants.", "ilz ˈɔ̃ dˈøz ɑ̃fˈɑ̃."},
        {"Je n'ai pas le temps.", "ʒə nˈe pa lə tˈɑ̃."},
        {"L'hôtel est près de la gare.", "lotˈɛl ɛ pʁɛ də la ɡˈaʁ."},
        {"Il était une fois.", "il etˈɛt yn fwˈa."},
        {"Vingt et un jours plus tard.", "vˈɛ̃t e œ̃ ʒˈuʁ ply tˈaʁ."},
        {"Le 6 avril, il pleuvait.", "lə sˈiz avʁˈil, il pløvˈɛ."},
        {"Dix-sept personnes sont venues.", "dˈisˈɛt pɛʁsˈɔn sˈɔ̃ vənˈy."},
        {"Ils sont six.", "il sˈɔ̃ sˈis."},
        {"Elle a vingt-six ans.", "ɛl a vˈɛ̃tsˈiz ˈɑ̃."},
        {"Elle a dix-huit chats.", "ɛl a dˈizyˈi ʃˈa."},
        {"Bonjour, comment vas-tu ?", "bɔ̃ʒˈuʁ, kɔmˌɑ̃ vˈaty ?"},
        {"Merci beaucoup, à demain !", "mɛʁsˈi bokˈu, a dəmˈɛ̃ !"},
        {"Il y a 100 personnes.", "il i a sˈɑ̃ pɛʁsˈɔn."},
        {"C'est le 2 juin.", "sɛ lə dˈø ʒyˈɛ̃."},
        // The normalizer writes its numbers, ordinals and units without accents: said as the words.
        {"Il fait 0 degré dehors.", "il fˈɛ zeʁˈo dəɡʁˈe dəˈɔʁ."},
        {"C'est la 5e fois.", "sɛ la sɛ̃kjˈɛm fwˈa."},
        {"La table mesure 80 cm.", "la tˈabl məzˈyʁ kˈatʁvˈɛ̃ sɑ̃timˈɛtʁ."},
        {"Elle est arrivée 1re.", "ɛl ɛt aʁivˈe pʁəmjˈɛʁ."},
        {"Il fait -3 °C ce matin.", "il fˈɛ mwˈɛ̃ tʁwˈa dəɡʁˈe sɛlsjˈys sə matˈɛ̃."},
        {"Le 9e étage est fermé.", "lə nøvjˈɛm etˈaʒ ɛ fɛʁmˈe."},
        {"La piscine fait 50 m de long.", "la pisˈin fˈɛ sɛ̃kˈɑ̃t mˈɛtʁ də lˈɔ̃."},
        {"Il a gagné la 8e course.", "il a ɡanjˈe la yitjˈɛm kˈuʁs."},
        {"Le disque contient 4 GB.", "lə dˈisk kɔ̃tjˈɛ̃ kˈatʁ ʒiɡaɔktˈɛ."},
        {"Il reste 2 MB.", "il ʁˈɛst dˈø meɡaɔktˈɛ."},
        // Shortenings beside a number.
        {"La pièce fait 12 m2.", "la pjˈɛs fˈɛ dˈuz mˈɛtʁ kaʁˈe."},
        {"J'habite au n° 9.", "ʒabˈit o nymeʁˈo nˈœf."},
        {"Le 14 févr. 2023.", "lə katˈɔʁz fevʁiˈe dˈø mˈil vˈɛ̃ttʁwˈa."},
        {"Lisez le chap. 4.", "lizˈe lə ʃapˈitʁ kˈatʁ."},
        {"Un terrain de 2 ha.", "œ̃ tɛʁˈɛ̃ də dˈøz ɛktˈaʁ."},
        // An adjective in -er says its r before a vowel, not before a consonant.
        {"Il habite au premier étage.", "il abˈit o pʁəmjˈɛʁ etˈaʒ."},
        {"C'est le dernier arrêt du bus.", "sɛ lə dɛʁnjˈɛʁ aʁˈɛ dy bˈys."},
        {"Elle a un léger accent du sud.", "ɛl a œ̃ leʒˈɛʁ aksˈɑ̃ dy sˈyd."},
        {"Le premier jour de classe.", "lə pʁəmjˈe ʒˈuʁ də klˈas."},
        // Without its noun it keeps the r silent before a verb or a preposition.
        {"Le premier est arrivé.", "lə pʁəmjˈe ɛt aʁivˈe."},
        {"Le dernier a gagné.", "lə dɛʁnjˈe a ɡanjˈe."},
        {"Le premier à partir.", "lə pʁəmjˈe a paʁtˈiʁ."},
        {"Le dernier avion décolle.", "lə dɛʁnjˈɛʁ avjˈɔ̃ dekˈɔl."},
        // Signs the voice has no sound for are said by their names; an underscore only inside a name.
        {"Si a=b alors.", "sˈi a eɡˈal bˈe alˈɔʁ."},
        {"Le format %s du fichier.", "lə fɔʁmˈa puʁ sˈɑ̃ ɛs dy fiʃjˈe."},
        // A conversion's flags are not said, nor glued to the sign's word.
        {"Le format %'d groupe les milliers.", "lə fɔʁmˈa puʁ sˈɑ̃ de ɡʁˈup le miljˈe."},
        {"Le motif %+d montre le signe.", "lə motˈif puʁ sˈɑ̃ de mˈɔ̃tʁ lə sˈiɲ."},
        {"Le format %#x ajoute le préfixe.", "lə fɔʁmˈa puʁ sˈɑ̃ ˈiks aʒˈut lə pʁefˈiks."},
        // A field taken by name is said by its name's words and its conversion.
        {"Ouvert par %(nom)s.", "uvˈɛʁ paʁ puʁ sˈɑ̃ nˈɔ̃ ˈɛs."},
        {"Le %(date_de_naissance)s à %(lieu)s.", "lə puʁ sˈɑ̃ dˈat də nɛsˈɑ̃s ɛs a puʁ sˈɑ̃ ljˈø ˈɛs."},
        {"Il reste %(nombre)d fichiers.", "il ʁˈɛst puʁ sˈɑ̃ nˈɔ̃bʁ de fiʃjˈe."},
        {"Le service R&D.", "lə sɛʁvˈis ˈɛʁ e dˈe."},
        {"1+1=2", "œ̃ plˈys œ̃n eɡˈal dˈø"},
        {"La variable nom_de_fichier.", "la vaʁjˈabl nˈɔ̃ tiʁˈɛ bˈa də tiʁˈɛ bˈa fiʃjˈe."},
        {"Fichier (_F).", "fiʃjˈe (ˈɛf)."},
        // After a subject pronoun, se or ne a word in -ent is the verb, its ending silent; the
        // adjective and the noun spelled like it keep theirs.
        {"Les étapes se déroulent ici.", "lez etˈap sə deʁˈult isˈi."},
        {"Ils excellent dans ce domaine.", "ilz ɛksˈɛl dɑ̃ sə domˈɛn."},
        {"Elles consomment peu.", "ɛl kɔ̃sˈɔm pˈø."},
        {"Les menus ne ferment pas.", "le mənˈy nə fˈɛʁm pˈa."},
        {"Les icônes s'affichent.", "lez ikˈoːn safˈiʃ."},
        {"Le vent violent souffle.", "lə vˈɑ̃ vjolˈɑ̃ sˈufl."},
        {"Un ferment lactique.", "œ̃ fɛʁmˈɑ̃ laktˈik."},
        {"Il est excellent.", "il ɛt ɛksɛlˈɑ̃."},
        {"Aucun clic ne survient.", "okˈœ̃ klˈik nə syʁvjˈɛ̃."},
        // So after a plural subject, a determiner and words in -s or -x; after a singular or none
        // the noun and the adjective stay.
        {"Les processus consomment trop.", "le pʁosɛsˈys kɔ̃sˈɔm tʁˈo."},
        {"Les courbes convergent vers zéro.", "le kˈuʁb kɔ̃vˈɛʁʒ vɛʁ zeʁˈo."},
        {"Ces données résident ici.", "se dɔnˈe ʁezˈidt isˈi."},
        {"Plusieurs facteurs influent.", "plyzjˌœʁ faktˈœʁz ɛ̃flˈy."},
        {"Les deux flux confluent.", "le dˈø flˈy kɔ̃flˈy."},
        {"Le président parle.", "lə pʁezidˈɑ̃ pˈaʁl."},
        {"Des lignes convergent ici.", "de lˈinj kɔ̃vˈɛʁʒt isˈi."},
        {"Un fleuve affluent coule.", "œ̃ flˈøv aflyˈɑ̃ kˈul."},
        {"Des instructions comment faire.", "dez ɛ̃stʁyksjˈɔ̃ kɔmˌɑ̃ fˈɛʁ."},
        // A verb the lexicon holds with its ending silent keeps the lexicon's reading.
        {"Les disques disposent d'un outil.", "le dˈisk dispˈoz dœ̃n utˈi."},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(g2p.phonemize(normalized(text, "fr")), phonemes) << text;
    EXPECT_TRUE(missing.empty()) << missing.front();
}

// Hyphenated names: each part as the lexicon or the model says it, a Saint's t before a vowel,
// and no liaison from a name's last letter into the next word.
TEST(FrontEndSentences, FrenchHyphenatedNames) {
    const std::map<std::string, std::string> model = {
        {"étienne", "etjɛn"}, {"yves", "iv"}, {"omer", "ɔmɛʁ"}, {"luc", "lyk"}, {"ouen", "wɛ̃"},
        {"denis", "dəni"},    {"thérèse", "teʁɛz"}, {"paul", "pɔl"}, {"anne", "an"}, {"châlons", "ʃalɔ̃"},
        {"aix", "ɛks"},       {"provence", "pʁɔvɑ̃s"}};
    std::vector<std::string> asked;
    FrenchG2P g2p(KokoroAneLexicon::load(kokoro / "fr_lexicon_cache.json"), [&](const std::string& word) {
        asked.push_back(word);
        const auto found = model.find(platform::unicode::lowercased(word));
        return found == model.end() ? std::optional<std::string>() : std::optional(found->second);
    });
    const Sentence sentences[] = {
        {"Il vit à Saint-Étienne.", "il vˈi a sˈɛ̃tetjˈɛn."},
        {"Pierre-Yves est là.", "pjˈɛʁˈiv ɛ lˈa."},
        {"Saint-Omer et Saint-Ouen.", "sˈɛ̃tomˈɛʁ e sˈɛ̃twˈɛ̃."},
        {"Jean-Luc arrive.", "ʒˈɑ̃lˈyk aʁˈiv."},
        {"Marie-Thérèse et Jean-Paul ont un ami.", "maʁˈiteʁˈɛz e ʒˈɑ̃pˈɔl ˈɔ̃t œ̃n amˈi."},
        {"Sainte-Anne est loin.", "sˈɛ̃tˈan ɛ lwˈɛ̃."},
        {"Jean-Pierre est venu.", "ʒˈɑ̃pjˈɛʁ ɛ vənˈy."},
        {"Jean-Louis est là.", "ʒˈɑ̃lwˈi ɛ lˈa."},
        // One capitalised part after the hyphen is a name too.
        {"Il habite à saint-Denis.", "il abˈit a sˈɛ̃dənˈi."},
        // A numeral after a hyphenated name goes by its last part.
        {"Jean-Paul II est venu.", "ʒˈɑ̃pˈɔl dˈøz ɛ vənˈy."},
        // and stays whole beside a year, whose words have hyphens of their own
        {"Jean-Paul II fut élu en 1978.", "ʒˈɑ̃pˈɔl dˈø fˈy elˈy ɑ̃ mˈil nˈœf sˈɑ̃ swasˈɑ̃tdˈisyˈit."},
        {"Jean XXIII fut élu en 1958.", "ʒˈɑ̃ vˈɛ̃ttʁwˈa fˈy elˈy ɑ̃ mˈil nˈœf sˈɑ̃ sɛ̃kˈɑ̃tyˈit."},
        // A lower-case compound keeps its liaison; a place's name makes none into its "en".
        {"Dix-huit ans.", "dˈizyˈit ˈɑ̃."},
        {"Elle vit à Châlons-en-Champagne.", "ɛl vˈi a ʃalˈɔ̃ɑ̃ʃɑ̃pˈaɲ."},
        {"Nous visitons Aix-en-Provence demain.", "nu vizitˈɔ̃z ˈɛksɑ̃pʁovˈɑ̃s dəmˈɛ̃."},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(g2p.phonemize(normalized(text, "fr")), phonemes) << text;
    // Each part the lexicon lacks reaches the model alone.
    for (const char* part : {"étienne", "yves", "omer", "ouen", "luc"})
        EXPECT_NE(std::find(asked.begin(), asked.end(), part), asked.end()) << part;
}

// French written without its accents is said as the word with them; where two spellings fit,
// the adjective or noun in -ént, whose ending is said, over the verb in -èrent, whose is silent.
TEST(FrontEndSentences, FrenchWrittenWithoutAccents) {
    FrenchG2P g2p(KokoroAneLexicon::load(kokoro / "fr_lexicon_cache.json"),
                  [](const std::string&) { return std::optional<std::string>(); });
    const Sentence sentences[] = {
        {"Un avis different du mien.", "difeʁˈɑ̃"},
        {"Un membre adherent paie.", "adeʁˈɑ̃"},
        {"Le fichier referent est la.", "ʁefeʁˈɑ̃"},
        {"Il reste indifferent.", "ɛ̃difeʁˈɑ̃"},
        {"Le mois precedent fut calme.", "pʁesedˈɑ̃"},
        {"Un excedent de poids.", "ɛksedˈɑ̃"},
        {"Un ton deferent et calme.", "defeʁˈɑ̃"},
        // The last syllable's è, and the future said as it is written since the reform.
        {"Il habite pres de la gare.", "pʁˈɛ"},
        {"Il cedera la place.", "sɛdʁˈa"},
        {"Le texte reste coherent.", "koeʁˈɑ̃"},
    };
    for (const auto& [text, reading] : sentences) {
        const std::string phonemes = g2p.phonemize(text);
        EXPECT_NE(phonemes.find(reading), std::string::npos) << text << " -> " << phonemes;
    }
}

// Whatever the French normalizer writes, accents or not, the French lexicon says without the
// neural model: numbers, ordinals, dates, units after a number and its shortenings.
TEST(FrontEndSentences, TheFrenchLexiconHoldsEveryWordTheNormalizerWrites) {
    std::set<std::string> missing;
    FrenchG2P g2p(KokoroAneLexicon::load(kokoro / "fr_lexicon_cache.json"), [&](const std::string& word) {
        missing.insert(word);
        return std::optional<std::string>();
    });
    std::vector<std::string> probes;
    for (int n : {0, 1, 7, 16, 21, 71, 80, 99, 100, 1000, 2000000}) probes.push_back(std::to_string(n));
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 100, 1000})
        probes.push_back("le " + std::to_string(n) + "e jour");
    probes.insert(probes.end(), {"le 1er jour", "la 1re fois", "0,5", "3,25", "marie.durand@exemple.fr"});
    for (const char* month : {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
                              "octobre", "novembre", "décembre"})
        probes.push_back(std::string("le 3 ") + month + " 2024");
    for (const auto& [key, unit] : verbalith::tn::fr::measure::UNITS()) {
        probes.push_back("1 " + std::string(key));
        probes.push_back("3 " + std::string(key));
    }
    for (const auto& [written, spoken] : verbalith::tn::fr::whitelist::WHITELIST()) probes.push_back(std::string(written));
    // And the words the front end's own step writes before it: rates, sizes of data, currencies
    // after the amount, words written short, and an address's at sign.
    probes.insert(probes.end(), {"5 kb/s et 1 kb/s", "56 Mb/s", "3 Ko/s", "3 Mo et 1 Go et 2 To", "20 $ et 1 £ et 300 ¥",
                                 "l'art. 3 et la fig. 2", "le XXe s. et 300 av. J.-C.", "12, av. de la Paix et 4 bld du Port",
                                 "11 km/s", "jean@exemple.fr"});
    for (const auto& probe : probes) g2p.phonemize(normalized(RomanceWrittenSigns::french(probe), "fr"));
    std::string list;
    for (const auto& word : missing) list += " " + word;
    EXPECT_TRUE(missing.empty()) << "missing:" << list;
}

TEST(FrontEndSentences, Spanish) {
    const KokoroAneLexicon lexicon = KokoroAneLexicon::load(kokoro / "es_lexicon_cache.json");
    const Sentence sentences[] = {
        {"Tengo 25 años y vivo en Madrid.", "tˈɛŋɡo βˌAntiθˈinko ˈaɲos i βˈiβo en maðɾˈid."},
        {"La reunión es el 3 de mayo.", "la reʊnjˈon ˈes el tɾˈes ðe mˈaʝo."},
        {"Cuesta 15 euros.", "kwˈesta kˈinθe ˈeʊɾos."},
        {"Hay 100 personas.", "ˈI θjˈem peɾsˈonas."},
        {"El 50 % de los alumnos aprobó.", "el θinkwˈɛnta poɾ θjˈɛnto ðe los alˈumnos ˌapɾoβˈo."},
        {"Nació en 1998.", "naθjˈo en mˈil nˌoβeθjˈɛntos noβˈɛnta i ˈoʧo."},
        {"Es el 1 de enero.", "ˈes el ˈuno ðe enˈeɾo."},
        {"Son las 8 de la mañana.", "sˈon las ˈoʧo ðe la maɲˈana."},
        {"Compré 2 kilos de pan.", "kompɾˈe ðˈos kˈilos ðe pˈan."},
        // The unit and money words the normalizer writes without their accents, stressed as spelled.
        {"La hoja mide 5 cm de ancho.", "la ˈoxa mˈiðe θˈinko θentˈimetɾos ðe ˈanʧo."},
        {"Solo falta 1 km para llegar.", "sˈolo fˈalta ˈun kilˈometɾo pˌaɾa ʎeɣˈaɾ."},
        {"Cuesta 2,50 € en la tienda.", "kwˈesta ðˈos ˈeʊɾos kon θinkwˈɛnta θˈɛntimos en la tjˈɛnda."},
        {"El libro cuesta $5 en la feria.", "el lˈiβɾo kwˈesta θˈinko ðˈolaɾes en la fˈeɾja."},
        {"La Dra. Ruiz llega hoy.", "la ðoktˈoɾa rwˈiθ ʎˈeɣa ˈoɪ."},
        {"¿Cómo estás?", "¿kˈomo estˈas?"},
        {"Hola, ¿qué tal?", "ˈola, ¿kˈe tˈal?"},
        {"Buenos días, señor Pérez.", "bwˈenos ðˈias, seɲˈoɾ pˈeɾeθ."},
        {"Mi hermano trabaja en Barcelona.", "mi eɾmˈano tɾaβˈaxa em bˌaɾθelˈona."},
        {"El tren sale a las seis.", "el tɾˈen sˈale a las sˈAs."},
        {"Quiero un café con leche.", "kjˈeɾo ˈun kafˈe kon lˈeʧe."},
        {"Mañana vamos al cine.", "maɲˈana βˈamos al θˈine."},
        {"El perro de San Roque no tiene rabo.", "el pˈero ðe sˈan rˈoke nˈo tjˈene rˈaβo."},
        {"Un gato y un juego.", "ˈuŋ ɡˈato i ˈuŋ xwˈeɣo."},
        {"Usted es muy amable.", "ustˈeð ˈes mˈuj amˈaβle."},
        {"Pedro y María viven en Sevilla.", "pˈeðɾo i maɾˈia βˈiβen en seβˈiʎa."},
        {"La casa es grande.", "la kˈasa ˈes ɣɾˈande."},
        {"Hace frío en invierno.", "ˈaθe fɾˈio en imbjˈeɾno."},
        {"Tengo ganas de verte.", "tˈɛŋɡo ɣˈanas ðe βˈeɾte."},
        {"El doctor llegó tarde.", "el ðoktˈoɾ ʎeɣˈo tˈaɾðe."},
        {"¿Dónde está la estación?", "¿dˈonde estˈa la ˌestaθjˈon?"},
        {"Me llamo Carlos.", "me ʎˈamo kˈaɾlos."},
        {"Gracias por todo.", "ɡɾˈaθjas poɾ tˈoðo."},
        {"Nos vemos el 12 de octubre.", "nos βˈemos el ðˈoθe ðe oktˈuβɾe."},
        {"Cuesta 20 dólares.", "kwˈesta βˈAnte ðˈolaɾes."},
        {"Ella tiene 30 años.", "ˈeʎa tjˈene tɾˈAnta ˈaɲos."},
        {"Vivimos en la calle Mayor.", "biβˈimos en la kˈaʎe maʝˈoɾ."},
        {"Mi amigo juega al fútbol.", "mi amˈiɣo xwˈeɣa al fˈutβol."},
        {"Hoy es lunes, 5 de junio.", "ˈoɪ ˈes lˈunes, θˈinko ðe xˈunjo."},
        {"La película empieza a las nueve.", "la pelˈikula empjˈeθa a las nwˈeβe."},
        {"El señor Gómez no está.", "el seɲˈoɾ ɣˈomeθ nˈo estˈa."},
        {"Hablamos español e inglés.", "aβlˈamos ˌespaɲˈol e iŋɡlˈes."},
        {"Son las dos y media.", "sˈon las ðˈos i mˈeðja."},
        {"Quedamos en el centro.", "keðˈamos en el θˈɛntɾo."},
        {"El niño come pan con queso.", "el nˈiɲo kˈome pˈan kon kˈeso."},
        {"Una pizza y un whisky.", "ˈuna pˈitsa i ˈuŋ ɡwˈiski."},
        // Capitals Spanish cannot say as a word are spelled; those it can stay words.
        {"La IBM fabricó la CPU.", "la ˌiβˌeˈeme fˌaβɾikˈo la θˌepˌeˈu."},
        {"El ADN no miente.", "el ˌaðˌeˈene nˈo mjˈɛnte."},
        {"La OTAN se reunió en Bruselas.", "la ˈotan se reʊnjˈo em bɾusˈelas."},
        // A number, a short ordinal and a title agree with their noun; a kilometre post is said.
        {"Tengo 21 años.", "tˈɛŋɡo βAntjˈun ˈaɲos."},
        {"Vendimos 300 entradas.", "bendˈimos tɾesθjˈɛntas entɾˈaðas."},
        {"Ganó el 1.er premio.", "ɡanˈo el pɾimˈeɾ pɾˈemjo."},
        {"Hablé con la Lic. Pérez.", "aβlˈe kon la lˌiθenθjˈaða pˈeɾeθ."},
        {"Llegamos al km 42.", "ʎeɣˈamos al kilˈometɾo kwaɾˈɛnta i ðˈos."},
        {"Hay 41 personas.", "ˈI kwaɾˈɛnta i ˈuna peɾsˈonas."},
        {"La UE aprobó la ley.", "la ˌuˈe ˌapɾoβˈo la lˈA."},
        // Signs the voice has no sound for are said by their names; an underscore only inside a name.
        {"El departamento de I+D.", "el ðˌepaɾtamˈɛnto ðe ˈi mˈas ðˈe."},
        {"El formato %s del archivo.", "el foɾmˈato poɾ θjˈɛnto ˈese ðel aɾʧˈiβo."},
        // A conversion's flags are not said, nor glued to the sign's word.
        {"Con %#x se ve el prefijo.", "kom poɾ θjˈɛnto ˈekis se βˈe el pɾefˈixo."},
        {"Con %-s queda a la izquierda.", "kom poɾ θjˈɛnto ˈese kˈeða a la iθkjˈeɾða."},
        // A field taken by name is said by its name's words and its conversion.
        {"Abierto por %(nombre)s.", "aβjˈeɾto poɾ poɾ θjˈɛnto nˈombɾe ˈese."},
        {"Nació el %(fecha_de_nacimiento)s en %(lugar)s.", "naθjˈo el poɾ θjˈɛnto fˈeʧa ðe nˌaθimjˈɛnto ˈese em poɾ θjˈɛnto luɣˈaɾ ˈese."},
        {"Quedan %(archivos)d por copiar.", "kˈeðam poɾ θjˈɛnto aɾʧˈiβos ðˈe poɾ kopjˈaɾ."},
        {"1+1=2", "ˈuno mˈas ˈuno iɣwˈal a ðˈos"},
        {"La variable nombre_de_archivo.", "la βaɾjˈaβle nˈombɾe ɣjˈom bˌaxo ðe ɣjˈom bˌaxo aɾʧˈiβo."},
        {"Archivo (_F).", "aɾʧˈiβo (ˈefe)."},
        // Key names written short are said in full; Alt in capitals is not spelled.
        {"Para volver pulsa Alt Izq+F1.", "pˌaɾa βolβˈeɾ pˈulsa ˈalt iθkjˈeɾða mˈas ˈefe."},
        {"Pulse Ctrl Izq para continuar.", "pˈulse kontɾˈol iθkjˈeɾða pˌaɾa kˌontinwˈaɾ."},
        {"Pulse la tecla Supr para borrarlo.", "pˈulse la tˈekla sˌupɾimˈiɾ pˌaɾa βorˈaɾlo."},
        {"Pulse Esc para salir.", "pˈulse eskˈape pˌaɾa salˈiɾ."},
        {"Pulse Impr Pant para capturar la pantalla.",
         "pˈulse ˌimpɾimˈiɾ pantˈaʎa pˌaɾa kˌapːtuɾˈaɾ la pantˈaʎa."},
        {"Pulse Mayús+Supr para borrarlo sin papelera.",
         "pˈulse maʝˈus mˈas sˌupɾimˈiɾ pˌaɾa βorˈaɾlo sim pˌapelˈeɾa."},
        {"Use CTRL+ALT+SUPR para reiniciar.", "ˈuse kontɾˈol mˈas ˈalt mˈas sˌupɾimˈiɾ pˌaɾa rˌAniθjˈaɾ."},
        {"Pulse ESC dos veces.", "pˈulse eskˈape ðˈos βˈeθes."},
        {"Pulse Ctrl+C para copiar.", "pˈulse kontɾˈol mˈas θˈe pˌaɾa kopjˈaɾ."},
        {"Pulse Mayús Dcha.", "pˈulse maʝˈus ðeɾˈeʧa."},
        // Alt Gr says its Gr by its letters; the lock keys say their lock and what it locks.
        {"Pulse Alt Gr y la tecla Q.", "pˈulse ˈalt xˌeˈeɾe i la tˈekla kˈu."},
        {"Pulse AltGr+E para el euro.", "pˈulse ˈalt xˌeˈeɾe mˈas ˈe pˌaɾa el ˈeʊɾo."},
        {"Active Bloq Mayús.", "aktˈiβe βlokˈeo maʝˈus."},
        {"Con Bloq Num desactivado.", "kom blokˈeo numˈeɾiko ðˌesaktiβˈaðo."},
        {"La tecla Bloq Despl.", "la tˈekla βlokˈeo ðˌesplaθamjˈɛnto."},
        {"La variable num.", "la βaɾjˈaβle nˈum."},
    };
    for (const auto& [text, phonemes] : sentences)
        EXPECT_EQ(SpanishG2P::phonemize(normalized(text, "es"), lexicon), phonemes) << text;
}

TEST(FrontEndSentences, Japanese) {
    JapaneseG2P g2p(kokoro / "ANE-ja/assets");
    const auto phonemize = [&](std::string_view text) {
        return g2p.phonemize(normalized(JapaneseRomanizer::beforeNormalizing(text), "ja"));
    };
    const Sentence sentences[] = {
        {"LINEで連絡します。", "ɾaiɴ de ɾenɾakɯ ɕi masɨ."},  // a word in capitals, said
        {"APIを使う。", "eːpʲiːai o ʦɨkaɯ."},  // an initialism, spelled
        {"300円です。", "sambʲakɯ eɴ desɨ."},
        {"三百円です。", "sambʲakɯ eɴ desɨ."},
        {"600円と800円。", "ɾoʔpʲakɯ eɴ to haʔpʲakɯ eɴ."},
        {"1000円と3000円と8000円。", "seɴeɴ to saɴʣeɴ eɴ to haʔseɴ eɴ."},
        {"2024年3月15日に会います。", "ɲiseɲɲiʥɨːjo neɴ saŋɡaʦɨ ʥɨːɡo ɲiʨi ɲi ai masɨ."},
        {"1998年に生まれました。", "seŋkʲɨːçakɯkʲɨːʥɨːhaʨi neɴ ɲi ɯmaɾe maɕi ta."},
        {"今日は20人来ました。", "kʲoː βa ɲiʥɨː ɲiɴ kʲi maɕi ta."},
        {"この本は1500円です。", "kono hoɴ βa seŋɡoçakɯ eɴ desɨ."},
        {"会議は10時に始まります。", "kaiɡʲi βa ʥɨːʥi ɲi haʥimaɾʲi masɨ."},
        {"駅まで5分かかります。", "ekʲi made ɡoɸɯɴ kakaɾʲi masɨ."},
        {"東京は大きい都市です。", "toːkʲoː βa oːkʲii toɕi desɨ."},
        {"私は学生です。", "βataɕi βa ɡakɯsei desɨ."},
        {"ありがとうございます。", "aɾʲiɡatoː ɡoʣai masɨ."},
        {"すみません、駅はどこですか？", "sɨmʲimaseɴ, ekʲi βa doko desɨ ka?"},
        {"水を一杯ください。", "mʲizɨ o iʔpai kɯdasai."},
        {"彼は三十歳です。", "kaɾe βa saɲʥɨʔsai desɨ."},
        {"電車は8時に出ます。", "deɴɕa βa haʨiʥi ɲi de masɨ."},
        {"明日は晴れます。", "aɕita βa haɾe masɨ."},
        {"人口は約1億2千万人です。", "ʥiŋkoː βa jakɯ iʨiokɯɲisemmaɴ ɲiɴ desɨ."},
        {"コーヒーを2杯飲みました。", "koːçiː o ɲi hai nomʲi maɕi ta."},
        {"ここから500メートルです。", "koko kaɾa ɡoçakɯ meːtoɾɯ desɨ."},
        {"彼女は英語を話します。", "kanoʥo βa eiɡo o hanaɕi masɨ."},
        {"お茶を飲みませんか？", "oʨa o nomʲi maseɴ ka?"},
        {"山田さんは先生です。", "jamada saɴ βa seɴsei desɨ."},
        {"100メートルを12秒で走った。", "çakɯ meːtoɾɯ o ʥɨːɲi bʲoː de haɕiʔta."},
        {"今年は2025年です。", "kotoɕi βa ɲiseɲɲiʥɨːɡo neɴ desɨ."},
        {"私の誕生日は12月です。", "βataɕi no taɲʥoː bʲi βa ʥɨːɲiɡaʦɨ desɨ."},
        {"駅前のカフェで待っています。", "ekʲimae no kaɸe de maʔtei masɨ."},
        {"三人で京都へ行きました。", "saɴ ɲiɴ de kʲoːto e ikʲi maɕi ta."},
        {"一万円札を持っていますか？", "iʨimaɴ eɴ saʦɨ o moʔtei masɨ ka?"},
        {"気温は35度まで上がりました。", "kʲioɴ βa saɲʥɨːɡo do made aɡaɾʲi maɕi ta."},
        {"その映画は2時間半です。", "sono eiɡa βa ɲi ʥikaɴ haɴ desɨ."},
        {"毎日7時に起きます。", "maiɲiʨi nanaʥi ɲi okʲi masɨ."},
        {"週末に友達と買い物をしました。", "ɕɨːmaʦɨ ɲi tomodaʨi to kaimono o ɕi maɕi ta."},
        {"このりんごは一つ100円です。", "kono ɾʲiŋɡo βa çitoʦɨ çakɯ eɴ desɨ."},
        {"学校は8時半に始まる。", "ɡaʔkoː βa haʨi ʥihaɴ ɲi haʥimaɾɯ."},
        {"ｶﾞｯｺｰに行く。", "ɡaʔkoː ɲi ikɯ."},
        {"ABCの値段は10,000円です。", "eːbʲiːɕiː no nedaɴ βa iʨimaɴ eɴ desɨ."},
        // Latin letters: units after a number, capitals as letter names, romaji.
        {"重さは5kgです。", "omo sa βa ɡo kʲiɾoɡɯɾamɯ desɨ."},
        {"100mを走った。", "çakɯ meːtoɾɯ o haɕiʔta."},
        {"5%引きです。", "ɡo paːsento bʲikʲi desɨ."},
        // Ten doubles its last sound before a percentage.
        {"10%の増加です。", "ʥɨʔpaːsento no ʣoːka desɨ."},
        {"30%です。", "saɲʥɨʔpaːsento desɨ."},
        {"今日は20%オフです。", "kʲoː βa ɲiʥɨʔpaːsento oɸɯ desɨ."},
        {"2kmほど歩いた。", "ɲi kʲiɾomeːtoɾɯ hodo aɾɯi ta."},
        // A unit set apart from its number by a blank is still its name, not its letters.
        {"厚さは 0.5 mm です。", "aʦɨ sa βa ʣeɾo teɴ ɡo mʲiɾʲimeːtoɾɯ desɨ."},
        {"重さ 5 kg の荷物", "omo sa ɡo kʲiɾoɡɯɾamɯ no ɲimoʦɨ"},
        {"容量 500 MB のファイル", "joːɾʲoː ɡoçakɯ meɡabaito no ɸaiɾɯ"},
        {"速度 100 km/h", "sokɯdo çakɯ kʲiɾomeːtoɾɯ maiʥi"},
        {"解像度 300 dpi でスキャン", "kaiʣoːdo sambʲakɯ dʲiːpʲiːai de sɨkʲaɴ"},
        // An initialism after a format's field or alone, by its letters' names.
        {"解像度 (%1 dpi)", "kaiʣoːdo «paːsento iʨi dʲiːpʲiːai»"},
        {"%1 ppi の画面", "paːsento iʨi pʲiːpʲiːai no ɡameɴ"},
        {"cpu の使用率", "ɕiːpʲiːjɯː no ɕijoː ɾʲiʦɨ"},
        // A star at a label's start is ほし; the voiced ぼし ends a word.
        {"元に戻す: 星を付ける", "moto ɲi modosɨ: hoɕi o ʦɨkeɾɯ"},
        {"流れ星の色", "naɡaɾeboɕi no iɾo"},
        // The small ヶ of a counter after a format's letter is the counter's, not the field's kana.
        {"%dヶ月後", "paːsentodʲiː kaɡeʦɨ ɡo"},
        {"%dヶ所を変更", "paːsentodʲiː kaɕo o heŋkoː"},
        // A real number's field counts as well (%.1f 日 にち, not び).
        {"%.1f 日", "paːsento. iʨi eɸɯ ɲiʨi"},
        {"%.1f 通", "paːsento. iʨi eɸɯ ʦɨː"},
        // A string's field is no count, but 日 after it stands alone, as after a sign: にち, not
        // the voiced び that only ends a word.
        {"%s 日", "paːsentoesɨ ɲiʨi"},
        {"あと %s 日", "ato paːsentoesɨ ɲiʨi"},
        // With no digit after the point, its zero joined to the point.
        {"%.0f 人", "paːsento .ʣeɾo eɸɯ ɲiɴ"},
        {"%.0f 分", "paːsento .ʣeɾo eɸɯ ɸɯɴ"},
        {"%.0f 通", "paːsento .ʣeɾo eɸɯ ʦɨː"},
        // A numbered argument or one grouping its digits before a counter: the argument's number
        // said, then the counter as after any count (not ひとり, いっぷん), a word apart: the
        // dictionary's 一人 and 一個 do not join them.
        {"%1 人", "paːsento iʨi ɲiɴ"},
        {"%1人", "paːsento iʨi ɲiɴ"},
        {"%2 個", "paːsento ɲi ko"},
        {"%1 個のファイル", "paːsento iʨi ko no ɸaiɾɯ"},
        {"%1 分", "paːsento iʨi ɸɯɴ"},
        {"%'d 分", "paːsento ' dʲiː ɸɯɴ"},
        {"%'d 人", "paːsento ' dʲiː ɲiɴ"},
        {"%1.4f 秒", "paːsento iʔteɴ joɴ eɸɯ bʲoː"},  // a width and a precision: one point four
        // A day as a field after a sign is にち; after kana it stays ひ.
        {"年-月-日", "neɴ - ʦɨkʲi - ɲiʨi"},
        {"月-日-年", "ʦɨkʲi - ɲiʨi - neɴ"},
        {"日付と日", "çizɨke to çi"},
        {"• 日付の列", "• çizɨke no ɾeʦɨ"},
        // When after は, which the dictionary parts into い and つ.
        {"次の会議にはいつ参加しますか", "ʦɨɡʲi no kaiɡʲi ɲi βa iʦɨ saŋka ɕi masɨ ka"},
        {"その件についてはいつ決まりますか", "sono keɴ ɲiʦɨite βa iʦɨ kʲimaɾʲi masɨ ka"},
        {"東京にはいつ着きますか", "toːkʲoː ɲi βa iʦɨ ʦɨkʲi masɨ ka"},
        // Later than a thing is あと; the suffix ご stays after a noun of time or an act.
        {"その日よりも後に", "sonoçi joɾʲi mo atoɲi"},
        {"開始日より後の日付", "kaiɕi bʲi joɾʲi ato no çizɨke"},
        {"終了日は開始日より後", "ɕɨːɾʲoː bʲi βa kaiɕi bʲi joɾʲi ato"},
        {"終了後に", "ɕɨːɾʲoː ɡoɲi"},
        // A year before the noun it qualifies is ねん; the next year and 年毎 keep とし.
        {"年単位で繰り返す", "neɴ taɴi de kɯɾʲikaesɨ"},
        {"年ビューを開く", "neɴ bʲɨː o çiɾakɯ"},
        {"次の年に移動", "ʦɨɡʲi no toɕi ɲi idoː"},
        {"年毎に", "toɕi ɡoto ɲi"},
        // Resistance in its unit's name, not the letters k and omega; the planet Venus.
        {"1 kΩ の抵抗", "iʨi kʲiɾo oːmɯ no teikoː"},
        {"10 mΩ の抵抗", "ʥɨː mʲiɾʲi oːmɯ no teikoː"},
        {"金星の表示を切り替え", "kʲiɴsei no çoːʥi o kʲiɾʲikae"},
        // Down toward (した へ); under a rule stays か.
        {"カーソルを1グリッド分下へ移動します。", "kaːsoɾɯ o iʨi ɡɯɾʲiʔdo bɯɴ ɕita e idoː ɕi masɨ."},
        {"管理下に置く", "kanɾʲi ka ɲi okɯ"},
        {"変換H = %1%2 V = %3%4", "heŋkaɴ eiʨi ikoːɾɯ paːsento iʨi paːsento ɲi bɯi ikoːɾɯ paːsento saɴ paːsento joɴ"},  // a label after a format's field
        {"彗星 (1989 W1)", "sɨisei «seŋkʲɨːçakɯhaʨiʥɨːkʲɨː dabɯɾʲɨː iʨi»"},  // a name's letter and number
        {"気温は30℃です。", "kʲioɴ βa saɲʥɨː do desɨ."},
        {"AIの時代です。", "eːai no ʥidai desɨ."},
        {"APIを使う。", "eːpʲiːai o ʦɨkaɯ."},
        // Latin words joined by hyphens are one word; a hyphen between kanji stays a pause.
        {"Wi-Fiに繋がらない。", "βaiɸai ɲi ʦɨnaɡaɾa nai."},
        {"Hi-Fiのスピーカー。", "haiɸai no sɨpʲiːkaː."},
        {"T-Shirtを買った。", "tʲiːɕaːto o kaʔta."},
        {"e-mailで送ります。", "iːmeːɾɯ de okɯɾʲi masɨ."},  // mail as Japanese borrowed it, メール
        {"K-popが好きです。", "keːpoʔpɯ ɡa sɨkʲi desɨ."},
        {"東京-大阪間の新幹線。", "toːkʲoː - oːsaka kaɴ no ɕiŋkaɴseɴ."},
        {"sushiが好き。", "sɨɕi ɡa sɨkʲi."},
        // A word in small letters is romaji only where it spells a Japanese word; else English.
        {"kimonoを着る。", "kʲimono o kʲiɾɯ."},
        {"unshareでプロセスを分ける。", "aɴ ɕea de pɯɾosesɨ o βakeɾɯ."},
        {"renameでファイル名を変える。", "ɾʲineːmɯ de ɸaiɾɯ mei o kaeɾɯ."},
        {"sameの値を返す。", "seimɯ no atai o kaesɨ."},  // not 鮫
        {"doneと表示される。", "daɴ to çoːʥi sa ɾeɾɯ."},
        {"noteを書く。", "noːto o kakɯ."},
        {"diskにあるsome fileを読む。", "dʲisɨkɯ ɲi aɾɯ samɯ ɸaiɾɯ o jomɯ."},  // not left in letters
        {"more than one nodeにある。", "moa saɴ βaɴ noːdo ɲi aɾɯ."},  // not 漏れ, の手
        // Signs the voice has no sound for are said by their names; an underscore only inside a name.
        {"Ctrl+Cで終了します。", "kontoɾoːɾɯpɯɾasɨɕiː de ɕɨːɾʲoː ɕi masɨ."},
        {"Cmd+Q で終了", "komandopɯɾasɨkʲɨː de ɕɨːɾʲoː"},  // the Mac's command key, not its letters
        {"Cmd キーを押す", "komando kʲiː o osɨ"},
        {"1+1=2です。", "iʨi pɯɾasɨ iʨi ikoːɾɯ ɲi desɨ."},
        {"%sというファイル", "paːsentoesɨ tojɯɯ ɸaiɾɯ"},
        {"R&D部門", "aːɾɯandodʲiː bɯmoɴ"},
        {"file_nameというファイル", "ɸaiɾɯandaːbaːneːmɯ tojɯɯ ɸaiɾɯ"},
        {"ファイル(_F)", "ɸaiɾɯ «_ eɸɯ»"},
        {"#3の問題を見る。", "sambaɴ no mondai o mʲiɾɯ."},  // # before a number is its 番
        {"$HOMEの下に置く。", "doɾɯ hoːmɯ no ɕita ɲi okɯ."},
        {"a < bならば真です。", "eː ɕoːnaɾʲi bʲiː naɾaba ɕiɴ desɨ."},
        {"ls | grepで探す。", "eɾɯesɨ paipɯ ɡɯɾeʔpɯ de saɡasɨ."},
        {"~/.bashrcを開く。", "ʨiɾɯda /. baɕɨɾɯkɯ o çiɾakɯ."},
        {"x^2を計算する。", "eʔkɯsɨ haʔto ɲi o keisaɴ sɨɾɯ."},
        // Braces and the angle brackets round a name are brackets; a bullet is not said.
        {"${name}を展開する。", "doɾɯ «neːmɯ» o teŋkai sɨɾɯ."},
        {"<file>を指定する。", "«ɸaiɾɯ» o ɕitei sɨɾɯ."},
        {"* 箇条書きの項目", "* kaʥoː ɡakʲi no koːmokɯ"},
        {"<b>太字</b>にする。", "ɸɯtoʥi ɲi sɨɾɯ."},  // a page's tags are not read
        {"/* 注釈 */を書く。", "/* ʨɨːɕakɯ */ o kakɯ."},  // a comment's marks
        // A zero among signs is said too.
        {"argv[0]の値", "aːɡɯbɯ [ʣeɾo] no atai"},
        {"x = 0;", "eʔkɯsɨ ikoːɾɯ ʣeɾo;"},
        {"(0)を返す", "«ʣeɾo» o kaesɨ"},
        {"二〇二四年の夏。", "ɲiseɲɲiʥɨːjo neɴ no naʦɨ."},
        {"八百屋で六百円払った。", "jaoja de ɾoʔpʲakɯ eɴ haɾaʔta."},
        // A term of two one-kanji words the dictionary lacks, a Sino-Japanese suffix after the
        // first's native reading, is one Sino-Japanese word; a native word with its own suffix,
        // the question's 何 and a run of more kanji stay as the dictionary reads them.
        {"音価を半分にする", "oŋka o hambɯɴ ɲi sɨɾɯ"},
        {"フォーカス位置の赤経", "ɸoːkasɨ iʨi no seʔkei"},
        {"分点と至点", "bɯɴ teɴ to ɕiteɴ"},
        {"声部の数", "seibɯ no kazɨ"},
        {"底部に置く", "teibɯ ɲi okɯ"},
        {"音符と縦線の距離", "ompɯ to tate seɴ no kʲoɾʲi"},
        {"何度も繰り返す", "naɴ do mo kɯɾʲikaesɨ"},
        {"誕生日順に並べる", "taɲʥoː bʲi ʥɨɲɲi naɾabeɾɯ"},
        // Kanji the dictionary's words almost always read the Sino-Japanese way where they stand
        // make such a word of a pair given native readings; a Sino-Japanese reading it was given
        // stays, a first kanji takes the reading of words it starts, a suffix given a native
        // reading takes its own. Kanji that native words share keep theirs.
        {"惑星の光跡の色", "βakɯsei no koːsekʲi no iɾo"},
        {"強拍の位置", "kʲoːhakɯ no iʨi"},
        {"正射図法で描く", "seiɕa zɨhoː de eɡakɯ"},
        {"尖度と歪度", "sendo to βaido"},
        {"符頭の形", "ɸɯtoː no kataʨi"},
        {"弱起の小節", "ʥaʔkʲi no ɕoːseʦɨ"},
        {"赤緯を入力", "sekʲii o ɲɨːɾʲokɯ"},
        {"色度図", "ɕikʲido zɨ"},
        {"外枠の色", "soto βakɯ no iɾo"},
        {"丸印を付ける", "maɾɯ ɕiɾɯɕi o ʦɨkeɾɯ"},
        {"百分率の書式", "çakɯbɯnɾʲiʦɨ no ɕoɕikʲi"},
        {"仏領ポリネシア", "ɸɯʦɨ ɾʲoː poɾʲineɕia"},
        {"添え字左", "soe ʥi çidaɾʲi"},
        // Empty before a kanji word the dictionary does not join to it; the sky before a verb.
        {"空騒ぎ", "kaɾa saβaɡʲi"},
        {"空小節を挿入", "kaɾa ɕoːseʦɨ o soːɲɨː"},
        {"空飛ぶ円盤", "soɾa tobɯ embaɴ"},
        {"空高く舞う", "soɾa takakɯ maɯ"},
        // # before a number is its 番; a colour keeps the sign's name.
        {"#1のトラック", "iʨibaɴ no toɾaʔkɯ"},
        {"トラック #12 を選択", "toɾaʔkɯ ʥɨːɲi baɴ o sentakɯ"},
        {"色 #000000", "iɾo ɕaːpɯ ʣeɾoʣeɾoʣeɾoʣeɾoʣeɾoʣeɾo"},
        // A blank between kanji parts their words: not 赤金 あかがね, 緑青 ろくしょう, 上下 じょうげ.
        {"黄 紫 赤 金", "kʲi mɯɾasakʲi akakʲiɴ"},
        {"黒 茶 赤 橙 黄 緑 青 紫", "kɯɾo ʨa aka daidai kʲi mʲidoɾʲiao mɯɾasakʲi"},
        {"上 下 左 右", "ɯeɕita çidaɾʲimʲiɡʲi"},
        {"太字 選択したテキストを太字にする", "ɸɯtoʥi sentakɯ ɕita tekʲisɨto o ɸɯtoʥi ɲi sɨɾɯ"},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(phonemize(text), phonemes) << text;
}

TEST(FrontEndSentences, JapaneseSaysEnglishWordsAsTheEnglishLexiconDoes) {
    JapaneseG2P g2p(kokoro / "ANE-ja/assets");
    const KokoroAneEnglishPhonemizer english{englishLexicon().lower, englishLexicon().caseSensitive, {}, {}};
    const auto pronunciation = [&](std::string_view word) { return englishWordPronunciation(english, word); };
    const auto phonemize = [&](std::string_view text) {
        return g2p.phonemize(normalized(JapaneseRomanizer::beforeNormalizing(text), "ja"), {}, pronunciation);
    };
    const Sentence sentences[] = {
        // Two words the lexicon lists written as one, by their sounds, not their spelling.
        {"usernameを入力する。", "jɯːʣaː neːmɯ o ɲɨːɾʲokɯ sɨɾɯ."},  // not アサーネイム
        {"passphraseを入力してください。", "pasɨ ɸɯɾeːzɨ o ɲɨːɾʲokɯ ɕi te kɯdasai."},
        {"makefileを編集する。", "meːkɯ ɸaiɾɯ o heɴɕɨː sɨɾɯ."},
        {"cachingを有効にする。", "kʲaɕiŋɡɯ o jɯːkoː ɲi sɨɾɯ."},  // a listed word with an ending
        {"parsersを書く。", "paːsaːzɨ o kakɯ."},
        {"datafileをコピーする。", "deːtaɸaiɾɯ o kopʲiː sɨɾɯ."},
        {"keyfileを確認する。", "kʲiː ɸaiɾɯ o kakɯɲiɴ sɨɾɯ."},
        {"localhostに接続する。", "ɾoːkaɾɯhoːsɨto ɲi seʦɨʣokɯ sɨɾɯ."},
        {"このareaは広い。", "kono eɾʲia βa çiɾoi."},  // not アリー
        {"more than tenの値。", "moa ʣaɴ teɴ no atai."},  // not サン
        {"threadを一つ作る。", "sɨɾeʔdo o çitoʦɨ ʦɨkɯɾɯ."},
        {"waterを少し飲む。", "βoːtaː o sɨkoɕi nomɯ."},
        {"computerを再起動する。", "kompʲɨːtaː o sai kʲidoː sɨɾɯ."},
        {"functionを呼び出す。", "ɸaŋkɯɕoɴ o jobʲidasɨ."},
        {"questionに答える。", "kɯβesɨʨoɴ ɲi kotaeɾɯ."},
        {"characterの数を数える。", "kʲaɾakɯtaː no kazɨ o kaʣoeɾɯ."},
        {"recordを一つ消す。", "ɾekoːdo o çitoʦɨ kesɨ."},
        {"documentを開く。", "dokʲɨmento o çiɾakɯ."},
        {"changeを記録する。", "ʨeɲʥi o kʲiɾokɯ sɨɾɯ."},
        {"withとthatを比べる。", "βizɨ to ʣaʔto o kɯɾabeɾɯ."},
        // Romaji of a Japanese word stays Japanese; a word the lexicon lacks keeps its spelling.
        {"sushiが好き。", "sɨɕi ɡa sɨkʲi."},
        {"glibcを使う。", "ɡɯɾʲibɯkɯ o ʦɨkaɯ."},
        // A daemon's d after its name is its letter (システムディー, not システムド).
        {"systemdを再起動する。", "ɕisɨtemɯdʲiː o sai kʲidoː sɨɾɯ."},
        {"inetdの設定。", "ineʔtodʲiː no seʔtei."},
        {"snapdを止める。", "sɨnaʔpɯdʲiː o tomeɾɯ."},
        {"journaldのログ。", "ʥaːnaɾɯdʲiː no ɾoɡɯ."},
        {"piobaireachdを聴く。", "pʲiobeiɾʲiːʨido o kʲikɯ."},  // ch and d: no daemon's d
        // A letter before an English word is its name (ユーマスク, not アマスク); a first consonant
        // English begins words with is no letter of its own (grep).
        {"umaskの値を変更する。", "jɯːmasɨkɯ no atai o heŋkoː sɨɾɯ."},
        {"emacsで編集する。", "iːmaʔkɯsɨ de heɴɕɨː sɨɾɯ."},
        {"xtermを開く。", "eʔkɯsɨ taːmɯ o çiɾakɯ."},
        {"dbusのサービス。", "dʲiːbasɨ no saːbʲisɨ."},
        {"gzipで圧縮する。", "ʥiːʥiʔpɯ de aʔɕɨkɯ sɨɾɯ."},
        {"grepで検索する。", "ɡɯɾeʔpɯ de keɴsakɯ sɨɾɯ."},
        // An x before e or y at the start says z.
        {"Xenの仮想マシン。", "ʣeɴ no kasoː maɕiɴ."},
        // A gh at the start of a word is said, elsewhere silent; letters alone are an initialism.
        {"ghostscript をインストールする。", "ɡoːsɨto sɨkɯɾʲipɯto o iɴsɨtoːɾɯ sɨɾɯ."},
        {"ghostview で開く。", "ɡoːsɨtobʲɨː de çiɾakɯ."},
        {"Ghidra を起動する。", "ɡʲidoɾa o kʲidoː sɨɾɯ."},
        {"ghc でコンパイルする。", "ʥiːeiʨiɕiː de kompaiɾɯ sɨɾɯ."},
        {"gherkin の書式", "ɡaːkʲiɴ no ɕoɕikʲi"},
        {"ghostwriter を使う。", "ɡoːsɨto ɾaitaː o ʦɨkaɯ."},
        {"ghex で編集する。", "ɡekɯsɨ de heɴɕɨː sɨɾɯ."},
        {"ghdl をビルドする。", "ʥiːeiʨidʲiːeɾɯ o bʲiɾɯdo sɨɾɯ."},
        {"ghoul という単語", "ɡaɯɾɯ tojɯɯ taŋɡo"},
        {"lighthouse の点数", "ɾaito haɯsɨ no teɴsɨː"},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(phonemize(text), phonemes) << text;
}

TEST(FrontEndSentences, JapaneseNumbersWithCounters) {
    JapaneseG2P g2p(kokoro / "ANE-ja/assets");
    const Sentence sentences[] = {
        // Telephone numbers, which the normalizer writes digit by digit in kanji: said digit by digit.
        {"電話番号は03-1234-5678です。", "deɴβa baŋɡoː βa ʣeɾosaɴ, iʨiɲisaɴjoɴ, ɡoɾokɯnanahaʨi desɨ."},
        {"携帯は090-8765-4321にかけてください。", "keitai βa ʣeɾokʲɨːʣeɾo, haʨinanaɾokɯɡo, joɴsaɲɲiiʨi ɲikakete kɯdasai."},
        {"フリーダイヤルは0120-123-456です。", "ɸɯɾʲiːdaijaɾɯ βa ʣeɾoiʨiɲiʣeɾo, iʨiɲisaɴ, joŋɡoɾokɯ desɨ."},
        {"お問い合わせは045-678-9012までどうぞ。", "o toiaβase βa ʣeɾojoŋɡo, ɾokɯnanahaʨi, kʲɨːʣeɾoiʨiɲi made doːʣo."},
        {"会員番号は0042です。", "kaiiɴ baŋɡoː βa ʣeɾoʣeɾojoɲɲi desɨ."},
        {"内線は0305番です。", "naiseɴ βa ʣeɾosaɴʣeɾoɡo baɴ desɨ."},
        {"番号は080-1111-2222です。", "baŋɡoː βa ʣeɾohaʨiʣeɾo, iʨiiʨiiʨiiʨi, ɲiɲiɲiɲi desɨ."},
        {"FAXは06-6123-4567へ送ってください。", "eɸɯeːeʔkɯsɨ βa ʣeɾoɾokɯ, ɾokɯiʨiɲisaɴ, joŋɡoɾokɯnana e okɯʔte kɯdasai."},
        {"部屋番号は007号室です。", "heja baŋɡoː βa ʣeɾoʣeɾonana ɡoːɕiʦɨ desɨ."},
        {"03-5555-0000に電話した。", "ʣeɾosaɴ, ɡoɡoɡoɡo, ʣeɾoʣeɾoʣeɾoʣeɾo ɲi deɴβa ɕita."},
        // A number before a counter: the sound changes, the native words, 十分 as minutes or enough.
        {"三時十分に駅で会いましょう。", "saɲʥi ʥɨʔpɯɴ ɲi ekʲi de ai maɕo ɯ."},
        {"準備は十分です。", "ʥɨmbʲi βa ʥɨːbɯɴ desɨ."},
        {"鉛筆を三本買いました。", "empʲiʦɨ o samboɴ kai maɕi ta."},
        {"りんごを六個ください。", "ɾʲiŋɡo o ɾoʔko kɯdasai."},
        {"一週間休みます。", "iʔɕɨːkaɴ jasɨmʲi masɨ."},
        {"息子は八歳です。", "mɯsɨko βa haʔsai desɨ."},
        {"二人で行きました。", "ɸɯtaɾʲi de ikʲi maɕi ta."},
        {"四月一日は入学式です。", "ɕiɡaʦɨ ʦɨitaʨi βa ɲɨːɡakɯ ɕikʲi desɨ."},
        {"九月九日に会います。", "kɯɡaʦɨ kokonoka ɲi ai masɨ."},
        {"一日中雨でした。", "iʨiɲiʨiʥɨː ame deɕi ta."},
        {"十分後に出発します。", "ʥɨʔpɯɴ ɡoɲi ɕɨʔpaʦɨ ɕi masɨ."},
        {"ビールを三杯飲んだ。", "bʲiːɾɯ o saɴ bai noɴ da."},
        {"猫が六匹います。", "neko ɡa ɾoʔpʲikʲi i masɨ."},
        {"本を八冊読んだ。", "hoɴ o haʔsaʦɨ joɴ da."},
        {"三階に住んでいます。", "saŋɡai ɲi sɨɴ de i masɨ."},
        {"一回だけ見た。", "iʔkai dake mʲi ta."},
        {"十回目の挑戦です。", "ʥɨʔkai me no ʨoːseɴ desɨ."},
        {"四時に起きた。", "jo ʥi ɲi okʲi ta."},
        {"九時に寝る。", "kɯʥi ɲi neɾɯ."},
        {"二十日に給料が出る。", "haʦɨka ɲi kʲɨːɾʲoː ɡa deɾɯ."},
        {"三日間休んだ。", "mʲiʔkakaɴ jasɨɴ da."},
        {"十四日は休みです。", "ʥɨːjoʔka βa jasɨmʲi desɨ."},
        {"二十歳になった。", "hataʨi ɲinaʔta."},
        {"四人で来ました。", "jo ɲiɴ de kʲi maɕi ta."},
        {"一人で住んでいます。", "çitoɾʲi de sɨɴ de i masɨ."},
        {"一分待ってください。", "iʔpɯɴ maʔte kɯdasai."},
        {"六分かかります。", "ɾoʔpɯɴ kakaɾʲi masɨ."},
        {"八分遅れた。", "haʔpɯɴ okɯɾe ta."},
        {"百本の木。", "çaʔpoɴ no kʲi."},
        {"三百本のバラ。", "sambʲaʔpoɴ no baɾa."},
        {"千本ノック。", "semboɴ noʔkɯ."},
        {"一杯どうですか。", "iʔpai doː desɨ ka."},
        {"四年前に来た。", "jo neɴ mae ɲi kʲi ta."},
        {"四円です。", "jo eɴ desɨ."},
        {"七月七日は七夕です。", "ɕiʨiɡaʦɨ nanoka βa tanabata desɨ."},
        {"五月五日はこどもの日です。", "ɡoɡaʦɨ iʦɨka βa kodomonoçi desɨ."},
        {"十日に戻ります。", "toːka ɲi modoɾʲi masɨ."},
        {"八日にまた来ます。", "joːka ɲi mata kʲi masɨ."},
        {"六日の朝。", "mɯika no asa."},
        {"一点差で負けた。", "iʔteɴ sa de make ta."},
        {"八頭の牛。", "haʔtoː no ɯɕi."},
        {"十着の服。", "ʥɨʔʨakɯ no ɸɯkɯ."},
        {"一足の靴。", "iʔsokɯ no kɯʦɨ."},
        {"三足の靴。", "saɴ ʣokɯ no kɯʦɨ."},
        {"一泊二日の旅行。", "iʔpakɯ ɸɯʦɨka no ɾʲokoː."},
        {"三か月かかった。", "saɴ kaɡeʦɨ kakaʔta."},
        {"六か国語を話す。", "ɾoʔkakokɯ ɡo o hanasɨ."},
        {"一件のメール。", "iʔkeɴ no meːɾɯ."},
        {"十個の卵。", "ʥɨʔko no tamaɡo."},
        {"2時10分に着く。", "ɲiʥi ʥɨʔpɯɴ ɲi ʦɨkɯ."},
        {"5分休憩。", "ɡoɸɯɴ kʲɨːkei."},
        {"10分かかります。", "ʥɨʔpɯɴ kakaɾʲi masɨ."},
        // The counter keeps its blank before the word after it, which the dictionary would join to it.
        {"駅から10分の距離です。", "ekʲi kaɾa ʥɨʔpɯɴ no kʲoɾʲi desɨ."},
        {"20分間の会議です。", "ɲiʥɨʔpɯɴ kaɴ no kaiɡʲi desɨ."},
        {"学校まで10分のところです。", "ɡaʔkoː made ʥɨʔpɯɴ no tokoɾo desɨ."},
        {"6分の1を取ります。", "ɾokɯ bɯnno iʨi o toɾʲi masɨ."},  // a fraction's 分の is one word
        {"2024年です。", "ɲiseɲɲiʥɨːjo neɴ desɨ."},
        {"3本ください。", "samboɴ kɯdasai."},
        {"毎月一日に家賃を払う。", "maiʦɨkʲi ʦɨitaʨi ɲi jaʨiɴ o haɾaɯ."},
        {"三十分歩いた。", "saɲʥɨʔpɯɴ aɾɯi ta."},
        {"一時間半かかった。", "iʨi ʥikaɴ haɴ kakaʔta."},
        {"車が八台あります。", "kɯɾɯma ɡa haʨi dai aɾʲi masɨ."},
        {"四時間寝た。", "jo ʥikaɴ ne ta."},
        {"九時間働いた。", "kɯ ʥikaɴ hataɾai ta."},
        {"十一月十一日に会おう。", "ʥɨːiʨiɡaʦɨ ʥɨːiʨiɲiʨi ɲi ao ɯ."},
        {"鉛筆が十本ある。", "empʲiʦɨ ɡa ʥɨʔpoɴ aɾɯ."},
        {"一匹の犬がいる。", "iʔpʲikʲi no inɯ ɡa iɾɯ."},
        {"百回練習した。", "çaʔkai ɾeɴɕɨː ɕita."},
        {"二十四日は日曜日です。", "ɲiʥɨːjoʔka βa ɲiʨijoːbʲi desɨ."},
        {"ケーキの三分の一を食べた。", "keːkʲi no saɴ bɯnno iʨi o tabe ta."},
        {"十分の一の確率。", "ʥɨː bɯnno iʨi no kakɯɾʲiʦɨ."},
        // Minutes before の and no number: 分の is no fraction there.
        {"徒歩3分の距離。", "toho sampɯɴ no kʲoɾʲi."},
        {"1分の遅れ。", "iʔpɯɴ no okɯɾe."},
        {"準備は十分のようだ。", "ʥɨmbʲi βa ʥɨːbɯɴ no joː da."},
        {"一足先に帰ります。", "çitoaɕi sakʲiɲi kaeɾʲi masɨ."},
        {"祖母は四十四歳です。", "sobo βa joɲʥɨːjoɴ sai desɨ."},
        {"一年中暑い。", "iʨineɲʥɨː aʦɨi."},
        // Ten minutes in digits is a count wherever it stands: written 十分, it was enough alone.
        {"10分", "ʥɨʔpɯɴ"},
        {"スヌーズ (10 分)", "sɨnɯːzɨ «ʥɨʔpɯɴ»"},
        {"再生時間: 10分", "saisei ʥikaɴ: ʥɨʔpɯɴ"},
        {"10分、15分、30分", "ʥɨʔpɯɴ, ʥɨːɡo ɸɯɴ, saɲʥɨʔpɯɴ"},
        {"タイマーを10分に設定", "taimaː o ʥɨʔpɯɴ ɲi seʔtei"},
        {"10分を超えました", "ʥɨʔpɯɴ o koe maɕi ta"},
        {"10分単位で丸める", "ʥɨʔpɯɴ taɴi de maɾɯmeɾɯ"},
        {"10分の1に縮小", "ʥɨː bɯnno iʨi ɲi ɕɨkɯɕoː"},  // a tenth
        {"10分割する", "ʥɨː bɯŋkaʦɨ sɨɾɯ"},            // ten parts
        {"110分", "çakɯʥɨʔpɯɴ"},
        {"それで十分です", "soɾede ʥɨːbɯɴ desɨ"},
    };
    for (const auto& [text, phonemes] : sentences)
        EXPECT_EQ(g2p.phonemize(normalized(JapaneseRomanizer::beforeNormalizing(text), "ja")), phonemes) << text;
}

TEST(FrontEndSentences, Mandarin) {
    // Without the polyphone classifier, which does not ship: a polyphonic character alone takes
    // its first reading, so the sentences hold none the phrases do not cover.
    const fs::path assets = kokoro / "ANE-zh/assets";
    const MandarinG2P g2p(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                          MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    const Sentence sentences[] = {
        {"他12岁。", "ㄊㄚ1ㄕ十2ㄦ4ㄙ为4."},
        {"一百二十个人。", "ㄧ4ㄅㄞ3ㄦ4ㄕ十2ㄍㄜ4ㄖㄣ2."},
        {"第二天我们去玩儿。", "ㄉㄧ4ㄦ4ㄊ言1我3ㄇㄣ5ㄑㄩ4万ㄦ2."},
        {"小孩儿在哪儿？", "ㄒ要3ㄏㄞㄦ2ㄗㄞ4ㄋㄚㄦ3?"},
        {"会议在2024年3月5日举行。", "ㄏ为4ㄧ4ㄗㄞ4ㄦ4ㄌ应2ㄦ4ㄙㄭ4ㄋ言2ㄙㄢ1月4ㄨ3ㄖ十4ㄐㄩ3ㄒ应2."},
        {"我很好，谢谢。", "我2ㄏㄣ2ㄏㄠ3,ㄒㄝ4ㄒㄝ5."},
        {"你好，世界！", "ㄋㄧ2ㄏㄠ3,ㄕ十4ㄐㄝ4!"},
        {"我不是老师。", "我3ㄅㄨ2ㄕ十4ㄌㄠ3ㄕ十1."},
        {"一起去吃饭吧。", "ㄧ4ㄑㄧ3ㄑㄩ4ㄔ十1ㄈㄢ4ㄅㄚ5."},
        {"这本书30块钱。", "ㄓㄜ4ㄅㄣ3ㄕㄨ1ㄙㄢ1ㄕ十2ㄎ外4ㄑ言2."},
        {"今天天气不错。", "ㄐ阴1ㄊ言1ㄊ言1ㄑㄧ4ㄅㄨ2ㄘ我4."},
        {"现在是下午3点半。", "ㄒ言4ㄗㄞ4ㄕ十4ㄒ压4ㄨ3ㄙㄢ1ㄉ言3ㄅㄢ4."},
        {"北京是中国的首都。", "ㄅㄟ3ㄐ应1ㄕ十4ㄓ中1ㄍ我2ㄉㄜ5ㄕㄡ3ㄉㄨ1."},
        {"我们下午两点见。", "我3ㄇㄣ5ㄒ压4ㄨ2ㄌ阳2ㄉ言3ㄐ言4."},
        {"价格上涨了5%。", "ㄐ压4ㄍㄜ2ㄕㄤ4ㄓㄤ3ㄌㄜ5ㄅㄞ3ㄈㄣ1ㄓ十1ㄨ3."},
        {"我有一个问题。", "我2又3ㄧ2ㄍㄜ4文4ㄊㄧ2."},
        {"请问洗手间在哪里？", "ㄑ应3文4ㄒㄧ2ㄕㄡ3ㄐ言1ㄗㄞ4ㄋㄚ2ㄌㄧ3?"},
        {"他每天早上6点起床。", "ㄊㄚ1ㄇㄟ3ㄊ言1ㄗㄠ3ㄕㄤ5ㄌ又4ㄉ言2ㄑㄧ3ㄔ王2."},
        {"这个苹果5块钱。", "ㄓㄜ4ㄍㄜ5ㄆ应2ㄍ我2ㄨ3ㄎ外4ㄑ言2."},
        {"我不知道。", "我3ㄅㄨ4ㄓ十1ㄉㄠ4."},
        {"不要担心。", "ㄅㄨ2要4ㄉㄢ1ㄒ阴1."},
        {"一定要小心。", "ㄧ2ㄉ应4要4ㄒ要3ㄒ阴1."},
        {"他们已经走了。", "ㄊㄚ1ㄇㄣ5ㄧ3ㄐ应1ㄗㄡ3ㄌㄜ5."},
        {"今年我25岁。", "ㄐ阴1ㄋ言2我3ㄦ4ㄕ十2ㄨ3ㄙ为4."},
        {"会议10点开始。", "ㄏ为4ㄧ4ㄕ十2ㄉ言3ㄎㄞ1ㄕ十3."},
        {"飞机晚点了两个小时。", "ㄈㄟ1ㄐㄧ1万2ㄉ言3ㄌㄜ5ㄌ阳3ㄍㄜ4ㄒ要3ㄕ十2."},
        {"你想喝茶还是咖啡？", "ㄋㄧ2ㄒ阳3ㄏㄜ1ㄔㄚ2ㄏㄞ2ㄕ十4ㄎㄚ1ㄈㄟ1?"},
        {"我在北京大学学习。", "我3ㄗㄞ4ㄅㄟ3ㄐ应1ㄉㄚ4ㄒ月2ㄒ月2ㄒㄧ2."},
        {"天气很好，我们去公园吧。", "ㄊ言1ㄑㄧ4ㄏㄣ2ㄏㄠ3,我3ㄇㄣ5ㄑㄩ4ㄍ中1元2ㄅㄚ5."},
        {"我的朋友叫王小明。", "我3ㄉㄜ5ㄆㄥ2又3ㄐ要4王2ㄒ要3ㄇ应2."},
        {"一共是150元。", "ㄧ2ㄍ中4ㄕ十4ㄧ4ㄅㄞ2ㄨ3ㄕ十2元2."},
        {"给我一杯水。", "ㄍㄟ2我3ㄧ4ㄅㄟ1ㄕ为3."},
        {"这儿有很多人。", "ㄓㄜㄦ4又2ㄏㄣ3ㄉ我1ㄖㄣ2."},
        {"那儿的风景很美。", "ㄋㄚㄦ4ㄉㄜ5ㄈㄥ1ㄐ应2ㄏㄣ2ㄇㄟ3."},
        {"他有点儿累。", "ㄊㄚ1又2ㄉ言ㄦ3ㄌㄟ4."},
        {"80%的学生通过了考试。", "ㄅㄞ3ㄈㄣ1ㄓ十1ㄅㄚ1ㄕ十2ㄉㄜ5ㄒ月2ㄕㄥ1ㄊ中1ㄍ我4ㄌㄜ5ㄎㄠ3ㄕ十4."},
        {"火车晚上9点到。", "ㄏ我3ㄔㄜ1万3ㄕㄤ5ㄐ又2ㄉ言3ㄉㄠ4."},
        {"iPhone很好用。", "ㄞ4ㄆㄧ4ㄞ4ㄑㄧ1ㄡ1ㄣ1ㄧ4ㄏㄣ2ㄏㄠ3用4."},
        {"他花了1050元。", "ㄊㄚ1ㄏ穵1ㄌㄜ5ㄧ4ㄑ言1ㄌ应2ㄨ3ㄕ十2元2."},
        {"2024年，我们一起去上海。", "ㄦ4ㄌ应2ㄦ4ㄙㄭ4ㄋ言2,我3ㄇㄣ5ㄧ4ㄑㄧ3ㄑㄩ4ㄕㄤ4ㄏㄞ3."},
        {"花儿开了。", "ㄏ穵ㄦ1ㄎㄞ1ㄌㄜ5."},
        // Latin letters by their names; polyphones their neighbours decide.
        {"他去做了B超。", "ㄊㄚ1ㄑㄩ4ㄗ我4ㄌㄜ5ㄅㄧ4ㄔㄠ1."},
        {"拍了一张X光片。", "ㄆㄞ1ㄌㄜ5ㄧ4ㄓㄤ1ㄞ4ㄎㄜ4ㄙㄭ1ㄍ王1ㄆ言4."},
        {"GDP增长了。", "ㄐㄧ4ㄉㄧ4ㄆㄧ4ㄗㄥ1ㄓㄤ3ㄌㄜ5."},
        {"这个App很好用。", "ㄓㄜ4ㄍㄜ5ㄟ1ㄆㄧ4ㄆㄧ4ㄏㄣ2ㄏㄠ3用4."},
        // however long the word, and whatever its case
        {"我用Google搜索。", "我3用4ㄐㄧ4ㄡ1ㄡ1ㄐㄧ4ㄞ4ㄌㄨ4ㄧ4ㄙㄡ1ㄙ我3."},
        {"我在YouTube上看视频。", "我3ㄗㄞ4外1ㄡ1又1ㄊㄧ4又1ㄅㄧ4ㄧ4ㄕㄤ4ㄎㄢ4ㄕ十4ㄆ阴2."},
        {"他在Microsoft工作。", "ㄊㄚ1ㄗㄞ4ㄞ4ㄇㄨ4ㄞ4ㄒㄧ1ㄚ4ㄡ1ㄞ4ㄙㄭ1ㄡ1ㄞ4ㄈㄨ1ㄊㄧ4ㄍ中1ㄗ我4."},
        {"UNESCO发布了报告。", "又1ㄣ1ㄧ4ㄞ4ㄙㄭ1ㄒㄧ1ㄡ1ㄈㄚ1ㄅㄨ4ㄌㄜ5ㄅㄠ4ㄍㄠ4."},
        // Signs the voice has no sound for are said by their names; an underscore only inside a name.
        {"按Ctrl+C退出。", "ㄢ4ㄒㄧ1ㄊㄧ4ㄚ4ㄞ4ㄌㄨ4ㄐ压1ㄒㄧ1ㄊ为4ㄔㄨ1."},
        {"1+1=2", "ㄧ1ㄐ压1ㄧ1ㄉㄥ3ㄩ2ㄦ4"},
        {"格式为%s的文件", "ㄍㄜ2ㄕ十4为2ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄞ4ㄙㄭ1ㄉㄜ5文2ㄐ言4"},
        {"R&D部门", "ㄚ4ㄏㄜ2ㄉㄧ4ㄅㄨ4ㄇㄣ2"},
        {"是a_b的", "ㄕ十4ㄟ1ㄒ压4ㄏ穵2ㄒ言4ㄅㄧ4ㄉㄜ5"},
        {"打开(_W)菜单", "ㄉㄚ3ㄎㄞ1(_ㄉㄚ2ㄅㄨ4ㄌ又3)ㄘㄞ4ㄉㄢ1"},
        {"请看#3号问题。", "ㄑ应3ㄎㄢ4ㄙㄢ1ㄏㄠ4文4ㄊㄧ2."},  // # before a number is its 号, said once
        {"把它放在$HOME下面。", "ㄅㄚ3ㄊㄚ1ㄈㄤ4ㄗㄞ4ㄇㄟ3元2ㄞ4ㄑㄧ1ㄡ1ㄞ4ㄇㄨ4ㄧ4ㄒ压4ㄇ言4."},
        {"如果a < b则为真。", "ㄖㄨ2ㄍ我3ㄟ1 ㄒ要3ㄩ2 ㄅㄧ4ㄗㄜ2为2ㄓㄣ1."},
        {"删除*.txt文件。", "ㄕㄢ1ㄔㄨ2ㄒ应1ㄏㄠ4.ㄊㄧ4ㄞ4ㄎㄜ4ㄙㄭ1ㄊㄧ4文2ㄐ言4."},
        {"用ls | grep查找。", "用4ㄞ4ㄌㄨ4ㄞ4ㄙㄭ1 ㄕㄨ4ㄒ言4 ㄐㄧ4ㄚ4ㄧ4ㄆㄧ4ㄔㄚ2ㄓㄠ3."},
        {"计算x^2的值。", "ㄐㄧ4ㄙ万4ㄞ4ㄎㄜ4ㄙㄭ1ㄊ我1ㄗㄭ4ㄈㄨ2ㄦ4ㄉㄜ5ㄓ十2."},
        // Braces and the angle brackets round a name are brackets; a bullet is not said.
        {"展开${name}变量。", "ㄓㄢ3ㄎㄞ1ㄇㄟ3元2(ㄣ1ㄟ1ㄞ4ㄇㄨ4ㄧ4)ㄅ言4ㄌ阳4."},
        {"指定<file>参数。", "ㄓ十3ㄉ应4(ㄞ4ㄈㄨ1ㄞ4ㄞ4ㄌㄨ4ㄧ4)ㄘㄢ1ㄕㄨ4."},
        {"* 列表项目", "* ㄌㄝ4ㄅ要3ㄒ阳4ㄇㄨ4"},
        // A sign after a letter with a mark is looked for where it stands, not past it.
        {"如果q\u0303|b则为真。", "ㄖㄨ2ㄍ我3ㄑ又1\u0303ㄕㄨ4ㄒ言4ㄅㄧ4ㄗㄜ2为2ㄓㄣ1."},
        {"<b>粗体</b>文字。", "ㄘㄨ1ㄊㄧ3文2ㄗㄭ4."},  // a page's tags are not read
        {"/* 注释 */代码。", "/* ㄓㄨ4ㄕ十4 */ㄉㄞ4ㄇㄚ3."},  // a comment's marks
        {"今晚睡个好觉。", "ㄐ阴1万3ㄕ为4ㄍㄜ4ㄏㄠ3ㄐ要4."},
        {"这条路很长。", "ㄓㄜ4ㄊ要2ㄌㄨ4ㄏㄣ3ㄔㄤ2."},
        {"时间很长。", "ㄕ十2ㄐ言1ㄏㄣ3ㄔㄤ2."},
        {"他长得很高。", "ㄊㄚ1ㄓㄤ3ㄉㄜ5ㄏㄣ3ㄍㄠ1."},
        {"你得去医院。", "ㄋㄧ2ㄉㄟ3ㄑㄩ4ㄧ1元4."},
        {"我得走了。", "我2ㄉㄟ2ㄗㄡ3ㄌㄜ5."},
        {"我们得快点。", "我3ㄇㄣ5ㄉㄟ3ㄎ外4ㄉ言3."},
        // The complement before the degree it reaches is unstressed de, not dé.
        {"她唱得非常好听。", "ㄊㄚ1ㄔㄤ4ㄉㄜ5ㄈㄟ1ㄔㄤ2ㄏㄠ3ㄊ应1."},
        {"会议开得太长了。", "ㄏ为4ㄧ4ㄎㄞ1ㄉㄜ5ㄊㄞ4ㄔㄤ2ㄌㄜ5."},
        {"这一觉睡得真香。", "ㄓㄜ4ㄧ2ㄐ要4ㄕ为4ㄉㄜ5ㄓㄣ1ㄒ阳1."},
        {"要获得非常高的分数。", "要4ㄏ我4ㄉㄜ2ㄈㄟ1ㄔㄤ2ㄍㄠ1ㄉㄜ5ㄈㄣ1ㄕㄨ4."},
        {"时间长了就习惯了。", "ㄕ十2ㄐ言1ㄔㄤ2ㄌㄜ5ㄐ又4ㄒㄧ2ㄍ万4ㄌㄜ5."},  // a long time, not grown
        {"我觉得很好。", "我3ㄐ月2ㄉㄜ5ㄏㄣ2ㄏㄠ3."},
        // 还 returns something before money or a person; else it is still.
        {"我还你钱。", "我3ㄏ万2ㄋㄧ3ㄑ言2."},
        {"明天还我书。", "ㄇ应2ㄊ言1ㄏ万2我3ㄕㄨ1."},
        {"他还你一百块。", "ㄊㄚ1ㄏ万2ㄋㄧ3ㄧ4ㄅㄞ3ㄎ外4."},
        {"请按时还款。", "ㄑ应3ㄢ4ㄕ十2ㄏ万2ㄎ万3."},
        {"你还好吗？", "ㄋㄧ3ㄏㄞ2ㄏㄠ3ㄇㄚ5?"},
        {"还是你去吧。", "ㄏㄞ2ㄕ十4ㄋㄧ3ㄑㄩ4ㄅㄚ5."},
        {"他比你还高。", "ㄊㄚ1ㄅㄧ2ㄋㄧ3ㄏㄞ2ㄍㄠ1."},
        // 一 that names rather than counts keeps yī before any tone: one by one, a phrase that says
        // so, one of them, the first month, the first of a month, a number's 号, Monday, a first
        // prize, grade or floor. Counting keeps the change (每周一次, 下一月, 统一一下, 与其一起).
        {"一一对应", "ㄧ1ㄧ1ㄉ为4应4"},
        {"其一是价格", "ㄑㄧ2ㄧ1ㄕ十4ㄐ压4ㄍㄜ2"},
        {"一月份的报告", "ㄧ1月4ㄈㄣ4ㄉㄜ5ㄅㄠ4ㄍㄠ4"},
        {"五月一号开始", "ㄨ3月4ㄧ1ㄏㄠ4ㄎㄞ1ㄕ十3"},
        {"每月一日", "ㄇㄟ3月4ㄧ1ㄖ十4"},
        {"周一上午", "ㄓㄡ1ㄧ1ㄕㄤ4ㄨ3"},
        {"一等奖", "ㄧ1ㄉㄥ2ㄐ阳3"},
        {"住在一楼", "ㄓㄨ4ㄗㄞ4ㄧ1ㄌㄡ2"},
        {"一年级学生", "ㄧ1ㄋ言2ㄐㄧ2ㄒ月2ㄕㄥ1"},
        {"每周一次", "ㄇㄟ3ㄓㄡ1ㄧ2ㄘㄭ4"},
        {"下一月", "ㄒ压4ㄧ2月4"},
        {"一日一次", "ㄧ2ㄖ十4ㄧ2ㄘㄭ4"},
        {"统一一下", "ㄊ中3ㄧ1ㄧ2ㄒ压4"},
        {"与其一起", "ㄩ3ㄑㄧ2ㄧ4ㄑㄧ3"},
        {"前一和弦", "ㄑ言2ㄧ4ㄏㄜ2ㄒ言2"},
        // A phrase that would take the next word's first character (中选, 中将, 标的, 的确, 认分,
        // 形相), a reading the dictionary lists first but a listener rarely hears (似 shì, 长 zhǎng),
        // 重 before what is done again, 为 as, and the command line.
        {"请从列表中选择一项。", "ㄑ应3ㄘ中2ㄌㄝ4ㄅ要3ㄓ中1ㄒ元3ㄗㄜ2ㄧ2ㄒ阳4."},
        {"结果中将包含注释。", "ㄐㄝ2ㄍ我3ㄓ中1ㄐ阳1ㄅㄠ1ㄏㄢ2ㄓㄨ4ㄕ十4."},
        {"鼠标的位置", "ㄕㄨ3ㄅ要1ㄉㄜ5为4ㄓ十4"},
        {"余额的确切数值", "ㄩ2ㄜ2ㄉㄜ5ㄑ月4ㄑㄝ4ㄕㄨ4ㄓ十2"},
        {"默认分类", "ㄇㄛ4ㄖㄣ4ㄈㄣ1ㄌㄟ4"},
        {"多边形相交", "ㄉ我1ㄅ言1ㄒ应2ㄒ阳1ㄐ要1"},
        {"数据库似乎已损坏。", "ㄕㄨ4ㄐㄩ4ㄎㄨ4ㄙㄭ4ㄏㄨ1ㄧ2ㄙ文3ㄏ外4."},
        {"重命名文件", "ㄔ中2ㄇ应4ㄇ应2文2ㄐ言4"},
        {"以分钟为单位", "ㄧ3ㄈㄣ1ㄓ中1为2ㄉㄢ1为4"},
        {"将两个账户合并为一个。", "ㄐ阳1ㄌ阳3ㄍㄜ4ㄓㄤ4ㄏㄨ4ㄏㄜ2ㄅ应4为2ㄧ2ㄍㄜ4."},
        {"命令行参数", "ㄇ应4ㄌ应4ㄏㄤ2ㄘㄢ1ㄕㄨ4"},
        {"提醒时长", "ㄊㄧ2ㄒ应3ㄕ十2ㄔㄤ2"},
        // A word a phrase before it would take the first character of (何处, 部曲, 件数, 来得, 一会,
        // 非空, 道长, 动弹, 有分), an application, and readings the dictionary has no word for.
        {"请重新启动应用。", "ㄑ应3ㄔ中2ㄒ阴1ㄑㄧ3ㄉ中4应4用4."},
        {"已安装的应用列表", "ㄧ3ㄢ1ㄓ王1ㄉㄜ5应4用4ㄌㄝ4ㄅ要3"},
        {"您理应用新密码登录", "ㄋ阴2ㄌㄧ3应1用4ㄒ阴1ㄇㄧ4ㄇㄚ3ㄉㄥ1ㄌㄨ4"},
        {"不知道该如何处理这个错误", "ㄅㄨ4ㄓ十1ㄉㄠ4ㄍㄞ1ㄖㄨ2ㄏㄜ2ㄔㄨ2ㄌㄧ3ㄓㄜ4ㄍㄜ5ㄘ我4ㄨ4"},
        {"最大处理器数量为八", "ㄗ为4ㄉㄚ4ㄔㄨ2ㄌㄧ3ㄑㄧ4ㄕㄨ4ㄌ阳4为2ㄅㄚ1"},
        {"选中的文件数目太多", "ㄒ元3ㄓ中4ㄉㄜ5文2ㄐ言4ㄕㄨ4ㄇㄨ4ㄊㄞ4ㄉ我1"},
        {"隐藏全部曲目", "阴3ㄘㄤ2ㄑ元2ㄅㄨ4ㄑㄩ3ㄇㄨ4"},
        {"播放下一曲", "ㄅㄛ1ㄈㄤ4ㄒ压4ㄧ4ㄑㄩ3"},
        {"我们从日志来得知错误原因", "我3ㄇㄣ5ㄘ中2ㄖ十4ㄓ十4ㄌㄞ2ㄉㄜ2ㄓ十1ㄘ我4ㄨ4元2阴1"},
        {"下一会计年度开始于一月", "ㄒ压4ㄧ2ㄎ外4ㄐㄧ4ㄋ言2ㄉㄨ4ㄎㄞ1ㄕ十3ㄩ2ㄧ1月4"},
        {"输入非空白字符", "ㄕㄨ1ㄖㄨ4ㄈㄟ1ㄎ中4ㄅㄞ2ㄗㄭ4ㄈㄨ2"},
        {"轨道长度为三分钟", "ㄍ为3ㄉㄠ4ㄔㄤ2ㄉㄨ4为2ㄙㄢ1ㄈㄣ1ㄓ中1"},
        {"手动弹出光盘", "ㄕㄡ3ㄉ中4ㄊㄢ2ㄔㄨ1ㄍ王1ㄆㄢ2"},
        {"查看所有分录", "ㄔㄚ2ㄎㄢ4ㄙ我2又3ㄈㄣ1ㄌㄨ4"},
        {"按月还贷的金额", "ㄢ4月4ㄏ万2ㄉㄞ4ㄉㄜ5ㄐ阴1ㄜ2"},
        {"超出量程时报警", "ㄔㄠ1ㄔㄨ1ㄌ阳4ㄔㄥ2ㄕ十2ㄅㄠ4ㄐ应3"},
        {"火地岛的时区", "ㄏ我3ㄉㄧ4ㄉㄠ3ㄉㄜ5ㄕ十2ㄑㄩ1"},
        {"正确地安装软件", "ㄓㄥ4ㄑ月4ㄉㄜ5ㄢ1ㄓ王1ㄖ万3ㄐ言4"},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(g2p.phonemize(normalized(text, "zh")), phonemes) << text;
}

TEST(FrontEndSentences, MandarinSaysLatinWordsAsEnglishDoes) {
    const fs::path assets = kokoro / "ANE-zh/assets";
    const MandarinG2P g2p(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                          MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    const KokoroAneEnglishPhonemizer english{englishLexicon().lower, englishLexicon().caseSensitive, {},
                                             kokoroPunctuation()};
    const auto latinWords = [&](std::string_view word) { return englishLexiconReading(english, word); };
    const Sentence sentences[] = {
        {"这个App很好用。", "ㄓㄜ4ㄍㄜ5ˈæpㄏㄣ2ㄏㄠ3用4."},
        {"我的iPhone坏了。", "我3ㄉㄜ5ˈIfOnㄏ外4ㄌㄜ5."},
        {"他在用Linux系统。", "ㄊㄚ1ㄗㄞ4用4lˈɪnəksㄒㄧ4ㄊ中3."},
        {"请打开Chrome浏览器。", "ㄑ应2ㄉㄚ3ㄎㄞ1kɹˈOmㄌ又2ㄌㄢ3ㄑㄧ4."},
        {"用Python写代码。", "用4pˈIθɑnㄒㄝ3ㄉㄞ4ㄇㄚ3."},
        {"这个file很大。", "ㄓㄜ4ㄍㄜ5fˈIlㄏㄣ3ㄉㄚ4."},
        // Capitals and a lone letter by the English letters' names.
        {"GDP增长了。", "ʤˈi dˈi pˈiㄗㄥ1ㄓㄤ3ㄌㄜ5."},
        {"拍了一张X光片。", "ㄆㄞ1ㄌㄜ5ㄧ4ㄓㄤ1ˈɛksㄍ王1ㄆ言4."},
        // A word the lexicon lacks: two words it lists written as one, said as a compound.
        {"编辑makefile文件。", "ㄅ言1ㄐㄧ2mˈAkfˌIl文2ㄐ言4."},
        {"输入username和密码。", "ㄕㄨ1ㄖㄨ4jˈuzəɹnˌAmㄏㄜ2ㄇㄧ4ㄇㄚ3."},
        {"安装新的bootloader程序。", "ㄢ1ㄓ王1ㄒ阴1ㄉㄜ5bˈutlˌOdəɹㄔㄥ2ㄒㄩ4."},
        {"请设置一个passphrase保护密钥。", "ㄑ应3ㄕㄜ4ㄓ十4ㄧ2ㄍㄜ4pˈæsfɹˌAzㄅㄠ3ㄏㄨ4ㄇㄧ4要4."},
        {"连接到localhost服务器。", "ㄌ言2ㄐㄝ1ㄉㄠ4lˈOkəlhˌOstㄈㄨ2ㄨ4ㄑㄧ4."},
        {"检查keyfile的权限。", "ㄐ言3ㄔㄚ2kˈifˌIlㄉㄜ5ㄑ元2ㄒ言4."},
        {"安装logcheck工具。", "ㄢ1ㄓ王1lˈɔɡʧˌɛkㄍ中1ㄐㄩ4."},
        {"运行partman分区。", "云4ㄒ应2pˈɑɹtmˌænㄈㄣ1ㄑㄩ1."},
        // A word it lists with an ending, as that word said with the ending (no scrip+ting).
        {"打开caching选项。", "ㄉㄚ3ㄎㄞ1kˈæʃɪŋㄒ元3ㄒ阳4."},
        {"比较两个parsers。", "ㄅㄧ3ㄐ要4ㄌ阳3ㄍㄜ4pˈɑɹsəɹz."},
        {"安装renderers。", "ㄢ1ㄓ王1ɹˈɛndəɹəɹz."},
        {"选择encoders。", "ㄒ元3ㄗㄜ2ɛnkˈOdəɹz."},
        {"学习scripting语言。", "ㄒ月2ㄒㄧ2skɹˈɪptɪŋㄩ3言2."},
        {"启用tiling模式。", "ㄑㄧ3用4tˈIlɪŋㄇㄛ2ㄕ十4."},  // tile, not til, with the ending
        // Letters that make English syllables, by English letter-to-sound rules.
        {"公司名叫falcot。", "ㄍ中1ㄙㄭ1ㄇ应2ㄐ要4fˈælkət."},
        {"打开dev目录。", "ㄉㄚ3ㄎㄞ1dˈɛvㄇㄨ4ㄌㄨ4."},
        {"查看var目录下的日志。", "ㄔㄚ2ㄎㄢ4vˈɑɹㄇㄨ4ㄌㄨ4ㄒ压4ㄉㄜ5ㄖ十4ㄓ十4."},
        {"我用Google搜索。", "我3用4ɡˈuɡəlㄙㄡ1ㄙ我3."},
        // Capitals said as a word that the lexicon lacks, by the same rules, not by the Chinese names.
        {"用LILO引导系统。", "用4lˈIlO阴2ㄉㄠ3ㄒㄧ4ㄊ中3."},
        {"播放FLAC格式的音乐。", "ㄅㄛ1ㄈㄤ4flˈækㄍㄜ2ㄕ十4ㄉㄜ5阴1月4."},
        {"在NUMA机器上运行。", "ㄗㄞ4nˈuməㄐㄧ1ㄑㄧ4ㄕㄤ4云4ㄒ应2."},
        {"setgid位也适用于目录。", "sˈɛtʤɪd为4ㄝ3ㄕ十4用4ㄩ2ㄇㄨ4ㄌㄨ4."},
        // Letters no syllable begins or ends with, spelled beside the word they stand by.
        {"登录gmail邮箱。", "ㄉㄥ1ㄌㄨ4ʤˈi mˈAl又2ㄒ阳1."},
        {"打开sbasic编辑器。", "ㄉㄚ3ㄎㄞ1ˈɛs bˈAsɪkㄅ言1ㄐㄧ2ㄑㄧ4."},
        {"启动swriter程序。", "ㄑㄧ3ㄉ中4ˈɛs ɹˈItəɹㄔㄥ2ㄒㄩ4."},
        {"重启systemd服务。", "ㄔ中2ㄑㄧ3sˈɪstəm dˈiㄈㄨ2ㄨ4."},
        {"挂载cgroup文件系统。", "ㄍ穵4ㄗㄞ4sˈi ɡɹˈup文2ㄐ言4ㄒㄧ4ㄊ中3."},
        // A name joined from words: a part without a vowel is its letters, in English as the rest.
        {"创建DOMParser对象。", "ㄔ王4ㄐ言4dˈɑm pˈɑɹsəɹㄉ为4ㄒ阳4."},
        {"使用XMLHttpRequest发送请求。", "ㄕ十3用4ˈɛks ˈɛm ˈɛl ˈAʧ tˈi tˈi pˈi ɹɪkwˈɛstㄈㄚ1ㄙ中4ㄑ应3ㄑ又2."},
        {"调用getHttpHeader函数。", "ㄉ要4用4ɡˈɛt ˈAʧ tˈi tˈi pˈi hˈɛdəɹㄏㄢ2ㄕㄨ4."},
        {"打开MsgBox对话框。", "ㄉㄚ3ㄎㄞ1ˈɛm ˈɛs ʤˈi bˈɑksㄉ为4ㄏ穵4ㄎ王1."},
        {"读取XmlDocument内容。", "ㄉㄨ2ㄑㄩ3ˈɛks ˈɛm ˈɛl dˈɑkjəmɛntㄋㄟ4ㄖ中2."},
        {"设置cmdLine参数。", "ㄕㄜ4ㄓ十4sˈi ˈɛm dˈi lˈInㄘㄢ1ㄕㄨ4."},
        {"按PgUp键。", "ㄢ4pˈi ʤˈi ˈʌpㄐ言4."},
        {"读取pkgName字段。", "ㄉㄨ2ㄑㄩ3pˈi kˈA ʤˈi nˈAmㄗㄭ4ㄉ万4."},
        {"调用parseHtml方法。", "ㄉ要4用4pˈɑɹs ˈAʧ tˈi ˈɛm ˈɛlㄈㄤ1ㄈㄚ3."},
        // A contraction or a possessive is one word, as English says it.
        {"这个选项doesn't work。", "ㄓㄜ4ㄍㄜ5ㄒ元3ㄒ阳4dˈʌznt wˈɜɹk."},
        {"如果你can't登录，请重试。", "ㄖㄨ2ㄍ我2ㄋㄧ3kˈæntㄉㄥ1ㄌㄨ4,ㄑ应3ㄔ中2ㄕ十4."},
        {"请don't删除此文件。", "ㄑ应3dˈOntㄕㄢ1ㄔㄨ2ㄘㄭ3文2ㄐ言4."},
        {"该服务isn't运行。", "ㄍㄞ1ㄈㄨ2ㄨ4ˈɪzənt云4ㄒ应2."},
        {"程序won't启动。", "ㄔㄥ2ㄒㄩ4wˈOntㄑㄧ3ㄉ中4."},
        // A word in capitals but its last letter, joined to the next (NAVi and Link).
        {"（仅对Garmin/NAViLink有效）", "(ㄐ阴3ㄉ为4ɡˈɑɹmˌɪn/nˈAvi lˈɪŋk又3ㄒ要4)"},
        {"NAViLink 设备", "nˈAvi lˈɪŋk ㄕㄜ4ㄅㄟ4"},
        // Capitals and the small letter their last part ends in, and a lone small letter before a
        // capitalised word: letters, in English as the rest.
        {"插入PCIe网卡", "ㄔㄚ1ㄖㄨ4pˈi sˈi ˈI ˈi王2ㄎㄚ3"},
        {"检测到 PCIeSlot 设备", "ㄐ言3ㄘㄜ4ㄉㄠ4 pˈi sˈi ˈI ˈi slˈɑt ㄕㄜ4ㄅㄟ4"},
        {"从eBay购买", "ㄘ中2ˈi bˈAㄍㄡ4ㄇㄞ3"},
        {"运行 eMovix 光盘", "云4ㄒ应2 ˈi mˈOvɪks ㄍ王1ㄆㄢ2"},
        {"选择xPath表达式", "ㄒ元3ㄗㄜ2ˈɛks pˈæθㄅ要3ㄉㄚ2ㄕ十4"},
        {"压力(hPa)", "压1ㄌㄧ4(ㄞ4ㄑㄧ1ㄆㄧ4ㄟ1)"},  // a unit's letters, not h and the word pa
        // Letters that make English syllables with an iu or a final ph (Sirius, Caph).
        {"天狼星 Sirius 很亮", "ㄊ言1ㄌㄤ2ㄒ应1 sˈIɹɪəz ㄏㄣ3ㄌ阳4"},
        {"天体 Caph 的位置", "ㄊ言1ㄊㄧ3 kˈæf ㄉㄜ5为4ㄓ十4"},
        {"阅读Debian's手册。", "月4ㄉㄨ2dˈɛbiənzㄕㄡ3ㄘㄜ4."},
        {"打开user's目录。", "ㄉㄚ3ㄎㄞ1jˈuzəɹzㄇㄨ4ㄌㄨ4."},
        {"注意it's很重要。", "ㄓㄨ4ㄧ4ˈɪtsㄏㄣ3ㄓ中4要4."},
        {"输入Let's go开始。", "ㄕㄨ1ㄖㄨ4lˈɛts ɡˈOㄎㄞ1ㄕ十3."},
        {"检查server's配置。", "ㄐ言3ㄔㄚ2sˈɜɹvəɹzㄆㄟ4ㄓ十4."},
        // Longer capitals: two lexicon words written as one, else the letters by their English names.
        {"插入PCMCIA卡。", "ㄔㄚ1ㄖㄨ4pˈi sˈi ˈɛm sˈi ˈI ˈAㄎㄚ3."},
        {"颜色设为FFFFFF。", "言2ㄙㄜ4ㄕㄜ4为2ˈɛf ˈɛf ˈɛf ˈɛf ˈɛf ˈɛf."},
        {"设置FRONTEND变量。", "ㄕㄜ4ㄓ十4fɹˈʌntˌɛndㄅ言4ㄌ阳4."},
        {"查看SUBSYSTEM字段。", "ㄔㄚ2ㄎㄢ4sˈʌbsˌɪstəmㄗㄭ4ㄉ万4."},
        {"使用HYPERLINK函数。", "ㄕ十3用4hˈIpəɹlˌɪŋkㄏㄢ2ㄕㄨ4."},
        {"设置CODENAME变量。", "ㄕㄜ4ㄓ十4kˈOdnˌAmㄅ言4ㄌ阳4."},
        {"使用TIMEVALUE函数。", "ㄕ十3用4tˈImvˌæljuㄏㄢ2ㄕㄨ4."},
        {"返回NOTFOUND错误。", "ㄈㄢ3ㄏ为2nˈɑtfˌWndㄘ我4ㄨ4."},
        {"使用QWERTY键盘。", "ㄕ十3用4kjˈu dˈʌbəlju ˈi ˈɑɹ tˈi wˈIㄐ言4ㄆㄢ2."},
        {"安装BRLTTY软件。", "ㄢ1ㄓ王1bˈi ˈɑɹ ˈɛl tˈi tˈi wˈIㄖ万3ㄐ言4."},
        // Keys written short, said as the word they stand for.
        {"按Ctrl键。", "ㄢ4kəntɹˈOlㄐ言4."},
        {"按Ctrl+C复制。", "ㄢ4kəntɹˈOlㄐ压1sˈiㄈㄨ4ㄓ十4."},
        {"按Esc键退出。", "ㄢ4ɪskˈApㄐ言4ㄊ为4ㄔㄨ1."},
        {"按CTRL+V粘贴。", "ㄢ4kəntɹˈOlㄐ压1vˈiㄓㄢ1ㄊㄝ1."},
        {"按下ctrl键。", "ㄢ4ㄒ压4kəntɹˈOlㄐ言4."},
        {"按Ctrl+Alt+Del重启。", "ㄢ4kəntɹˈOlㄐ压1ˈɑltㄐ压1dˈɛlㄔ中2ㄑㄧ3."},
        {"按ESC键取消。", "ㄢ4ɪskˈApㄐ言4ㄑㄩ3ㄒ要1."},
        {"同时按Ctrl和Shift键。", "ㄊ中2ㄕ十2ㄢ4kəntɹˈOlㄏㄜ2ʃˈɪftㄐ言4."},
        // Letters that make no syllable keep the Chinese names of the letters.
        {"删除usr目录。", "ㄕㄢ1ㄔㄨ2又1ㄞ4ㄙㄭ1ㄚ4ㄇㄨ4ㄌㄨ4."},
        {"运行dpkg命令。", "云4ㄒ应2ㄉㄧ4ㄆㄧ4ㄎㄞ4ㄐㄧ4ㄇ应4ㄌ应4."},
        {"打开tcp端口。", "ㄉㄚ3ㄎㄞ1ㄊㄧ4ㄒㄧ1ㄆㄧ4ㄉ万1ㄎㄡ3."},
        {"挂载sda分区。", "ㄍ穵4ㄗㄞ4ㄞ4ㄙㄭ1ㄉㄧ4ㄟ1ㄈㄣ1ㄑㄩ1."},
    };
    for (const auto& [text, phonemes] : sentences)
        EXPECT_EQ(g2p.phonemize(normalized(text, "zh"), {}, latinWords), phonemes) << text;
}

// Reads each sentence as the Kokoro manager does: Verbalith's text, then the front end, with
// Latin words from the English lexicon.
void expectJapaneseAndMandarinReadings(std::span<const Sentence> japaneseSentences,
                                       std::span<const Sentence> mandarinSentences) {
    const KokoroAneEnglishPhonemizer english{englishLexicon().lower, englishLexicon().caseSensitive, {}, kokoroPunctuation()};
    JapaneseG2P japanese(kokoro / "ANE-ja/assets");
    const auto pronunciation = [&](std::string_view word) { return englishWordPronunciation(english, word); };
    for (const auto& [text, phonemes] : japaneseSentences)
        EXPECT_EQ(japanese.phonemize(normalized(JapaneseRomanizer::beforeNormalizing(text), "ja"), {}, pronunciation), phonemes)
            << text;
    const fs::path assets = kokoro / "ANE-zh/assets";
    const MandarinG2P mandarin(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                               MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    const auto latinWords = [&](std::string_view word) { return englishLexiconReading(english, word); };
    for (const auto& [text, phonemes] : mandarinSentences)
        EXPECT_EQ(mandarin.phonemize(normalized(MandarinG2P::beforeNormalizing(text), "zh"), {}, latinWords), phonemes) << text;
}

// The signs of arithmetic outside ASCII, and a star for times, in a calculator's functions and a
// manual's values, are said before the numbers beside them are read; Chinese initialisms of
// devices keep their letters.
TEST(FrontEndSentences, JapaneseAndMandarinSignsOfArithmeticAndInitialisms) {
    const Sentence japaneseSentences[] = {
        {"√16 は 4", "ɾɯːto ʥɨːɾokɯ βa joɴ"},
        {"平方根 (√)", "heihoːkoɴ «ɾɯːto»"},
        {"抵抗値 ±1%", "teikoː ʨi pɯɾasɨ mainasɨ iʨi paːsento"},
        {"1920×1080 の解像度", "seŋkʲɨːçakɯɲiʥɨː kakeɾɯ seɴhaʨiʥɨː no kaiʣoːdo"},
        {"15÷3", "ʥɨːɡo βaɾɯ saɴ"},
        {"7−3 = 4", "nana çikɯ saɴ ikoːɾɯ joɴ"},  // as the normalizer reads it
        {"−5 度", "mainasɨ ɡo do"},
        {"温度は約 1.1 ≈ 1", "ondo βa jakɯ iʔteɴ iʨi ɲiaɾʲiːikoːɾɯ iʨi"},
        // Two number signs before a number are no order's 番 (a placeholder's).
        {"サウンド##1", "saɯndoɕaːpɯɕaːpɯ iʨi"},
        // A star between numbers or lone letters is times; beside a type's name it is a pointer's.
        {"面積は 3*4 で求めます。", "meɴsekʲi βa saɴ kakeɾɯ joɴ de motome masɨ."},
        {"式 2 * x + 1 を入力します。", "ɕikʲi ɲi kakeɾɯ eʔkɯsɨ pɯɾasɨ iʨi o ɲɨːɾʲokɯ ɕi masɨ."},
        {"(2+3)*4 は二十です。", "«ɲi pɯɾasɨ saɴ» kakeɾɯ joɴ βa ɲiʥɨː desɨ."},
        {"合計は 12.5 * 2 です。", "ɡoːkei βa ʥɨːɲi teɴ ɡo kakeɾɯ ɲi desɨ."},
        {"n*2 を返します。", "enɯ kakeɾɯ ɲi o kaeɕi masɨ."},
        {"int32 *p を宣言する。", "into saɲʥɨːɲi * pʲiː o seŋɡeɴ sɨɾɯ."},
        {"W* (上付きの W) と書く。", "dabɯɾʲɨːasɨtaɾʲisɨkɯ «ʥoː ʦɨkʲi no dabɯɾʲɨː» to kakɯ."},  // a letter's mark
        // Between words set apart by blanks a star is times in a formula only; a wildcard's between
        // the letters of a pattern.
        {"合計 = 単価 * 数量", "ɡoːkei ikoːɾɯ taŋka kakeɾɯ sɨːɾʲoː"},
        {"パターン U*D に一致", "pataːɴjɯːasɨtaɾʲisɨkɯdʲiː ɲi iʔʨi"},
        // Numbers parted by a slash after a name are its versions, not a fraction.
        {"Windows 7/8 で動作", "βindoːzɨ nana, haʨi de doːsa"},
        {"WEP 40/128-bit キー", "dabɯɾʲɨːiːpʲiː joɲʥɨː, çakɯɲiʥɨːhaʨi - bʲiʔto kʲiː"},
        {"比率は 3/4 です", "çiɾʲiʦɨ βa joɴ bɯnno saɴ desɨ"},
    };
    const Sentence mandarinSentences[] = {
        {"√16 等于 4", "ㄍㄣ1ㄏㄠ4ㄕ十2ㄌ又4 ㄉㄥ3ㄩ2 ㄙㄭ4"},
        {"误差 ±0.5 毫米", "ㄨ4ㄔㄚ1 ㄓㄥ4ㄈㄨ4ㄌ应2ㄉ言2ㄨ3 ㄏㄠ2ㄇㄧ3"},
        {"3×4=12", "ㄙㄢ1ㄔㄥ2ㄙㄭ4ㄉㄥ3ㄩ2ㄕ十2ㄦ4"},
        {"15÷3 等于 5", "ㄕ十2ㄨ3ㄔㄨ2ㄧ3ㄙㄢ1 ㄉㄥ3ㄩ2 ㄨ3"},
        {"7−3 = 4", "ㄑㄧ1ㄐ言3ㄙㄢ1 ㄉㄥ3ㄩ2 ㄙㄭ4"},
        {"温度 −5 度", "文1ㄉㄨ4 ㄈㄨ4ㄨ3 ㄉㄨ4"},
        {"M−(存值减去)", "ˈɛmㄐ言3(ㄘ文2ㄓ十2ㄐ言3ㄑㄩ4)"},  // the calculator's key: minus, not negative
        {"1.1 ≈ 1", "ㄧ1ㄉ言3ㄧ1 月1ㄉㄥ3ㄩ2 ㄧ1"},
        {"插入 USB 设备", "ㄔㄚ1ㄖㄨ4 jˈu ˈɛs bˈi ㄕㄜ4ㄅㄟ4"},
        {"从GPS设备获取数据", "ㄘ中2ʤˈi pˈi ˈɛsㄕㄜ4ㄅㄟ4ㄏ我4ㄑㄩ3ㄕㄨ4ㄐㄩ4"},
        {"URL 前缀", "jˈu ˈɑɹ ˈɛl ㄑ言2ㄓ为4"},
        {"面积等于 3*4 平方米。", "ㄇ言4ㄐㄧ1ㄉㄥ3ㄩ2 ㄙㄢ1ㄔㄥ2ㄙㄭ4 ㄆ应2ㄈㄤ1ㄇㄧ3."},
        {"输入 2 * x + 1 的值。", "ㄕㄨ1ㄖㄨ4 ㄦ4 ㄔㄥ2 ˈɛks ㄐ压1 ㄧ1 ㄉㄜ5ㄓ十2."},
        {"(2+3)*4 等于二十。", "(ㄦ4ㄐ压1ㄙㄢ1)ㄔㄥ2ㄙㄭ4 ㄉㄥ3ㄩ2ㄦ4ㄕ十2."},
        {"窗口大小 1920*1080", "ㄔ王1ㄎㄡ3ㄉㄚ4ㄒ要3 ㄧ4ㄑ言1ㄐ又2ㄅㄞ3ㄦ4ㄕ十2ㄔㄥ2ㄧ4ㄑ言1ㄌ应2ㄅㄚ1ㄕ十2"},
        {"缩放 0.5*x 倍。", "ㄙ我1ㄈㄤ4 ㄌ应2ㄉ言2ㄨ3ㄔㄥ2ˈɛks ㄅㄟ4."},
        {"声明 int32 *p 变量。", "ㄕㄥ1ㄇ应2 ˈɪntㄙㄢ1ㄕ十2ㄦ4 *pˈi ㄅ言4ㄌ阳4."},
        {"总价 = 单价 * 数量", "ㄗ中3ㄐ压4 ㄉㄥ3ㄩ2 ㄉㄢ1ㄐ压4 ㄔㄥ2 ㄕㄨ4ㄌ阳4"},
        {"体积 = 长 * 宽 * 高", "ㄊㄧ3ㄐㄧ1 ㄉㄥ3ㄩ2 ㄓㄤ3 ㄔㄥ2 ㄎ万1 ㄔㄥ2 ㄍㄠ1"},
        {"请使用数字键盘上的乘号 * 键。", "ㄑ应2ㄕ十3用4ㄕㄨ4ㄗㄭ4ㄐ言4ㄆㄢ2ㄕㄤ4ㄉㄜ5ㄔㄥ2ㄏㄠ4 ㄒ应1ㄏㄠ4 ㄐ言4."},  // the sign named
        {"分组模式 U*D 将匹配所有网络", "ㄈㄣ1ㄗㄨ3ㄇㄛ2ㄕ十4 jˈuㄒ应1ㄏㄠ4dˈi ㄐ阳1ㄆㄧ3ㄆㄟ4ㄙ我2又2王3ㄌ我4"},
        // One as an operand keeps its tone; before a measure it changes.
        {"一乘二等于二", "ㄧ1ㄔㄥ2ㄦ4ㄉㄥ3ㄩ2ㄦ4"},
        {"二加一等于三", "ㄦ4ㄐ压1ㄧ1ㄉㄥ3ㄩ2ㄙㄢ1"},
        {"1*4 等于四", "ㄧ1ㄔㄥ2ㄙㄭ4 ㄉㄥ3ㄩ2ㄙㄭ4"},
        {"加一个按钮", "ㄐ压1ㄧ2ㄍㄜ4ㄢ4ㄋ又3"},
        {"Outlook Express 5/6 的个人文件夹", "ˈWtlˈʊk ɪkspɹˈɛs ㄨ3,ㄌ又4 ㄉㄜ5ㄍㄜ4ㄖㄣ2文2ㄐ言4ㄐ压1"},
        {"比例为 3/4", "ㄅㄧ3ㄌㄧ4为2 ㄙㄭ4ㄈㄣ1ㄓ十1ㄙㄢ1"},
    };
    expectJapaneseAndMandarinReadings(japaneseSentences, mandarinSentences);
}

// Readings the words beside a word decide, and signs the voices have no sound for: a home, a
// count of two, a length, a service number, an address's dots, square units and letters.
TEST(FrontEndSentences, JapaneseAndMandarinReadingsTheWordsBesideThemDecide) {
    const Sentence japaneseSentences[] = {
        // Home after a time spent there is いえ; the suffix of one who practises an art stays.
        {"週末は一日中家にいました。", "ɕɨːmaʦɨ βa iʨiɲiʨiʥɨː ie ɲi i maɕi ta."},
        {"彼は一晩中家で勉強した。", "kaɾe βa iʨibaɴ ʥɨːie de beŋkʲoː ɕita."},
        {"毎日家で料理をします。", "maiɲiʨi ie de ɾʲoːɾʲi o ɕi masɨ."},
        {"一年中家で仕事をしている。", "iʨineɲʥɨː ie de ɕiɡoto o ɕi te iɾɯ."},
        {"彼は有名な作家です。", "kaɾe βa jɯːmei na saʔka desɨ."},
        {"音楽家になりたい。", "oŋɡakɯka ɲi naɾʲi tai."},
        // Square and cubic units, as signs or with a raised power.
        {"この土地は150㎡あります。", "kono toʨi βa çakɯɡoʥɨː heihoːmeːtoɾɯ aɾʲi masɨ."},
        {"タンクの容量は2㎥です。", "taŋkɯ no joːɾʲoː βa ɲi ɾʲiʔpoːmeːtoɾɯ desɨ."},
        {"部屋は25m²です。", "heja βa ɲiʥɨːɡo heihoːmeːtoɾɯ desɨ."},
        {"断面積は4㎠です。", "dammeɴ sekʲi βa joɴ heihoːseɲʨimeːtoɾɯ desɨ."},
        // The dots of an address are said; a decimal's point stays.
        {"連絡先はinfo@company.co.jpです。", "ɾenɾakɯ sakʲi βa iɴɸoːaʔtokampaɲiːdoʔtokoːdoʔtoʥeːpʲiː desɨ."},
        {"サイトはexample.comです。", "saito βa eɡɯʣampɯɾɯdoʔtokomɯ desɨ."},
        {"yamada.taro@mail.example.jpまでどうぞ。", "jamada doʔto taɾo aʔtomeːɾɯdoʔtoeɡɯʣampɯɾɯdoʔtoʥeːpʲiː made doːʣo."},
        {"バージョンは3.14です。", "baːʥoɴ βa saɴ teɴ iʨi joɴ desɨ."},
    };
    const Sentence mandarinSentences[] = {
        // Two of a thing counted is liǎng; an order, a decimal and a month keep èr.
        {"我们2点在门口见面。", "我3ㄇㄣ5ㄌ阳2ㄉ言3ㄗㄞ4ㄇㄣ2ㄎㄡ3ㄐ言4ㄇ言4."},
        {"这件事花了我2小时。", "ㄓㄜ4ㄐ言4ㄕ十4ㄏ穵1ㄌㄜ5我2ㄌ阳2ㄒ要3ㄕ十2."},
        {"这支笔2块5一支。", "ㄓㄜ4ㄓ十1ㄅㄧ2ㄌ阳3ㄎ外4ㄨ3ㄧ4ㄓ十1."},
        {"我借了2本小说。", "我3ㄐㄝ4ㄌㄜ5ㄌ阳2ㄅㄣ2ㄒ要3ㄕ我1."},
        {"休息2分钟再开始。", "ㄒ又1ㄒㄧ1ㄌ阳3ㄈㄣ1ㄓ中1ㄗㄞ4ㄎㄞ1ㄕ十3."},
        {"第2个问题很难。", "ㄉㄧ4ㄦ4ㄍㄜ4文4ㄊㄧ2ㄏㄣ3ㄋㄢ2."},
        {"价格是2.5元。", "ㄐ压4ㄍㄜ2ㄕ十4ㄦ4ㄉ言2ㄨ3元2."},
        {"这是2月的事。", "ㄓㄜ4ㄕ十4ㄦ4月4ㄉㄜ5ㄕ十4."},
        // Long before the length or the time it measures; growing stays zhǎng.
        {"这部电影长2小时15分钟。", "ㄓㄜ4ㄅㄨ4ㄉ言4应3ㄔㄤ2ㄌ阳2ㄒ要3ㄕ十2ㄕ十2ㄨ3ㄈㄣ1ㄓ中1."},
        {"会议长达3小时。", "ㄏ为4ㄧ4ㄔㄤ2ㄉㄚ2ㄙㄢ1ㄒ要3ㄕ十2."},
        {"这根绳子长5米。", "ㄓㄜ4ㄍㄣ1ㄕㄥ2ㄗㄭ5ㄔㄤ2ㄨ2ㄇㄧ3."},
        {"他长得很高。", "ㄊㄚ1ㄓㄤ3ㄉㄜ5ㄏㄣ3ㄍㄠ1."},
        // A service number dialled or named digit by digit; a count stays a number.
        {"紧急情况请拨打110或120。", "ㄐ阴3ㄐㄧ2ㄑ应2ㄎ王4ㄑ应3ㄅㄛ1ㄉㄚ3要1要1ㄌ应2ㄏ我4要1ㄦ4ㄌ应2."},
        {"交通事故请打122报警。", "ㄐ要1ㄊ中1ㄕ十4ㄍㄨ4ㄑ应2ㄉㄚ3要1ㄦ4ㄦ4ㄅㄠ4ㄐ应3."},
        {"我叫了120急救车。", "我3ㄐ要4ㄌㄜ5要1ㄦ4ㄌ应2ㄐㄧ2ㄐ又4ㄔㄜ1."},
        {"一共来了110个人。", "ㄧ2ㄍ中4ㄌㄞ2ㄌㄜ5ㄧ4ㄅㄞ3ㄧ4ㄕ十2ㄍㄜ4ㄖㄣ2."},
        {"这个房间有120平方米。", "ㄓㄜ4ㄍㄜ5ㄈㄤ2ㄐ言1又3ㄧ4ㄅㄞ3ㄦ4ㄕ十2ㄆ应2ㄈㄤ1ㄇㄧ3."},
        // The dots of an address are said; a decimal's point stays.
        {"请把邮件发到wang@example.cn。", "ㄑ应2ㄅㄚ3又2ㄐ言4ㄈㄚ1ㄉㄠ4wˈæŋㄞ4ㄊㄜ4ɪɡzˈæmpəlㄉ言3ㄒㄧ1ㄣ1."},
        {"详情请访问www.example.com.cn。", "ㄒ阳2ㄑ应2ㄑ应2ㄈㄤ3文4ㄉㄚ2ㄅㄨ4ㄌ又3ㄉㄚ2ㄅㄨ4ㄌ又3ㄉㄚ2ㄅㄨ4ㄌ又3ㄉ言3ɪɡzˈæmpəlㄉ言3kˈɑmㄉ言3ㄒㄧ1ㄣ1."},
        {"请访问baidu.com搜索。", "ㄑ应2ㄈㄤ3文4bˈAduㄉ言3kˈɑmㄙㄡ1ㄙ我3."},
        {"版本号是3.14。", "ㄅㄢ2ㄅㄣ3ㄏㄠ4ㄕ十4ㄙㄢ1ㄉ言3ㄧ1ㄙㄭ4."},
        // Capitals after a small letter are letters, not the word its small letters spell.
        {"这个APP在iOS和Android上都能用。", "ㄓㄜ4ㄍㄜ5ˈæpㄗㄞ4ˈI ˈO ˈɛsㄏㄜ2ˈændɹˈYdㄕㄤ4ㄉㄡ1ㄋㄥ2用4."},
        {"请出示你的eID卡。", "ㄑ应3ㄔㄨ1ㄕ十4ㄋㄧ3ㄉㄜ5ˈi ˈI dˈiㄎㄚ3."},
        {"这台iPad很好用。", "ㄓㄜ4ㄊㄞ2ˈI pˈædㄏㄣ2ㄏㄠ3用4."},
        // Square and cubic units.
        {"房间面积是20㎡。", "ㄈㄤ2ㄐ言1ㄇ言4ㄐㄧ1ㄕ十4ㄦ4ㄕ十2ㄆ应2ㄈㄤ1ㄇㄧ3."},
        {"体积是5m³。", "ㄊㄧ3ㄐㄧ1ㄕ十4ㄨ3ㄌㄧ4ㄈㄤ1ㄇㄧ3."},
    };
    expectJapaneseAndMandarinReadings(japaneseSentences, mandarinSentences);
}

TEST(FrontEndSentences, JapaneseAndMandarinSignsInCodeMenusAndCatalogues) {
    // A pointer's star in a declaration is not said; a step between menu names and an escaped line
    // break or tab are pauses; another backslash is said.
    const Sentence japaneseSentences[] = {
        {"char *nameを渡す。", "ʨaː * neːmɯ o βatasɨ."},
        {"int **argvの値。", "into ** aːɡɯbɯ no atai."},
        {"void (*handler)(int)を登録する。", "boido «* handoɾaː »« into» o toːɾokɯ sɨɾɯ."},
        {"char* pを宣言する。", "ʨaː * pʲiː o seŋɡeɴ sɨɾɯ."},
        {"const char *src, char *dstを使う。", "koɴsɨto ʨaː * esɨaːɾɯɕiː, ʨaː * dʲiːesɨtʲiː o ʦɨkaɯ."},
        {"FILE *fpを閉じる。", "ɸaiɾɯ * eɸɯpʲiː o toʥiɾɯ."},
        {"struct stat *bufに書く。", "sɨtoɾakɯto sɨtaʔto * baɸɯ ɲi kakɯ."},
        {"int on_exit(void (*function)(int , void *), void *arg);", "into oɴandaːbaːeɡɯʥiʔto «boido «* ɸaŋkɯɕoɴ »« into, boido *», boido * aːɡɯ »;"},
        {"struct tm *gmtime(const struct tm *);", "sɨtoɾakɯto tʲiːemɯ * ɡɯmɯtaimɯ «koɴsɨto sɨtoɾakɯto tʲiːemɯ *»;"},
        {"a * bを計算する。", "eː kakeɾɯ bʲiː o keisaɴ sɨɾɯ."},  // a product's star is times
        {"*.txtを消す。", "asɨtaɾʲisɨkɯ. tʲiːeʔkɯsɨtʲiː o kesɨ."},  // a pattern's
        {"x*yの値。", "eʔkɯsɨ kakeɾɯ βai no atai."},  // a product's
        {"ファイル > 保存を選ぶ。", "ɸaiɾɯ, hoʣoɴ o eɾabɯ."},
        {"ツール > オプションを開く。", "ʦɨːɾɯ, opɯɕoɴ o çiɾakɯ."},
        {"編集 > 設定 > 一般を選ぶ。", "heɴɕɨː, seʔtei, iʔpaɴ o eɾabɯ."},  // a name that begins with a numeral
        {"表示 > 一覧を開く。", "çoːʥi, iʨiɾaɴ o çiɾakɯ."},
        {"Edit > Preferencesを開く。", "edʲiʔto, pɯɾeɸeɾeɴsezɨ o çiɾakɯ."},
        {"表示 > ツールバーを押す。", "çoːʥi, ʦɨːɾɯ baː o osɨ."},
        {"設定 > プライバシーとセキュリティ", "seʔtei, pɯɾaibaɕiː to sekʲɨɾʲitʲi"},
        {"ヘルプ > バージョン情報", "heɾɯpɯ, baːʥoɴ ʥoːhoː"},
        {"a > bならば真。", "eː dainaɾʲi bʲiː naɾaba ɕiɴ."},  // a comparison is said
        {"x > 0の場合。", "eʔkɯsɨ dainaɾʲi ʣeɾo no baai."},  // a comparison
        {"値が 10 > 5 となる。", "atai ɡa ʥɨː dainaɾʲi ɡo to naɾɯ."},  // between numbers
        {"保存しました。\\n\\n閉じてください。", "hoʣoɴ ɕi maɕi ta.,, toʥi te kɯdasai."},
        {"名前: %S\\n年齢: %S", "namae: paːsentoesɨ, nenɾei: paːsentoesɨ"},
        {"項目\\t説明", "koːmokɯ, seʦɨmei"},
        {"一行目\\r\\n二行目", "iʨi ɡʲoːme,, ɲi ɡʲoːme"},
        {"C:\\Windowsを開く。", "ɕiː: baʔkɯsɨɾaʔɕɨβindoːzɨ o çiɾakɯ."},
        {"\\uHHHHで表す。", "baʔkɯsɨɾaʔɕɨjɯːeiʨieiʨieiʨieiʨi de aɾaβasɨ."},
        {"\"\\\"で区切る。", "\" baʔkɯsɨ ɾaʔɕɨ \" de kɯɡʲiɾɯ."},
        {"\\nameの意味。", "baʔkɯsɨɾaʔɕɨneːmɯ no imʲi."},
        {"if (argc > optind)を調べる。", "iɸɯ «aːɡɯkɯ dainaɾʲi opɯtʲindo» o ɕiɾabeɾɯ."},  // code compares or redirects
        {"ls > out.txtで書き出す。", "eɾɯesɨ dainaɾʲi aɯto. tʲiːeʔkɯsɨtʲiː de kakʲidasɨ."},
        // A sign opening the text that the words after it name is said, a bullet is not; two stars
        // before nothing are the power's sign; the stars of emphasis and a backquote round code are
        // markup, a backquote alone a key.
        {"| 記号や abs 関数で絶対値。", "paipɯ kʲiɡoː ja abɯsɨ kaɴsɨː de ʣeʔtai ʨi."},
        {"* これら要素は繰り返せます。", "* koɾeɾa joːso βa kɯɾʲikaese masɨ."},
        // A comparison with a number opening the text is said; a quote's mark is not.
        {"> 0 の場合は中央", "dainaɾʲi ʣeɾo no baai βa ʨɨːoː"},
        {"< 0 なら左", "ɕoːnaɾʲi ʣeɾo naɾa çidaɾʲi"},
        {"> 100 件", "dainaɾʲi çaʔkeɴ"},
        {"> 引用", "> iɴjoː"},
        // A comment's mark without its pair is said; a comment's pair is not.
        {"エラー：*/ が多すぎます", "eɾaː: asɨtaɾʲisɨkɯ / ɡa oː sɨɡʲi masɨ"},
        {"閉じていない /*", "toʥi tei nai / asɨtaɾʲisɨkɯ"},
        {"/* コメント */", "/* komento */"},
        {"指数 [^ または **]", "ɕisɨː [haʔto mataβa asɨtaɾʲisɨkɯ asɨtaɾʲisɨkɯ]"},
        {"*ベクトル バス* は信号の集まりです。", "* bekɯtoɾɯ basɨ * βa ɕiŋɡoː no aʦɨmaɾʲi desɨ."},
        {"ホットキー ` を押す。", "hoʔto kʲiː baʔkɯ kᵝoːto o osɨ."},
        {"`NetName` を使う。", "` neʔto neːmɯ ` o ʦɨkaɯ."},
    };
    const Sentence mandarinSentences[] = {
        {"传入char *name参数。", "ㄔ万2ㄖㄨ4ʧˈɑɹ *nˈAmㄘㄢ1ㄕㄨ4."},
        {"int **argv的值。", "ˈɪnt **ㄟ1ㄚ4ㄐㄧ4为1ㄉㄜ5ㄓ十2."},
        {"注册void (*handler)(int)函数。", "ㄓㄨ4ㄘㄜ4vˈYd (*hˈændləɹ)(ˈɪnt)ㄏㄢ2ㄕㄨ4."},
        {"声明char* p变量。", "ㄕㄥ1ㄇ应2ʧˈɑɹ* pˈiㄅ言4ㄌ阳4."},
        {"使用const char *src, char *dst参数。", "ㄕ十3用4ㄒㄧ1ㄡ1ㄣ1ㄞ4ㄙㄭ1ㄊㄧ4 ʧˈɑɹ *ㄞ4ㄙㄭ1ㄚ4ㄒㄧ1, ʧˈɑɹ *ㄉㄧ4ㄞ4ㄙㄭ1ㄊㄧ4ㄘㄢ1ㄕㄨ4."},
        {"关闭FILE *fp句柄。", "ㄍ万1ㄅㄧ4fˈIl *ㄞ4ㄈㄨ1ㄆㄧ4ㄐㄩ4ㄅ应3."},
        {"写入struct stat *buf结构。", "ㄒㄝ3ㄖㄨ4stɹˈʌkt stˈæt *bˈʌfㄐㄝ2ㄍㄡ4."},
        {"注册on_exit(void (*function)(int , void *), void *arg)函数。", "ㄓㄨ4ㄘㄜ4ˈɑnㄒ压4ㄏ穵2ㄒ言4ˈɛɡzɪt(vˈYd (*fˈʌŋkʃən)(ˈɪnt , vˈYd *), vˈYd *ˈɑɹɡ)ㄏㄢ2ㄕㄨ4."},
        {"调用gmtime(const struct tm *)函数。", "ㄉ要4用4ʤˈi ˈɛm tˈIm(ㄒㄧ1ㄡ1ㄣ1ㄞ4ㄙㄭ1ㄊㄧ4 stɹˈʌkt ㄊㄧ4ㄞ4ㄇㄨ4 *)ㄏㄢ2ㄕㄨ4."},
        {"计算a * b的值。", "ㄐㄧ4ㄙ万4ˈA ㄔㄥ2 bˈiㄉㄜ5ㄓ十2."},  // a product's star is times
        {"删除*.txt文件。", "ㄕㄢ1ㄔㄨ2ㄒ应1ㄏㄠ4.ㄊㄧ4ㄞ4ㄎㄜ4ㄙㄭ1ㄊㄧ4文2ㄐ言4."},  // a pattern's
        {"计算x*y的值。", "ㄐㄧ4ㄙ万4ˈɛksㄔㄥ2wˈIㄉㄜ5ㄓ十2."},  // a product's
        {"选择文件 > 保存。", "ㄒ元3ㄗㄜ2文2ㄐ言4 , ㄅㄠ3ㄘ文2."},
        {"打开工具 > 选项。", "ㄉㄚ3ㄎㄞ1ㄍ中1ㄐㄩ4 , ㄒ元3ㄒ阳4."},
        {"选择编辑 > 设置 > 常规。", "ㄒ元3ㄗㄜ2ㄅ言1ㄐㄧ2 , ㄕㄜ4ㄓ十4 , ㄔㄤ2ㄍ为1."},
        {"查看 > 一览表", "ㄔㄚ2ㄎㄢ4 , ㄧ4ㄌㄢ2ㄅ要3"},
        {"乘方 [^ 或 **]", "ㄔㄥ2ㄈㄤ1 [ㄊ我1ㄗㄭ4ㄈㄨ2 ㄏ我4 ㄒ应1ㄏㄠ4ㄒ应1ㄏㄠ4]"},
        {"* 两次", "ㄒ应1ㄏㄠ4 ㄌ阳3ㄘㄭ4"},
        {"* 这是一个列表项", "* ㄓㄜ4ㄕ十4ㄧ2ㄍㄜ4ㄌㄝ4ㄅ要3ㄒ阳4"},
        {"> 0 代表居中", "ㄉㄚ4ㄩ2 ㄌ应2 ㄉㄞ4ㄅ要3ㄐㄩ1ㄓ中1"},
        {"< 5 表示", "ㄒ要3ㄩ2 ㄨ3 ㄅ要3ㄕ十4"},
        {"> 引用的邮件", "> 阴3用4ㄉㄜ5又2ㄐ言4"},
        {"> 一般设置", "> ㄧ4ㄅㄢ1ㄕㄜ4ㄓ十4"},
        {"> 100 个文件", "ㄉㄚ4ㄩ2 ㄧ4ㄅㄞ3 ㄍㄜ4文2ㄐ言4"},
        // A comment's mark without its pair is what the message speaks of; a comment's pair is not said.
        {"错误：太多 */", "ㄘ我4ㄨ4:ㄊㄞ4ㄉ我1 ㄒ应1ㄏㄠ4/"},
        {"未闭合的注释 /*", "为4ㄅㄧ4ㄏㄜ2ㄉㄜ5ㄓㄨ4ㄕ十4 /ㄒ应1ㄏㄠ4"},
        {"int a; /* 计数 */", "ˈɪnt ˈA; /* ㄐㄧ4ㄕㄨ4 */"},
        {"可使用热键 `， 右击网络", "ㄎㄜ2ㄕ十3用4ㄖㄜ4ㄐ言4 ㄈㄢ3阴3ㄏㄠ4, 又4ㄐㄧ1王3ㄌ我4"},
        {"请使用`NetName`。", "ㄑ应2ㄕ十3用4`nˈɛt nˈAm`."},
        {"*重要* 的内容", "*ㄓ中4要4* ㄉㄜ5ㄋㄟ4ㄖ中2"},
        {"**已预购**", "**ㄧ3ㄩ4ㄍㄡ4**"},
        {"打开Edit > Preferences菜单。", "ㄉㄚ3ㄎㄞ1ˈɛdət , pɹˈɛfəɹənsɪzㄘㄞ4ㄉㄢ1."},
        {"点击视图 > 工具栏。", "ㄉ言3ㄐㄧ1ㄕ十4ㄊㄨ2 , ㄍ中1ㄐㄩ4ㄌㄢ2."},
        {"设置 > 隐私与安全", "ㄕㄜ4ㄓ十4 , 阴3ㄙㄭ1ㄩ3ㄢ1ㄑ元2"},
        {"帮助 > 关于", "ㄅㄤ1ㄓㄨ4 , ㄍ万1ㄩ2"},
        {"如果a > b则为真。", "ㄖㄨ2ㄍ我3ˈA ㄉㄚ4ㄩ2 bˈiㄗㄜ2为2ㄓㄣ1."},  // a comparison is said
        {"当x > 0时。", "ㄉㄤ1ˈɛks ㄉㄚ4ㄩ2 ㄌ应2ㄕ十2."},  // a comparison
        {"结果是10 > 5。", "ㄐㄝ2ㄍ我3ㄕ十4ㄕ十2 ㄉㄚ4ㄩ2 ㄨ3."},  // between numbers
        {"已保存。\\n\\n请关闭。", "ㄧ2ㄅㄠ3ㄘ文2.,,ㄑ应3ㄍ万1ㄅㄧ4."},
        {"名称：%S\\n年龄：%S", "ㄇ应2ㄔㄥ1:ㄅㄞ3ㄈㄣ1ㄏㄠ4ˈɛs,ㄋ言2ㄌ应2:ㄅㄞ3ㄈㄣ1ㄏㄠ4ˈɛs"},
        {"项目\\t值", "ㄒ阳4ㄇㄨ4,ㄓ十2"},
        {"第一行\\r\\n第二行", "ㄉㄧ4ㄧ1ㄏㄤ2,,ㄉㄧ4ㄦ4ㄏㄤ2"},
        {"打开C:\\Windows目录。", "ㄉㄚ3ㄎㄞ1sˈi:ㄈㄢ3ㄒㄝ2ㄍㄤ4wˈɪndOzㄇㄨ4ㄌㄨ4."},
        {"用\\uHHHH表示。", "用4ㄈㄢ3ㄒㄝ2ㄍㄤ4又1ㄞ4ㄑㄧ1ㄞ4ㄑㄧ1ㄞ4ㄑㄧ1ㄞ4ㄑㄧ1ㄅ要3ㄕ十4."},
        {"用\"\\\"分隔。", "用4\"ㄈㄢ3ㄒㄝ2ㄍㄤ4\"ㄈㄣ1ㄍㄜ2."},
        {"\\name的意思。", "ㄈㄢ3ㄒㄝ2ㄍㄤ4nˈAmㄉㄜ5ㄧ4ㄙㄭ5."},
        {"如果length > size则失败。", "ㄖㄨ2ㄍ我3lˈɛŋkθ ㄉㄚ4ㄩ2 sˈIzㄗㄜ2ㄕ十1ㄅㄞ4."},  // code compares or redirects
        {"用ls > out.txt写出。", "用4ˈɛlˈɛs ㄉㄚ4ㄩ2 ˈWt.ㄊㄧ4ㄞ4ㄎㄜ4ㄙㄭ1ㄊㄧ4ㄒㄝ3ㄔㄨ1."},
    };
    expectJapaneseAndMandarinReadings(japaneseSentences, mandarinSentences);
}

TEST(FrontEndSentences, JapaneseAndMandarinPlaceholdersAndMarkupOfCatalogues) {
    const Sentence japaneseSentences[] = {
        // A placeholder's name is read without its mark.
        {"{ $count } 件のファイルを削除しますか？", "«kaɯnto» keɴ no ɸaiɾɯ o sakɯʥo ɕi masɨ ka?"},
        {"{ $name } さんが参加しました。", "«neːmɯ» saɴ ɡa saŋka ɕi maɕi ta."},
        {"{$user} のパスワードを変更します。", "«jɯːʣaː» no pasɨβaːdo o heŋkoː ɕi masɨ."},
        {"フォルダー { $folderName } を開けません。", "ɸoɾɯdaː «ɸoːɾɯdaːneːmɯ» o ake maseɴ."},
        {"残り { $minutes } 分です。", "nokoɾʲi «mʲinaʔtosɨ» ɸɯɴ desɨ."},
        {"{ $accountName } の設定", "«akaɯnto neːmɯ» no seʔtei"},
        {"{ $size } をダウンロード中", "«saizɨ» o daɯnɾoːdo ʨɨː"},
        {"送信者: { $sender }", "soːɕiɴ ɕa: «sendaː»"},
        {"{ $total } 件中 { $current } 件目", "«toːtaɾɯ» keɴ ʨɨː «kaːɾento» keɴ me"},
        {"{ $app } を再起動してください。", "«aʔpɯ» o sai kʲidoː ɕi te kɯdasai."},
        {"合計: { NUMBER($total, maximumFractionDigits: 0) } 件", "ɡoːkei: «nambaː «toːtaɾɯ, makɯɕimamɯɸɯɾakɯɕondʲiʥiʔtosɨ: ʣeɾo»» keɴ"},
        {"echo ($HOME) を見る", "ekoː «doɾɯ hoːmɯ» o mʲiɾɯ"},  // a shell's variable keeps its dollar
        // A positional conversion: its number and its letter, not the dollar between.
        {"ファイル %1$S を開けません。", "ɸaiɾɯ paːsento iʨi esɨ o ake maseɴ."},
        {"%1$S は %2$S に移動しました。", "paːsento iʨi esɨ βa paːsento ɲi esɨ ɲi idoː ɕi maɕi ta."},
        {"%1$S から %2$S へ", "paːsento iʨi esɨ kaɾa paːsento ɲi esɨ e"},
        {"%3$S 件のメッセージ", "paːsento saɴ esɨ keɴ no meʔseːʥi"},
        {"“%1$S” が見つかりません。", "paːsento iʨi esɨ ɡa mʲiʦɨkaɾʲi maseɴ."},
        {"%1$d 個のアイテム", "paːsento iʨi dʲiː ko no aitemɯ"},
        {"%2$S のサイズは %1$S です。", "paːsento ɲi esɨ no saizɨ βa paːsento iʨi esɨ desɨ."},
        {"%1$S (%2$S) を削除しますか？", "paːsento iʨi esɨ «paːsento ɲi esɨ» o sakɯʥo ɕi masɨ ka?"},
        // A counter after a count the program fills in is read as after a number.
        {"%d 通のメールを受信しました。", "paːsentodʲiː ʦɨː no meːɾɯ o ʥɨɕiɴ ɕi maɕi ta."},
        {"%d 人が参加しています。", "paːsentodʲiː ɲiɴ ɡa saŋka ɕi tei masɨ."},
        {"%ld 日", "paːsentoeɾɯdʲiː ɲiʨi"},
        {"残り %d 分です。", "nokoɾʲi paːsentodʲiː ɸɯɴ desɨ."},
        {"{0} 通の請求書", "«ʣeɾo» ʦɨː no seikʲɨː ɕo"},
        {"%1$d 通のメッセージ", "paːsento iʨi dʲiː ʦɨː no meʔseːʥi"},
        {"{ $count } 日", "«kaɯnto» ɲiʨi"},
        {"%d 件の取引", "paːsentodʲiː keɴ no toɾʲiçikʲi"},
        {"%d 月の日にち", "paːsentodʲiː ʦɨkʲi no çiɲiʨi"},
        // The tags of a page are not read; a name in angle brackets is.
        {"<strong>警告:</strong> この操作は元に戻せません。", "keikokɯ: kono soːsa βa moto ɲi modose maseɴ."},
        {"詳しくは <a href=\"https://example.org/\">こちら</a> をご覧ください。", "kɯβaɕikɯ βa koʨiɾa o ɡoɾaɴ kɯdasai."},
        {"<b>重要</b>なお知らせ", "ʥɨːjoː na oɕiɾase"},
        {"<span class=\"name\">田中</span>さん、こんにちは。", "tanaka saɴ, koɲɲiʨiβa."},
        {"一行目<br>二行目", "iʨi ɡʲoːme ɲi ɡʲoːme"},
        {"<em>必ず</em>保存してください。", "kanaɾazɨ hoʣoɴ ɕi te kɯdasai."},
        {"画像 <img src=\"a.png\"/> を表示", "ɡaʣoː o çoːʥi"},
        {"<code>ls</code> を実行します。", "eɾɯesɨ o ʥiʔkoː ɕi masɨ."},
        {"<a data-l10n-name=\"link\">詳細</a>を表示", "ɕoːsai o çoːʥi"},
        {"cp <file> <dir> でコピーする。", "ɕiːpʲiː «ɸaiɾɯ» «daː» de kopʲiː sɨɾɯ."},
        {"<input type=\"text\" />", "«impɯʔto taipɯ ikoːɾɯ \" tekʲisɨto \" /»"},  // nothing but a tag: an example of one
        // Character references are read as the signs they stand for.
        {"&lt;ファイル名&gt; を指定します。", "«ɸaiɾɯ mei» o ɕitei ɕi masɨ."},
        {"使い方: { $command } &lt;名前&gt;", "ʦɨkaikata: «komando» «namae»"},
        {"A &amp; B の比較", "eː ando bʲiː no çikakɯ"},
        {"&quot;保存&quot; を押す。", "\" hoʣoɴ \" o osɨ."},
        {"&lt;メッセージ&gt; を送信します。", "«meʔseːʥi» o soːɕiɴ ɕi masɨ."},
        {"&lt;file&gt; を開く。", "«ɸaiɾɯ» o çiɾakɯ."},
        {"R&amp;D 部門", "aːɾɯandodʲiː bɯmoɴ"},
        {"&apos;終了&apos; を選ぶ。", "' ɕɨːɾʲoː ' o eɾabɯ."},
    };
    const Sentence mandarinSentences[] = {
        // A placeholder's name is read without its mark.
        {"确定要删除 { $count } 个文件吗？", "ㄑ月4ㄉ应4要4ㄕㄢ1ㄔㄨ2 ( kˈWnt ) ㄍㄜ4文2ㄐ言4ㄇㄚ5?"},
        {"{ $name } 已加入。", "( nˈAm ) ㄧ3ㄐ压1ㄖㄨ4."},
        {"正在更改 {$user} 的密码。", "ㄓㄥ4ㄗㄞ4ㄍㄥ1ㄍㄞ3 ( jˈuzəɹ) ㄉㄜ5ㄇㄧ4ㄇㄚ3."},
        {"无法打开文件夹 { $folder }。", "ㄨ2ㄈㄚ2ㄉㄚ3ㄎㄞ1文2ㄐ言4ㄐ压1 ( fˈOldəɹ )."},
        {"还剩 { $minutes } 分钟。", "ㄏㄞ2ㄕㄥ4 ( mˈɪnəts ) ㄈㄣ1ㄓ中1."},
        {"{ $account } 的设置", "( əkˈWnt ) ㄉㄜ5ㄕㄜ4ㄓ十4"},
        {"正在下载 { $size }", "ㄓㄥ4ㄗㄞ4ㄒ压4ㄗㄞ4 ( sˈIz )"},
        {"发件人：{ $sender }", "ㄈㄚ1ㄐ言4ㄖㄣ2:( sˈɛndəɹ )"},
        {"第 { $current } 个，共 { $total } 个", "ㄉㄧ4 ( kˈɜɹənt ) ㄍㄜ4,ㄍ中4 ( tˈOtəl ) ㄍㄜ4"},
        {"请重新启动 { $app }。", "ㄑ应3ㄔ中2ㄒ阴1ㄑㄧ3ㄉ中4 ( ˈæp )."},
        {"合计：{ NUMBER($total, maximumFractionDigits: 0) } 个", "ㄏㄜ2ㄐㄧ4:( nˈʌmbəɹ(tˈOtəl, mˈæksəməm fɹˈækʃən dˈɪʤəts: ㄌ应2) ) ㄍㄜ4"},
        // A positional conversion: its number and its letter, not the dollar between.
        {"无法打开文件 %1$S。", "ㄨ2ㄈㄚ2ㄉㄚ3ㄎㄞ1文2ㄐ言4 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs."},
        {"%1$S 已移动到 %2$S。", "ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs ㄧ3ㄧ2ㄉ中4ㄉㄠ4 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄦ4ˈɛs."},
        {"从 %1$S 到 %2$S", "ㄘ中2 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs ㄉㄠ4 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄦ4ˈɛs"},
        {"%3$S 条消息", "ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄙㄢ1ˈɛs ㄊ要2ㄒ要1ㄒㄧ1"},
        {"找不到“%1$S”。", "ㄓㄠ3ㄅㄨ5ㄉㄠ4“ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs”."},
        {"%1$d 个项目", "ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1dˈi ㄍㄜ4ㄒ阳4ㄇㄨ4"},
        {"%2$S 的大小为 %1$S。", "ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄦ4ˈɛs ㄉㄜ5ㄉㄚ4ㄒ要3为4 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs."},
        {"要删除 %1$S（%2$S）吗？", "要4ㄕㄢ1ㄔㄨ2 ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄧ1ˈɛs(ㄅㄞ3ㄈㄣ1ㄏㄠ4ㄦ4ˈɛs)ㄇㄚ5?"},
        // The tags of a page are not read; a name in angle brackets is.
        {"<strong>警告：</strong>此操作无法撤销。", "ㄐ应3ㄍㄠ4:ㄘㄭ3ㄘㄠ1ㄗ我4ㄨ2ㄈㄚ3ㄔㄜ4ㄒ要1."},
        {"详情请参阅<a href=\"https://example.org/\">这里</a>。", "ㄒ阳2ㄑ应2ㄑ应3ㄘㄢ1月4ㄓㄜ4ㄌㄧ3."},
        {"<b>重要</b>通知", "ㄓ中4要4ㄊ中1ㄓ十1"},
        {"<span class=\"name\">张三</span>，你好。", "ㄓㄤ1ㄙㄢ1,ㄋㄧ2ㄏㄠ3."},
        {"第一行<br>第二行", "ㄉㄧ4ㄧ1ㄏㄤ2ㄉㄧ4ㄦ4ㄏㄤ2"},
        {"请<em>务必</em>保存。", "ㄑ应3ㄨ4ㄅㄧ4ㄅㄠ3ㄘ文2."},
        {"显示图片<img src=\"a.png\"/>", "ㄒ言3ㄕ十4ㄊㄨ2ㄆ言4"},
        {"运行<code>ls</code>命令。", "云4ㄒ应2ˈɛlˈɛsㄇ应4ㄌ应4."},
        {"<a data-l10n-name=\"link\">详细信息</a>", "ㄒ阳2ㄒㄧ4ㄒ阴4ㄒㄧ1"},
        {"用 cp <file> <dir> 复制。", "用4 ㄒㄧ1ㄆㄧ4 (fˈIl) (dˈɜɹ) ㄈㄨ4ㄓ十4."},
        // Character references are read as the signs they stand for.
        {"指定 &lt;文件名&gt;。", "ㄓ十3ㄉ应4 (文2ㄐ言4ㄇ应2)."},
        {"用法：{ $command } &lt;名称&gt;", "用4ㄈㄚ3:( kəmˈænd ) (ㄇ应2ㄔㄥ1)"},
        {"比较 A &amp; B", "ㄅㄧ3ㄐ要4 ˈA ㄏㄜ2 bˈi"},
        {"点击 &quot;保存&quot;。", "ㄉ言3ㄐㄧ1 \"ㄅㄠ3ㄘ文2\"."},
        {"发送 &lt;消息&gt;。", "ㄈㄚ1ㄙ中4 (ㄒ要1ㄒㄧ1)."},
        {"打开 &lt;file&gt;。", "ㄉㄚ3ㄎㄞ1 (fˈIl)."},
        {"R&amp;D 部门", "ˈɑɹㄏㄜ2dˈi ㄅㄨ4ㄇㄣ2"},
        {"选择 &apos;退出&apos;。", "ㄒ元3ㄗㄜ2 'ㄊ为4ㄔㄨ1'."},
        // A name joined from words is read word by word where English says each.
        {"设置 fileName 的值。", "ㄕㄜ4ㄓ十4 fˈIlnˌAm ㄉㄜ5ㄓ十2."},
        {"调用 getElementById 方法。", "ㄉ要4用4 ɡˈɛt ˈɛləmənt bˈI ˌIdˈi ㄈㄤ1ㄈㄚ3."},
        {"{ $hostApplication } 已更新。", "( hˈOst ˈæpləkˈAʃən ) ㄧ3ㄍㄥ1ㄒ阴1."},
        {"变量 userName 为空。", "ㄅ言4ㄌ阳4 jˈuzəɹ nˈAm 为2ㄎ中1."},
        {"打开 YouTube 视频。", "ㄉㄚ3ㄎㄞ1 jˈutˈub ㄕ十4ㄆ阴2."},
        {"使用 JavaScript 编写。", "ㄕ十3用4 ʤˈɑvə skɹˈɪpt ㄅ言1ㄒㄝ3."},
        {"设置 maxValue 参数。", "ㄕㄜ4ㄓ十4 mˈæks vˈælju ㄘㄢ1ㄕㄨ4."},
        {"调用 setTimeout 函数。", "ㄉ要4用4 sˈɛt tˈImˌWt ㄏㄢ2ㄕㄨ4."},
        {"读取 lastModified 属性。", "ㄉㄨ2ㄑㄩ3 lˈæst mˈɑdəfˈId ㄕㄨ3ㄒ应4."},
        {"启用 autoComplete 功能。", "ㄑㄧ3用4 ˈɔtO kəmplˈit ㄍ中1ㄋㄥ2."},
        {"使用 PowerShell 运行。", "ㄕ十3用4 pˈWəɹ ʃˈɛl 云4ㄒ应2."},
        // A lone capital among them is its letter.
        {"XPath 解析失败。", "ˈɛks pˈæθ ㄐㄝ3ㄒㄧ1ㄕ十1ㄅㄞ4."},
        {"使用 XSLT 转换。", "ㄕ十3用4 ˈɛks ˈɛs ˈɛl tˈi ㄓ万3ㄏ万4."},
        {"XHTML 文档", "ˈɛks ˈAʧ tˈi ˈɛm ˈɛl 文2ㄉㄤ4"},
        {"启用 WebGL 渲染。", "ㄑㄧ3用4 wˈɛb ʤˈi ˈɛl ㄒ元4ㄖㄢ3."},
        {"打开 SQLite 数据库。", "ㄉㄚ3ㄎㄞ1 ˈɛs kjˈu lˈIt ㄕㄨ4ㄐㄩ4ㄎㄨ4."},
        {"连接 DBus 总线。", "ㄌ言2ㄐㄝ1 dˈi bˈʌs ㄗ中3ㄒ言4."},
        {"使用 TypeScript 编写。", "ㄕ十3用4 tˈIp skɹˈɪpt ㄅ言1ㄒㄝ3."},
        {"安装 OpenSSL 库。", "ㄢ1ㄓ王1 ˈOpən ˈɛs ˈɛs ˈɛl ㄎㄨ4."},
    };
    expectJapaneseAndMandarinReadings(japaneseSentences, mandarinSentences);
}

TEST(FrontEndSentences, MandarinErPolyphonesAndDigitStrings) {
    const fs::path assets = kokoro / "ANE-zh/assets";
    const MandarinG2P g2p(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                          MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    const Sentence sentences[] = {
        // 儿 meaning a child or a person is a syllable; the diminutive merges.
        {"我女儿今年五岁。", "我2ㄋㄩ3ㄦ2ㄐ阴1ㄋ言2ㄨ3ㄙ为4."},
        {"医院里有很多婴儿。", "ㄧ1元4ㄌㄧ2又2ㄏㄣ3ㄉ我1应1ㄦ2."},
        {"他是个孤儿。", "ㄊㄚ1ㄕ十4ㄍㄜ4ㄍㄨ1ㄦ2."},
        {"幼儿园放假了。", "又4ㄦ2元2ㄈㄤ4ㄐ压4ㄌㄜ5."},
        {"胎儿很健康。", "ㄊㄞ1ㄦ2ㄏㄣ3ㄐ言4ㄎㄤ1."},
        {"新生儿需要睡眠。", "ㄒ阴1ㄕㄥ1ㄦ2ㄒㄩ1要4ㄕ为4ㄇ言2."},
        {"健儿们出发了。", "ㄐ言4ㄦ2ㄇㄣ5ㄔㄨ1ㄈㄚ1ㄌㄜ5."},
        {"她是老师的宠儿。", "ㄊㄚ1ㄕ十4ㄌㄠ3ㄕ十1ㄉㄜ5ㄔ中3ㄦ2."},
        {"她的儿子和女儿都很聪明。", "ㄊㄚ1ㄉㄜ5ㄦ2ㄗㄭ3ㄏㄜ2ㄋㄩ3ㄦ2ㄉㄡ1ㄏㄣ3ㄘ中1ㄇ应2."},
        {"少儿节目很好看。", "ㄕㄠ4ㄦ2ㄐㄝ2ㄇㄨ4ㄏㄣ2ㄏㄠ3ㄎㄢ4."},
        {"患儿已经出院了。", "ㄏ万4ㄦ2ㄧ3ㄐ应1ㄔㄨ1元4ㄌㄜ5."},
        {"他带着妻儿回家。", "ㄊㄚ1ㄉㄞ4ㄓㄜ5ㄑㄧ1ㄦ2ㄏ为2ㄐ压1."},
        {"男儿有泪不轻弹。", "ㄋㄢ2ㄦ2又3ㄌㄟ4ㄅㄨ4ㄑ应1ㄊㄢ2."},
        {"花儿开了。", "ㄏ穵ㄦ1ㄎㄞ1ㄌㄜ5."},
        {"我们去公园玩儿。", "我3ㄇㄣ5ㄑㄩ4ㄍ中1元2万ㄦ2."},
        {"他一会儿就来。", "ㄊㄚ1ㄧ2ㄏ为ㄦ4ㄐ又4ㄌㄞ2."},
        {"这儿有很多人。", "ㄓㄜㄦ4又2ㄏㄣ3ㄉ我1ㄖㄣ2."},
        {"小孩儿在哪儿？", "ㄒ要3ㄏㄞㄦ2ㄗㄞ4ㄋㄚㄦ3?"},
        {"老头儿在下棋。", "ㄌㄠ3ㄊㄡㄦ2ㄗㄞ4ㄒ压4ㄑㄧ2."},
        // Common characters keep their common reading next to words that read them otherwise.
        {"请给我一杯咖啡。", "ㄑ应2ㄍㄟ2我3ㄧ4ㄅㄟ1ㄎㄚ1ㄈㄟ1."},
        {"我不给你。", "我3ㄅㄨ4ㄍㄟ2ㄋㄧ3."},
        {"生活中的问题很多。", "ㄕㄥ1ㄏ我2ㄓ中1ㄉㄜ5文4ㄊㄧ2ㄏㄣ3ㄉ我1."},
        {"他给我的信。", "ㄊㄚ1ㄍㄟ2我3ㄉㄜ5ㄒ阴4."},
        {"心中的梦想。", "ㄒ阴1ㄓ中1ㄉㄜ5ㄇㄥ4ㄒ阳3."},
        {"工作中的困难。", "ㄍ中1ㄗ我4ㄓ中1ㄉㄜ5ㄎ文4ㄋㄢ5."},
        {"大家都来了。", "ㄉㄚ4ㄐ压1ㄉㄡ1ㄌㄞ2ㄌㄜ5."},
        {"比赛中的选手。", "ㄅㄧ3ㄙㄞ4ㄓ中1ㄉㄜ5ㄒ元2ㄕㄡ3."},
        {"我不给他钱。", "我3ㄅㄨ4ㄍㄟ3ㄊㄚ1ㄑ言2."},
        {"会议中的发言。", "ㄏ为4ㄧ4ㄓ中1ㄉㄜ5ㄈㄚ1言2."},
        {"请给他打电话。", "ㄑ应2ㄍㄟ3ㄊㄚ1ㄉㄚ3ㄉ言4ㄏ穵4."},
        {"他们都很好。", "ㄊㄚ1ㄇㄣ5ㄉㄡ1ㄏㄣ2ㄏㄠ3."},
        {"梦中的家园。", "ㄇㄥ4ㄓ中1ㄉㄜ5ㄐ压1元2."},
        {"她送给我一本书。", "ㄊㄚ1ㄙ中4ㄍㄟ2我3ㄧ4ㄅㄣ3ㄕㄨ1."},
        {"我还没吃饭。", "我3ㄏㄞ2ㄇㄟ2ㄔ十1ㄈㄢ4."},
        {"重要的是健康。", "ㄓ中4要4ㄉㄜ5ㄕ十4ㄐ言4ㄎㄤ1."},
        // Digit strings: 一 is yāo in a telephone number, yī in a year and after a point.
        {"我的电话是13812345678。", "我3ㄉㄜ5ㄉ言4ㄏ穵4ㄕ十4要1ㄙㄢ1ㄅㄚ1要1ㄦ4ㄙㄢ1ㄙㄭ4ㄨ3ㄌ又4ㄑㄧ1ㄅㄚ1."},
        {"请拨打010-12345678。", "ㄑ应3ㄅㄛ1ㄉㄚ3ㄌ应2要1ㄌ应2,要1ㄦ4ㄙㄢ1ㄙㄭ4ㄨ3ㄌ又4ㄑㄧ1ㄅㄚ1."},
        {"他的手机号是15011112222。", "ㄊㄚ1ㄉㄜ5ㄕㄡ3ㄐㄧ1ㄏㄠ4ㄕ十4要1ㄨ3ㄌ应2要1要1要1要1ㄦ4ㄦ4ㄦ4ㄦ4."},
        {"1998年出生。", "ㄧ1ㄐ又3ㄐ又3ㄅㄚ1ㄋ言2ㄔㄨ1ㄕㄥ1."},
        {"2001年我上小学。", "ㄦ4ㄌ应2ㄌ应2ㄧ1ㄋ言2我3ㄕㄤ4ㄒ要3ㄒ月2."},
        {"圆周率约等于3.1416。", "元2ㄓㄡ1ㄌㄩ4月1ㄉㄥ3ㄩ2ㄙㄢ1ㄉ言3ㄧ1ㄙㄭ4ㄧ1ㄌ又4."},
        {"请拨打021-61234567。", "ㄑ应3ㄅㄛ1ㄉㄚ3ㄌ应2ㄦ4要1,ㄌ又4要1ㄦ4ㄙㄢ1ㄙㄭ4ㄨ3ㄌ又4ㄑㄧ1."},
        {"客服电话是400-810-1234。", "ㄎㄜ4ㄈㄨ2ㄉ言4ㄏ穵4ㄕ十4ㄙㄭ4ㄌ应2ㄌ应2,ㄅㄚ1要1ㄌ应2,要1ㄦ4ㄙㄢ1ㄙㄭ4."},
        {"2011年的夏天很热。", "ㄦ4ㄌ应2ㄧ1ㄧ1ㄋ言2ㄉㄜ5ㄒ压4ㄊ言1ㄏㄣ3ㄖㄜ4."},
        {"他的号码是18600001111。", "ㄊㄚ1ㄉㄜ5ㄏㄠ4ㄇㄚ3ㄕ十4要1ㄅㄚ1ㄌ又4ㄌ应2ㄌ应2ㄌ应2ㄌ应2要1要1要1要1."},
    };
    for (const auto& [text, phonemes] : sentences) EXPECT_EQ(g2p.phonemize(normalized(text, "zh")), phonemes) << text;
}

}  // namespace kestrune::tts::front_end_sentences

namespace kestrune::tts::front_end_sentences {

// A long paragraph without 。 is read a bounded piece at a time and says every clause as the
// clause alone is said.
TEST(FrontEndSentences, LongJapaneseAndMandarinParagraphsWithoutFullStops) {
    JapaneseG2P japanese(kokoro / "ANE-ja/assets");
    const fs::path assets = kokoro / "ANE-zh/assets";
    const MandarinG2P mandarin(MandarinPinyinDict::load(assets / "pinyin_single.bin", assets / "pinyin_phrases.bin"),
                               MandarinJiebaHmm(MandarinJiebaHmmTables::load(assets)), nullptr);
    const auto repeated = [](std::string_view unit, std::string_view separator, std::size_t count) {
        std::string out;
        for (std::size_t k = 0; k < count; ++k) out += std::string(k == 0 ? "" : separator) + std::string(unit);
        return out;
    };
    const std::string japaneseClause = "駅まで歩いて、", mandarinClause = "我们去公园，";
    EXPECT_TRUE(japanese.phonemize(repeated(japaneseClause, "", 3'000)) ==
                repeated(japanese.phonemize(japaneseClause), " ", 3'000));
    EXPECT_TRUE(mandarin.phonemize(repeated(mandarinClause, "", 3'000)) ==
                repeated(mandarin.phonemize(mandarinClause), "", 3'000));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(japanese.phonemize(repeated("駅まで歩いて", "", 3'000), stop.get_token()), tarvenic::hub::CancellationError);
    EXPECT_THROW(mandarin.phonemize(repeated("我们去公园", "", 3'000), stop.get_token()), tarvenic::hub::CancellationError);
}

}  // namespace kestrune::tts::front_end_sentences
