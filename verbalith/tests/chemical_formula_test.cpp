// Chemical formulas: read aloud on both routes with their counts said after the
// symbols, they come back as the one word they are; prose with a symbol's letters
// before a number keeps its space.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/itn/en/chemical_formula.hpp"
#include "verbalith/tests/roro_result.hpp"

namespace {

using verbalith::tests::take;

TEST(ChemicalFormula, FormulasComeBackAsOneWordOnBothRoutes) {
    const char* const cases[] = {
        "Chalk is CaCO3 on the shelf.",      // one word of symbols, one count
        "Use KMnO4 as a stain.",
        "The salt CaCl2 absorbs water.",
        "Baking soda is NaHCO3 here.",
        "Rust holds Fe2O3 mostly.",          // a count between words of symbols ("02:03" was a clock)
        "Potash is K2CO3 in old texts.",
        "The acid H2SO4 burns.",
        "Add water (H2O) slowly.",           // symbols after the last count
        "Sugar is C6H12O6 and C12H22O11.",  // counts said whole, two words too
        "The gas SiH4 burns.",
    };
    for (const char* written : cases) {
        for (auto route : {roro_tn_normalize_sentence_lang, roro_tn_fst}) {
            const std::string spoken = take(route(written, "en"));
            EXPECT_FALSE(verbalith::tests::hasAsciiDigit(spoken)) << written << " -> " << spoken;
            EXPECT_EQ(take(roro_normalize_sentence_lang(spoken.c_str(), "en")), written) << spoken;
        }
    }
}

TEST(ChemicalFormula, ReadsOnlyWhatTellsAFormula) {
    const std::pair<const char*, std::optional<std::string>> rows[] = {
        {"CaCO three", "CaCO3"},
        {"Fe two O three", "Fe2O3"},
        {"H two O", "H2O"},
        {"C twelve H twenty two O eleven", "C12H22O11"},
        {"H two", std::nullopt},          // one symbol and a count
        {"CO two", std::nullopt},         // one word in capitals ("NO two", "AS two")
        {"In two", std::nullopt},         // a word that is one symbol
        {"CaCO one", std::nullopt},       // no count is one
        {"CaCO three hundred", std::nullopt},
        {"Ab two", std::nullopt},         // no element's symbol
        {"PDF three", std::nullopt},
        {"V two FS", std::nullopt},       // more than one symbol after the last count
        {"P five HV", std::nullopt},
        {"CaCO Three", std::nullopt},
    };
    for (const auto& [spoken, written] : rows) EXPECT_EQ(verbalith::itn::en::chemical_formula::parse(spoken), written) << spoken;
    // Prose keeps its words and spaces.
    const std::pair<const char*, const char*> prose[] = {
        {"In two days we left", "In 2 days we left"},
        {"No two are alike", "No 2 are alike"},
        {"the CaCO three hundred times", "the CaCO 300 times"},
    };
    verbalith::tests::expectEachGives(roro_normalize_sentence_lang, prose, "en");
}

}  // namespace
