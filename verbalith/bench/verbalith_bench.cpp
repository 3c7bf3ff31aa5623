// English sentences per second through both sentence routes of the C interface and
// the grammar route, on a built-in corpus of 200 sentences of about 15 words; German,
// Spanish and French sentences through both written-to-spoken routes; and Hindi,
// Japanese and Chinese sentences through their passes and their grammars. Each
// figure is also given as a multiple of real time: how many times faster than a
// speaker at 150 words a minute.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "verbalith/capi/roro.h"

namespace {

constexpr double speakerWordsPerSecond = 150.0 / 60.0;

struct Sentence {
    std::string spoken;
    std::string written;
    int words;
};

int countWords(const std::string& text) {
    int words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool space = c == ' ';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// Every frame with every quantity put in its "{}", spoken and written.
template <std::size_t Frames, std::size_t Quantities>
std::vector<Sentence> framed(const char* const (&frames)[Frames], const char* const (&quantities)[Quantities][2],
                             int (*words)(const std::string&)) {
    std::vector<Sentence> sentences;
    for (const char* frame : frames) {
        for (const auto& quantity : quantities) {
            Sentence s;
            for (int form = 0; form < 2; ++form) {
                std::string text = frame;
                text.replace(text.find("{}"), 2, quantity[form]);
                (form == 0 ? s.spoken : s.written) = text;
            }
            s.words = words(s.spoken);
            sentences.push_back(std::move(s));
        }
    }
    return sentences;
}

// Chinese and Japanese have no spaces: two characters count as one word.
int halfCharacters(const std::string& text) {
    int characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters / 2;
}

// Ten sentence frames times twenty quantities, each in spoken and written form.
std::vector<Sentence> corpus() {
    static const char* const frames[][2] = {
        {"the doctor said we should meet again on the {} floor before noon today",
         "Dr. Smith said we should meet again on floor {} before noon today"},
        {"please write down {} as the total and send it to the mister in charge",
         "please write down {} as the total and send it to Mr. Brown in charge"},
        {"we counted {} people at the door question mark that seems like a lot",
         "we counted {} people at the door, which seems like a lot for us"},
        {"the report lists {} open items for example the budget and the travel plan",
         "the report lists {} open items, e.g. the budget and the travel plan"},
        {"after {} tries the saint finally answered the phone in the evening hours",
         "after {} tries St. Paul finally answered the phone in the evening hours"},
        {"our team closed {} tickets last week and we plan to close more soon",
         "our team closed {} tickets last week and we plan to close more soon"},
        {"she moved {} boxes into the new office dash it took all of the morning",
         "she moved {} boxes into the new office; it took all of the morning"},
        {"there were {} questions from the audience at the end of the long talk",
         "there were {} questions from the audience at the end of the long talk"},
        {"the misses next door baked {} cookies for the whole street on sunday",
         "Mrs. Green next door baked {} cookies for the whole street on Sunday"},
        {"i think {} is the right answer but let us check it once more together",
         "I think {} is the right answer, but let us check it once more together"},
    };
    static const char* const quantities[][2] = {
        {"twenty one", "21"},           {"five hundred", "500"},
        {"one thousand two hundred", "1,200"}, {"forty two", "42"},
        {"seventy", "70"},              {"three", "3"},
        {"ninety nine", "99"},          {"two thousand and five", "2005"},
        {"fifteen", "15"},              {"one hundred and one", "101"},
        {"sixty four", "64"},           {"eight hundred", "800"},
        {"thirty", "30"},               {"twelve thousand", "12,000"},
        {"eleven", "11"},               {"three hundred forty", "340"},
        {"fifty five", "55"},           {"nineteen", "19"},
        {"two million", "2,000,000"},   {"eighty eight", "88"},
    };
    std::vector<Sentence> sentences;
    for (const auto& frame : frames) {
        for (const auto& quantity : quantities) {
            Sentence s;
            for (int form = 0; form < 2; ++form) {
                std::string text = frame[form];
                text.replace(text.find("{}"), 2, quantity[form]);
                (form == 0 ? s.spoken : s.written) = text;
            }
            s.words = countWords(s.spoken);
            sentences.push_back(std::move(s));
        }
    }
    return sentences;
}

// Hindi: eight frames times ten quantities (numbers, money, measures, dates, times),
// spoken in Devanagari words and written with Devanagari digits.
std::vector<Sentence> hindiCorpus() {
    static const char* const frames[] = {
        "मेरे पास {} हैं और बाकी कल मिलेंगे", "डॉक्टर ने कहा कि {} काफ़ी है इस हफ़्ते के लिए",
        "हमने बाज़ार में {} देखे थे पिछले साल", "कुल मिलाकर {} लगे इस काम में सबको",
        "उसने बताया कि {} बहुत है हमारे लिए", "बैठक {} तय हुई है दफ़्तर में सबके साथ",
        "रिपोर्ट में {} लिखा है पहले पन्ने पर", "सबने मिलकर {} जमा किए पूरे महीने में",
    };
    static const char* const quantities[][2] = {
        {"पाँच डॉलर", "$५"},
        {"पाँच रुपये पचास पैसे", "₹५.५०"},
        {"दो लाख पचास हज़ार", "२५००००"},
        {"तीन दशमलव पाँच लीटर", "३.५ L"},
        {"पंद्रह अगस्त उन्नीस सौ सैंतालीस", "१५ अगस्त, १९४७"},
        {"पाँच बजकर दस मिनट", "५:१०"},
        {"तीन बटा चार", "३/४"},
        {"पाँचवां", "५वां"},
        {"एक सौ बीस दशमलव शून्य पाँच", "१२०.०५"},
        {"दस बाई बीस वर्ग सेंटीमीटर", "१०x२० cm²"},
    };
    return framed(frames, quantities, &countWords);
}

// Chinese: eight frames times ten quantities, spoken in hanzi numerals and written
// with digits. Chinese has no spaces: two characters count as one word.
std::vector<Sentence> chineseCorpus() {
    static const char* const frames[] = {
        "我们在会上讨论了{}的问题", "他说价格大约是{}左右", "报告里写着{}这个数字", "请在{}之前把文件发给我",
        "她一共准备了{}的材料", "会议定在{}开始", "这个项目用了{}才完成", "表格第一行是{}没有错",
    };
    static const char* const quantities[][2] = {
        {"三百美元", "US$300"}, {"三点一四", "3.14"},     {"一千二百三十四点五六", "1,234.56"},
        {"三分之一", "1/3"},    {"二零二四年", "2024年"}, {"三点十五分", "03:15"},
        {"十二月二十五日", "12月25日"}, {"第三", "第3"}, {"一万零五", "10,005"}, {"百分之五十", "50%"},
    };
    return framed(frames, quantities, &halfCharacters);
}

// German, Spanish and French: ten everyday frames of their own written with twenty
// quantities, through both written-to-spoken routes. Only the written form is used.
template <int Language>
std::vector<Sentence> europeanCorpus() {
    static const char* const frames[3][10] = {
        {"Der Arzt sagte, wir sollten uns im {}. Stock vor Mittag wieder treffen.",
         "Bitte schreiben Sie {} als Summe auf und schicken Sie es an Hr. Braun.",
         "Wir zaehlten {} Leute an der Tuer, was nach sehr vielen aussieht.",
         "Der Bericht nennt {} offene Punkte, z.B. das Budget und die Reise.",
         "Nach {} Versuchen ging er abends endlich ans Telefon.",
         "Unser Team schloss letzte Woche {} Tickets und will bald mehr schliessen.",
         "Sie trug {} Kisten ins neue Buero; es dauerte den ganzen Morgen.",
         "Es gab {} Fragen aus dem Publikum am Ende des langen Vortrags.",
         "Fr. Gruen von nebenan backte am Sonntag {} Kekse fuer die ganze Strasse.",
         "Ich glaube, {} ist die richtige Antwort, aber pruefen wir es noch einmal."},
        {"El doctor dijo que nos veamos de nuevo en el piso {} antes del mediodia.",
         "Por favor anote {} como el total y enviela al Sr. Garcia.",
         "Contamos {} personas en la puerta, que parecen muchas para nosotros.",
         "El informe enumera {} puntos abiertos, p. ej. el presupuesto y el viaje.",
         "Despues de {} intentos contesto por fin el telefono por la tarde.",
         "Nuestro equipo cerro {} casos la semana pasada y cerraremos mas pronto.",
         "Ella movio {} cajas a la nueva oficina; tardo toda la manana.",
         "Hubo {} preguntas del publico al final de la larga charla.",
         "La Sra. Lopez horneo {} galletas para toda la calle el domingo.",
         "Creo que {} es la respuesta correcta, pero revisemosla otra vez."},
        {"Le docteur a dit de nous revoir au {} etage avant midi aujourd'hui.",
         "Veuillez noter {} comme total et l'envoyer a M. Dupont.",
         "Nous avons compte {} personnes a la porte, ce qui semble beaucoup.",
         "Le rapport liste {} points ouverts, p. ex. le budget et le voyage.",
         "Apres {} essais il a enfin repondu au telephone le soir.",
         "Notre equipe a ferme {} tickets la semaine derniere et en fermera bientot.",
         "Elle a porte {} cartons au nouveau bureau ; cela a pris la matinee.",
         "Il y avait {} questions du public a la fin du long expose.",
         "Mme Martin a cuit {} biscuits pour toute la rue dimanche.",
         "Je pense que {} est la bonne reponse, mais verifions encore une fois."}};
    static const char* const quantities[3][20] = {
        {"21", "500", "1.200", "42", "70", "3", "99", "2005", "15", "101", "64", "800", "30", "12.000", "11", "340",
         "55", "19", "2.000.000", "88"},
        {"21", "500", "1.200", "42", "70", "3", "99", "2005", "15", "101", "64", "800", "30", "12.000", "11", "340",
         "55", "19", "2.000.000", "88"},
        {"21", "500", "1 200", "42", "70", "3", "99", "2005", "15", "101", "64", "800", "30", "12 000", "11", "340",
         "55", "19", "2 000 000", "88"}};
    std::vector<Sentence> sentences;
    for (const char* frame : frames[Language]) {
        for (const char* quantity : quantities[Language]) {
            Sentence s;
            s.written = frame;
            s.written.replace(s.written.find("{}"), 2, quantity);
            s.words = countWords(s.written);
            sentences.push_back(std::move(s));
        }
    }
    return sentences;
}

template <int Language>
char* europeanSentence(const char* text) {
    static const char* const codes[] = {"de", "es", "fr"};
    return roro_tn_normalize_sentence_lang(text, codes[Language]);
}

template <int Language>
char* europeanGrammar(const char* text) {
    static const char* const codes[] = {"de", "es", "fr"};
    return roro_tn_fst(text, codes[Language]);
}

char* chineseSpokenToWritten(const char* text) {
    return roro_normalize_sentence_lang(text, "zh");
}

char* chineseGrammar(const char* text) {
    return roro_tn_fst(text, "zh");
}

// Japanese: eight frames times ten quantities, spoken in kanji numerals and written
// with digits. Japanese has no spaces: two characters count as one word.
std::vector<Sentence> japaneseCorpus() {
    static const char* const frames[] = {
        "会議の資料には{}と書いてあります", "彼は確かに{}だと言いました", "今回の予算は{}で決まりました", "昨日の店で{}を見ました",
        "この作業には{}がかかりました", "報告書の最初に{}とあります", "表の一行目は{}で間違いありません", "みんなで{}を確認しました",
    };
    static const char* const quantities[][2] = {
        {"三千五百円", "3,500円"}, {"三点一四", "3.14"}, {"三分の二", "2/3"},
        {"二千二十四年十二月二十五日", "2024年12月25日"}, {"三時十五分", "3時15分"}, {"第三章", "第3章"},
        {"一億二千万人", "120,000,000人"}, {"マイナス三点五", "-3.5"}, {"二十一世紀", "21世紀"}, {"三番目", "3番目"},
    };
    return framed(frames, quantities, &halfCharacters);
}

char* japaneseSpokenToWritten(const char* text) {
    return roro_normalize_sentence_lang(text, "ja");
}

char* japaneseGrammar(const char* text) {
    return roro_tn_fst(text, "ja");
}

// German, Spanish and French: six frames times eight spoken quantities each (numbers,
// money, times, addresses, fractions), with their written forms.
std::vector<Sentence> germanCorpus() {
    static const char* const frames[] = {
        "wir haben gestern {} gezählt und sind dann nach hause gegangen", "im bericht steht {} auf der ersten seite",
        "sie sagte dass {} völlig ausreicht für diese woche", "der chef hat {} für das ganze team bestellt",
        "am ende waren es {} und alle waren zufrieden", "bitte schreib {} auf den zettel an der tür",
    };
    static const char* const quantities[][2] = {
        {"dreiundzwanzig", "23"}, {"zwölf euro fünfzig", "12,50 €"}, {"ein ein halb stunden", "1 1/2 h"},
        {"zweitausend und fünf", "2005"}, {"max at firma punkt de", "max@firma.de"}, {"drei komma fünf liter", "3,5 l"},
        {"halb acht", "7:30"}, {"den dritten mai", "den 3. Mai"},
    };
    return framed(frames, quantities, &countWords);
}

std::vector<Sentence> spanishCorpus() {
    static const char* const frames[] = {
        "ayer contamos {} en la puerta y nos fuimos a casa", "el informe dice {} en la primera página",
        "ella dijo que {} es suficiente para esta semana", "el jefe pidió {} para todo el equipo",
        "al final fueron {} y todos quedaron contentos", "por favor escribe {} en la nota de la puerta",
    };
    static const char* const quantities[][2] = {
        {"veintitrés", "23"}, {"doce euros con cincuenta", "€12,50"}, {"al menos una vez", "al menos una vez"},
        {"dos mil cinco", "2005"}, {"a b c arroba gmail punto com", "abc@gmail.com"}, {"tres coma cinco litros", "3,5 l"},
        {"las siete y media", "7:30"}, {"el tres de mayo", "el 3 de mayo"},
    };
    return framed(frames, quantities, &countWords);
}

std::vector<Sentence> frenchCorpus() {
    static const char* const frames[] = {
        "hier nous avons compté {} à la porte puis nous sommes partis", "le rapport indique {} à la première page",
        "elle a dit que {} suffit pour cette semaine", "le chef a commandé {} pour toute l'équipe",
        "à la fin il y en avait {} et tout le monde était content", "écris {} sur la note de la porte s'il te plaît",
    };
    static const char* const quantities[][2] = {
        {"vingt-trois", "23"}, {"douze euros cinquante", "12,50 €"}, {"au moins un fichier", "au moins un fichier"},
        {"deux mille cinq", "2005"}, {"w w w point lemonde point fr", "www.lemonde.fr"}, {"trois virgule cinq litres", "3,5 l"},
        {"sept heures et demie", "7 h 30"}, {"le trois mai", "le 3 mai"},
    };
    return framed(frames, quantities, &countWords);
}

template <int Language>
char* europeanSpokenToWritten(const char* text) {
    static const char* const codes[] = {"de", "es", "fr"};
    return roro_normalize_sentence_lang(text, codes[Language]);
}

char* hindiSpokenToWritten(const char* text) {
    return roro_normalize_sentence_lang(text, "hi");
}

char* hindiGrammar(const char* text) {
    return roro_tn_fst(text, "hi");
}

template <char* (*Normalize)(const char*), bool Spoken, std::vector<Sentence> (*Corpus)() = corpus>
void sentences(benchmark::State& state) {
    const std::vector<Sentence> all = Corpus();
    std::int64_t count = 0, words = 0;
    for (auto _ : state) {
        for (const Sentence& s : all) {
            char* result = Normalize(Spoken ? s.spoken.c_str() : s.written.c_str());
            benchmark::DoNotOptimize(result);
            roro_free_string(result);
            words += s.words;
        }
        count += static_cast<std::int64_t>(all.size());
    }
    state.counters["sentences_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(words) / speakerWordsPerSecond, benchmark::Counter::kIsRate);
}

// The grammar route, in each language (only English has grammars of its own so far).
template <int Language>
void grammarSentences(benchmark::State& state) {
    static const char* const codes[] = {"en", "de", "es", "fr", "hi", "ja", "zh"};
    const std::vector<Sentence> all = corpus();
    std::int64_t count = 0, words = 0;
    for (auto _ : state) {
        for (const Sentence& s : all) {
            char* result = roro_tn_fst(s.written.c_str(), codes[Language]);
            benchmark::DoNotOptimize(result);
            roro_free_string(result);
            words += s.words;
        }
        count += static_cast<std::int64_t>(all.size());
    }
    state.SetLabel(codes[Language]);
    state.counters["sentences_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(double(words) / speakerWordsPerSecond, benchmark::Counter::kIsRate);
}

BENCHMARK(grammarSentences<0>)->Name("written_to_spoken/roro_tn_fst/en")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<1>)->Name("written_to_spoken/roro_tn_fst/de")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<2>)->Name("written_to_spoken/roro_tn_fst/es")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<3>)->Name("written_to_spoken/roro_tn_fst/fr")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<4>)->Name("written_to_spoken/roro_tn_fst/hi")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<5>)->Name("written_to_spoken/roro_tn_fst/ja")->Unit(benchmark::kMillisecond);
BENCHMARK(grammarSentences<6>)->Name("written_to_spoken/roro_tn_fst/zh")->Unit(benchmark::kMillisecond);

