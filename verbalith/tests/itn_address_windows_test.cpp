// A window of a sentence reads as an e-mail or web address only when it holds
// nothing else, in each language with an address tagger.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "verbalith/itn/de/electronic.hpp"
#include "verbalith/itn/de/whitelist.hpp"
#include "verbalith/itn/en/electronic.hpp"
#include "verbalith/itn/es/electronic.hpp"
#include "verbalith/itn/es/whitelist.hpp"
#include "verbalith/itn/fr/electronic.hpp"
#include "verbalith/itn/shared/address_window.hpp"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/capi/roro.h"

namespace verbalith::itn {
namespace {

using Address = std::optional<std::string> (*)(std::string_view);

struct WindowCase {
    Address parse;
    const char* window;
    std::optional<std::string> address;
};

TEST(AddressWindows, AWindowIsAnAddressOnlyWhenItHoldsNothingElse) {
    const WindowCase cases[] = {
        {&de::electronic::Addresses::parse_whole_address, "anna punkt schmidt at web punkt de", "anna.schmidt@web.de"},
        {&de::electronic::Addresses::parse_whole_address, "ist anna punkt schmidt at web punkt de", std::nullopt},
        {&de::electronic::Addresses::parse_whole_address, "info at web punkt de morgen", std::nullopt},
        {&de::electronic::Addresses::parse_whole_address, "anna zwei at web punkt de", "anna2@web.de"},
        {&de::electronic::Addresses::parse_whole_address, ", denn ein punkt ist", std::nullopt},  // a mark is no letter
        // Words a German sentence holds around "punkt" or the English "at" are no address.
        {&de::electronic::Addresses::parse_whole_address, "denn ein punkt ist", std::nullopt},
        {&de::electronic::Addresses::parse_whole_address, "bloatware at its finest", std::nullopt},
        {&de::electronic::Addresses::parse_whole_address, "spiegel punkt de", "spiegel.de"},
        {&de::electronic::Addresses::parse_whole_address, "eins neun zwei punkt eins sechs acht punkt null punkt eins", "192.168.0.1"},
        {&de::electronic::Addresses::parse_whole_address, "ist eins neun zwei punkt eins sechs acht punkt null punkt eins", std::nullopt},
        // "arroba" is no word of a sentence: what it joins is an address.
        {&es::electronic::Addresses::parse_whole_address, "ana arroba b", "ana@b"},
        {&es::electronic::Addresses::parse_whole_address, "juan punto perez arroba gmail punto com", "juan.perez@gmail.com"},
        // "a" and "de" spell letters in an address, but before a word they are words.
        {&es::electronic::Addresses::parse_whole_address, "a info arroba empresa punto es", std::nullopt},
        {&es::electronic::Addresses::parse_whole_address, "es juan arroba gmail punto com", std::nullopt},
        {&es::electronic::Addresses::parse_whole_address, "punto com", std::nullopt},
        {&fr::electronic::Addresses::parse_whole_address, "marie point dupont arobase orange point fr", "marie.dupont@orange.fr"},
        {&fr::electronic::Addresses::parse_whole_address, "est marie arobase orange point fr", std::nullopt},
        {&fr::electronic::Addresses::parse_whole_address, "marie arobase orange point fr arobase", std::nullopt},
        // A lone letter spells, unless it is also a word in front of a word.
        {&en::electronic::parse_whole_address, "a b c at a b c dot com", "abc@abc.com"},
        {&en::electronic::parse_whole_address, "a dot smith at mail dot com", "a.smith@mail.com"},
        {&en::electronic::parse_whole_address, "n vidia dot com", "nvidia.com"},
        {&en::electronic::parse_whole_address, "a john at mail dot com", std::nullopt},
        {&en::electronic::parse_whole_address, "i love mail dot com", std::nullopt},
        // A letter spelled in two words is one letter; Spanish "a" before an address is the preposition.
        {&es::electronic::Addresses::parse_whole_address, "doble ve doble ve doble ve punto google punto com", "www.google.com"},
        {&es::electronic::Addresses::parse_whole_address, "i griega o arroba correo punto es", "yo@correo.es"},
        {&es::electronic::Addresses::parse_whole_address, "a doble ve ele arroba correo punto es", std::nullopt},
        {&es::electronic::Addresses::parse_whole_address, "doble ve doble ve doble ve punto google punto com dos puntos", std::nullopt},
    };
    for (const WindowCase& c : cases) EXPECT_EQ(c.parse(c.window), c.address) << c.window;
}

// A spelled path may close with two slashes, as a catalogue's link to a tracker does
// ("…/bugs//"), before the sentence's mark or its next word.
TEST(AddressWindows, APathMayCloseWithTwoSlashes) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"fr",
         "Voir h t t p s deux-points barre oblique barre oblique g r a m p s tiret p r o j e c t point o r g barre oblique b u g s "
         "barre oblique barre oblique. Merci",
         "Voir https://gramps-project.org/bugs//. Merci"},
        {"fr",
         "Le site h t t p s deux-points barre oblique barre oblique e x e m p l e point f r barre oblique d o c s barre oblique "
         "barre oblique est en ligne.",
         "Le site https://exemple.fr/docs// est en ligne."},
        {"de",
         "Siehe h t t p s doppelpunkt schraegstrich schraegstrich b e i s p i e l punkt d e schraegstrich s e i t e schraegstrich "
         "schraegstrich, dann weiter",
         "Siehe https://beispiel.de/seite//, dann weiter"},
        {"de",
         "Öffne h t t p doppelpunkt schraegstrich schraegstrich l o c a l h o s t doppelpunkt acht null acht null schraegstrich a p "
         "i schraegstrich schraegstrich jetzt",
         "Öffne http://localhost:8080/api// jetzt"},
        {"de",
         "Siehe h t t p s doppelpunkt schraegstrich schraegstrich b e i s p i e l punkt o r g schraegstrich a schraegstrich b "
         "schraegstrich hier",
         "Siehe https://beispiel.org/a/b/ hier"},
    };
    verbalith::tests::expectEachGivesInItsLanguage(roro_normalize_sentence_lang, cases);
}

