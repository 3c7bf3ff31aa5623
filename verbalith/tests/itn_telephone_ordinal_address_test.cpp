// German, Spanish and French spoken telephone numbers, ordinals and addresses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/itn/de/electronic.hpp"
#include "verbalith/itn/de/ordinal.hpp"
#include "verbalith/itn/de/telephone.hpp"
#include "verbalith/itn/es/electronic.hpp"
#include "verbalith/itn/es/ordinal.hpp"
#include "verbalith/itn/es/telephone.hpp"
#include "verbalith/itn/fr/electronic.hpp"
#include "verbalith/itn/fr/telephone.hpp"

namespace verbalith::itn {
namespace {

using tests::take;
using Case = std::pair<const char*, std::optional<std::string>>;

TEST(ItnTelephone, German) {
    const Case cases[] = {
        {"null drei null eins zwei drei vier", "030-1234"},
        {"Null Drei Null Eins Zwei Drei Vier F\xC3\xBCnf", "0301-2345"},
        {"null drei null eins zwei drei vier f\xC3\xBCnf sechs", "0301-23456"},
        {"null drei null eins zwei drei vier f\xC3\xBCnf sechs sieben", "(0301) 234-567"},
        {"null drei null eins zwei drei vier f\xC3\xBCnf sechs sieben acht", "(0301) 234-5678"},
        {"null drei null eins zwei drei vier f\xC3\xBCnf sechs sieben acht neun", "(0301) 2345-6789"},
        {"null drei null eins zwei drei", std::nullopt},
        {"null zwo null eins zwei drei vier", std::nullopt},
        {"null zwanzig null eins zwei drei vier", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::telephone::parse(spoken), written) << spoken;
}

TEST(ItnTelephone, Spanish) {
    const Case cases[] = {
        {"triple cinco uno dos tres cuatro", "555-1234"},
        {"cinco cinco cinco uno dos tres cuatro extensi\xC3\xB3n doce", "555-1234 ext. 12"},
        {"m\xC3\xA1s treinta y cuatro seis uno dos tres cuatro cinco seis siete ocho", "+34-612-345-678"},
        {"m\xC3\xA1s uno dos tres cuatro cinco seis siete ocho", "+1-234-5678"},
        {"m\xC3\xA1s cuarenta y cuatro veinte uno dos tres cuatro cinco seis", "+44-2012-3456"},
        {"seis uno dos tres cuatro cinco seis siete ocho nueve", "612-345-6789"},
        {"uno dos tres cuatro cinco seis siete ocho nueve cero uno", "12345678901"},
        {"treinta y dos cuarenta y cinco", "3245"},
        {"cinco cinco cinco cien uno dos tres", std::nullopt},
        {"cinco cinco cinco uno dos tres cuatro extensi\xC3\xB3n", std::nullopt},
        {"cinco cinco cinco uno dos tres cuatro extensi\xC3\xB3n gato", std::nullopt},
        {"m\xC3\xA1s", std::nullopt},
        {"cinco", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::telephone::parse(spoken), written) << spoken;
    // In a sentence, fewer than seven digits are numbers said one after the other.
    const Case inSentence[] = {
        {"seis uno dos tres cuatro cinco seis siete ocho", "612-345-678"},
        {"cinco cinco cinco uno dos tres cuatro extensi\xC3\xB3n doce", "555-1234 ext. 12"},
        {"m\xC3\xA1s treinta y cuatro seis uno dos tres cuatro cinco seis", "+34-612-3456"},
        {"treinta y dos cuarenta y cinco", std::nullopt},
        {"m\xC3\xA1s treinta y cuatro seis uno dos", std::nullopt},
        {"diecisiete cuarenta y cinco extensi\xC3\xB3n doce", std::nullopt},
    };
    for (const auto& [spoken, written] : inSentence) EXPECT_EQ(es::telephone::parse_in_sentence(spoken), written) << spoken;
}

TEST(ItnTelephone, French) {
    const Case cases[] = {
        {"z\xC3\xA9ro six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
        {"six douze trente-quatre cinquante-six soixante-dix-huit", "06 12 34 56 78"},
        {"double z\xC3\xA9ro trois trois un deux trois quatre", "00 33 12 34"},
        {"triple un deux trois quatre", "11 12 34"},
        {"un deux trois quatre cinq six sept", "12 34 56 7"},
        {"z\xC3\xA9ro six double deux", std::nullopt},
        {"z\xC3\xA9ro six cent deux trois quatre", std::nullopt},
        {"z\xC3\xA9ro six chat deux trois quatre", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::telephone::parse(spoken), written) << spoken;
}

TEST(ItnOrdinals, German) {
    const Case cases[] = {
        {"der einundzwanzigste", "der 21."}, {"Hundertste", "100."},          {"zw\xC3\xB6lfter", "12."},
        {"zehnte", "10."},                   {"elfte", "11."},                {"zwanzigster", "20."},
        {"am zwanzigste", "am 20."},         {"beim hundertste", "beim 100."}, {"zum dreissigsten", std::nullopt},
        {"erste", "erste"},                  {"Erste", "erste"},              {"neuntes", "neuntes"},
        {"der erste", std::nullopt},         {"der dritte", std::nullopt},    {"am zwanzigsten", std::nullopt},
        {"beim hundertsten", std::nullopt},  {"ste", std::nullopt},           {"katze", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::ordinal::parse(spoken), written) << spoken;
}

TEST(ItnOrdinals, Spanish) {
    const Case cases[] = {
        {"primero", "primero"},
        {"S\xC3\xA9ptima", "s\xC3\xA9ptima"},
        {"d\xC3\xA9" "cimo", "10.\xC2\xBA"},
        {"D\xC3\xA9" "cima", "10.\xC2\xAA"},
        {"decimoprimer", "11.\xE1\xB5\x89\xCA\xB3"},
        {"cent\xC3\xA9sima", "100.\xC2\xAA"},
        {"vig\xC3\xA9simo primero", "21.\xC2\xBA"},
        {"vig\xC3\xA9sima primera", "21.\xC2\xAA"},
        {"vig\xC3\xA9simo tercer", "23.\xE1\xB5\x89\xCA\xB3"},
        {"cent\xC3\xA9simo vig\xC3\xA9simo primero", "121.\xC2\xBA"},
        {"segundo tercero", "5.\xC2\xBA"},
        {"vig\xC3\xA9simo segundo", "22.\xC2\xBA"},
        {"vigesimosegundo", "22.\xC2\xBA"},
        {"(b) d\xC3\xA9" "cimo", "(b) 10.\xC2\xBA"},
        {"(a) primero", std::nullopt},
        {"(b d\xC3\xA9" "cimo", std::nullopt},
        {"decimo", std::nullopt},
        {"vigesimo", std::nullopt},
        {"vig\xC3\xA9simo y primero", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::ordinal::parse(spoken), written) << spoken;
}

TEST(ItnAddresses, German) {
    const Case cases[] = {
        {"a punkt b at c", "a.b@c"},
        {"A Punkt B at C", "a.b@c"},
        {"x doppelpunkt slash slash y", "x://y"},
        {"drei punkt f\xC3\xBCnf", "3.5"},
        {"a at b", "a@b"},
        {"max unterstrich eins at web punkt de", "max_1@web.de"},
        {"a at", std::nullopt},
        {"eins zwei drei", std::nullopt},
        {"doppelpunkt x", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(de::electronic::parse(spoken), written) << spoken;
}

TEST(ItnAddresses, Spanish) {
    const Case cases[] = {
        {"ana arroba b", "ana@b"},
        {"Ana Arroba B", "ana@b"},
        {"uno punto dos punto tres", "1.2.3"},
        {"x dos puntos barra barra y", "x://y"},
        {"doble ve punto x punto y", "w.x.y"},
        {"pe de efe arroba x", "pdf@x"},
        {"a gui\xC3\xB3n b arroba c", "a-b@c"},
        {"x barra signo de interrogaci\xC3\xB3n barra y", "x/?/y"},
        {"x barra signo igual barra y", "x/=/y"},
        {"i griega arroba x", "y@x"},
        {"i arroba x", "i@x"},
        {"x arroba y 5", "x@y"},
        {"signo arroba x", "signo@x"},
        {"puntos arroba x", "puntos@x"},
        {"uno punto dos", std::nullopt},
        {"arroba x", std::nullopt},
        {"hola que tal", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(es::electronic::parse(spoken), written) << spoken;
}

// A host's ending spelled letter by letter takes no number said after it: the number
// is the sentence's ("gnome.org 2012"), while digits before the ending, an IPv4 address
// and a port are still the address's.
TEST(ItnAddresses, SpanishHostEndsBeforeTheNumberSaidAfterIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"n s a t r a g n o arroba g n o m e punto o r g dos mil doce", "nsatragno@gnome.org 2012"},
        {"a n a arroba c o r r e o punto e s dos o tres veces", "ana@correo.es dos o tres veces"},
        {"j u a n arroba c a s a punto m x dos de marzo", "juan@casa.mx 2 de marzo"},
        {"l u i s arroba c o r r e o punto c o m dos mil cinco", "luis@correo.com 2005"},
        {"h t t p dos puntos barra barra x punto o r g dos puntos ocho cero ocho cero", "http://x.org:8080"},
        {"ana arroba mp tres punto com", "ana@mp3.com"},
        {"uno nueve dos punto uno seis ocho punto cero punto uno", "192.168.0.1"},
        // A word with a mark of the sentence is no part of the address after it.
        {"# uno dos siete punto cero punto uno punto uno se usa", "# 127.0.1.1 se usa"},
        {"usr32(dos) dos punto cuatro punto ocho punto uno ARM", "usr32(2) 2.4.8.1 ARM"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "es");
}

// An address whose last letter is "y" comes back whole: spelled after another letter it
// is that letter, not the joiner a number leaves at the window's edge.
TEST(ItnAddresses, SpanishAddressEndingInTheLetterYComesBack) {
    const char* const cases[] = {
        "La propia pol\xC3\xADtica se encuentra en https://policies.google.com/privacy",
        "Lea https://example.org/policy antes",
        "V\u00e9ase http://kde.org/hoy",
        "Visite www.kde.org/easy",
        "Enlace https://example.com/day.",
        "Vaya a https://my.org/toy hoy",
    };
    verbalith::tests::expectBothRoutesComeBack(cases, true, "es");
    // A number still leaves its joiner to the sentence.
    const std::pair<const char*, const char*> kept[] = {{"tiene veinte y", "tiene 20 y"}, {"a b y", "a b y"}};
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, kept, "es");
}

// An address spelled letter by letter whose host or last label is longer than two
// letters ("intern", "local", "localhost") is read whole in a German sentence, where
// "at" alone is checked; letters run on past "com" are still the next address's.
TEST(ItnAddresses, GermanSpelledLongEndingIsReadWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {"Schreiben Sie an j d o e at p o s t o f f i c e punkt i n t e r n bitte.", "Schreiben Sie an jdoe@postoffice.intern bitte."},
        {"Mail an a n n a at s c h u l e punkt l o c a l senden.", "Mail an anna@schule.local senden."},
        {"Der Benutzer r o o t at l o c a l h o s t darf das.", "Der Benutzer root@localhost darf das."},
        {"Schreiben Sie an l e h r e r at g y m n a s i u m punkt s c h u l e.", "Schreiben Sie an lehrer@gymnasium.schule."},
        {"Senden an k u r s at u n i punkt b a y e r n bitte.", "Senden an kurs@uni.bayern bitte."},
        {"Principal a d m i n schraegstrich a d m i n at i n t e r n anlegen.", "Principal admin/admin@intern anlegen."},
        {"w e b m a s t e r at f a l c o t punkt c o m j e a n at f a l c o t punkt c o m",
         "webmaster@falcot.com jean@falcot.com"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, cases, "de");
}

TEST(ItnAddresses, French) {
    const Case cases[] = {
        {"alpha point beta arobase gamma point delta", "alpha.beta@gamma.delta"},
        {"Alpha Point Beta Arobase Gamma Point Delta", "alpha.beta@gamma.delta"},
        {"alpha sous-tiret beta arobase x", "alpha_beta@x"},
        {"alpha tiret du bas beta arobase x", "alpha_beta@x"},
        {"alpha tiret beta at x", "alpha-beta@x"},
        {"contact un deux trois arobase x", "contact123@x"},
        {"a at b arobase c", "aatb@c"},
        {"arobase alpha point beta", std::nullopt},
        {"alpha point beta", std::nullopt},
    };
    for (const auto& [spoken, written] : cases) EXPECT_EQ(fr::electronic::parse(spoken), written) << spoken;
    EXPECT_EQ(fr::electronic::convert_email_part("alpha underscore beta"), "alpha_beta");
    EXPECT_EQ(fr::electronic::convert_email_part("z\xC3\xA9ro zero douze"), "00douze");
    EXPECT_EQ(fr::electronic::convert_email_part("  "), "");
}

TEST(ItnTelephoneOrdinalAddress, Sentences) {
    EXPECT_EQ(take(roro_normalize_sentence_lang("null drei null eins zwei drei vier", "de")), "030-1234");
    EXPECT_EQ(take(roro_normalize_sentence_lang("der einundzwanzigste", "de")), "der 21.");
    EXPECT_EQ(take(roro_normalize_sentence_lang("der erste", "de")), "der erste");
    EXPECT_EQ(take(roro_normalize_sentence_lang("a punkt b at c punkt de", "de")), "a.b@c.de");
    EXPECT_EQ(take(roro_normalize_sentence_lang("triple cinco uno dos tres cuatro", "es")), "555-1234");
    EXPECT_EQ(take(roro_normalize_sentence_lang("el vig\xC3\xA9simo primero", "es")), "el 21.\xC2\xBA");
    EXPECT_EQ(take(roro_normalize_sentence_lang("ana arroba b", "es")), "ana@b");
    EXPECT_EQ(take(roro_normalize_sentence_lang("z\xC3\xA9ro six douze trente-quatre cinquante-six soixante-dix-huit", "fr")),
              "06 12 34 56 78");
    EXPECT_EQ(take(roro_normalize_sentence_lang("alpha point beta arobase gamma point delta", "fr")),
              "alpha.beta@gamma.delta");
}

}  // namespace
}  // namespace verbalith::itn
