// French written-to-spoken: shortenings a number explains (units of area and volume after a
// number, a shortened month after a day, a page or a number before one) are said in full, and
// so are a flow and a turning speed after a number and the ordinal 2de.
#include <gtest/gtest.h>

#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tn/fr/abbreviations_by_numbers.hpp"

namespace verbalith {
namespace {

using verbalith::tests::take;

TEST(FrenchAbbreviationsByNumbers, AreSaidInFull) {
    const std::pair<const char*, const char*> cases[] = {
        {"Un appartement de 65 m² habitables.", "Un appartement de soixante-cinq metres carrés habitables."},
        {"La pièce fait 12 m2.", "La pièce fait douze metres carrés."},
        {"Une cuve de 5 m³.", "Une cuve de cinq metres cubes."},
        {"Un terrain de 1 ha.", "Un terrain de un hectare."},
        {"Voir p. 12 du livre.", "Voir page douze du livre."},
        {"Voir les pp. 10-12.", "Voir les pages dix-douze."},
        {"J'habite au n° 9.", "J'habite au numero neuf."},
        {"Lisez le chap. 4.", "Lisez le chapitre quatre."},
        {"Il pèse env. 20 kg.", "Il pèse environ vingt kilogrammes."},
        {"Le 5 déc. 2024.", "Le cinq decembre deux mille vingt-quatre."},
        {"Le 3 janv. il neige.", "Le trois janvier il neige."},
        {"Rendez-vous le 2 sept.", "Rendez-vous le deux septembre."},
        {"Le 1er févr. Il pleut.", "Le premier fevrier. Il pleut."},
        // A flow and a turning speed; the lycée's class written 2de.
        {"Le débit monte à 40 m³/s.", "Le débit monte à quarante metres cubes par seconde."},
        {"Un débit de 1 m³/s suffit.", "Un débit de un metre cube par seconde suffit."},
        {"Il tourne à 3000 tr/min.", "Il tourne à trois mille tours par minute."},
        {"Elle entre en 2de en septembre.", "Elle entre en seconde en septembre."},
        {"Les 2des ont cours, la 2de B aussi.", "Les secondes ont cours, la seconde B aussi."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "fr")), spoken) << written;
}

TEST(FrenchAbbreviationsByNumbers, StayWithoutTheirNumber) {
    for (const char* text : {"Voir p. suivante.", "Le n° de série.", "Il en a sept.", "Les m² restent.",
                             "Un ha ! Il rit.", "Le déc. est loin.", "Voir env. ci-dessous."})
        EXPECT_EQ(tn::fr::abbreviations_by_numbers(text), text) << text;
}

}  // namespace
}  // namespace verbalith