BENCHMARK(sentences<roro_normalize_sentence, true>)->Name("spoken_to_written/roro_normalize_sentence")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<roro_tn_normalize_sentence, false>)->Name("written_to_spoken/roro_tn_normalize_sentence")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSpokenToWritten<0>, true, germanCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/de")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSpokenToWritten<1>, true, spanishCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/es")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSpokenToWritten<2>, true, frenchCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/fr")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSentence<0>, false, europeanCorpus<0>>)->Name("written_to_spoken/roro_tn_normalize_sentence_lang/de_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSentence<1>, false, europeanCorpus<1>>)->Name("written_to_spoken/roro_tn_normalize_sentence_lang/es_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanSentence<2>, false, europeanCorpus<2>>)->Name("written_to_spoken/roro_tn_normalize_sentence_lang/fr_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanGrammar<0>, false, europeanCorpus<0>>)->Name("written_to_spoken/roro_tn_fst/de_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanGrammar<1>, false, europeanCorpus<1>>)->Name("written_to_spoken/roro_tn_fst/es_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<europeanGrammar<2>, false, europeanCorpus<2>>)->Name("written_to_spoken/roro_tn_fst/fr_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<hindiSpokenToWritten, true, hindiCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/hi")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<hindiGrammar, false, hindiCorpus>)->Name("written_to_spoken/roro_tn_fst/hi_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<japaneseSpokenToWritten, true, japaneseCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/ja")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<japaneseGrammar, false, japaneseCorpus>)->Name("written_to_spoken/roro_tn_fst/ja_sentences")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<chineseSpokenToWritten, true, chineseCorpus>)->Name("spoken_to_written/roro_normalize_sentence_lang/zh")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sentences<chineseGrammar, false, chineseCorpus>)->Name("written_to_spoken/roro_tn_fst/zh_sentences")
    ->Unit(benchmark::kMillisecond);

}  // namespace