TEST(AddressWindows, AnAddressHasRealParts) {
    static constexpr std::string_view german[] = {"de", "at", "ch"};
    const std::pair<const char*, bool> cases[] = {
        {"anna.schmidt@web.de", true}, {"www.beispiel.de/kontakt", true}, {"http://www.example.com", true},
        {"spiegel.info", true},        {"192.168.0.1", true},             {"denn1.ist", false},
        {"news@11", false},            {"@web.de", false},                {"anna..de", false},
        {"1.2@3.4", false},            {"spiegel", false},
        // One label only between a web scheme and a path or port; a port is digits.
        {"http://localhost/", true},   {"https://intranet:8080", true},   {"https://example.org:8443/login", true},
        {"http://o", false},           {"ttp://localhost/in", false},     {"anna@localhost/", false},
        {"localhost/", false},         {"http://localhost:/", false},     {"http://123/", false},
        {"http://example.org:80a/", false},
    };
    for (const auto& [address, real] : cases) EXPECT_EQ(has_address_parts(address, german), real) << address;
}

TEST(AddressWindows, AWhitelistPhraseAnswersAWindowOnlyAsAWhole) {
    EXPECT_EQ(de::whitelist::parse_phrase("Nummer"), "Nr.");
    EXPECT_EQ(de::whitelist::parse_phrase("meine nummer ist"), std::nullopt);
    EXPECT_EQ(de::whitelist::parse("meine nummer ist"), "meine Nr. ist");
    EXPECT_EQ(es::whitelist::parse_phrase("doctor"), "Dr.");
    EXPECT_EQ(es::whitelist::parse_phrase("el doctor llegó"), std::nullopt);
}

}  // namespace
}  // namespace verbalith::itn
