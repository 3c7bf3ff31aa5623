// Spanish written-to-spoken: a number agrees with the noun it counts (gender and the short form
// before a noun), as do a short ordinal and a title after a feminine article.
#include <gtest/gtest.h>

#include <string>

#include "verbalith/capi/roro.h"
#include "verbalith/tests/roro_result.hpp"
#include "verbalith/tn/es/agreement.hpp"

namespace verbalith {
namespace {

using verbalith::tests::take;

TEST(SpanishAgreement, NumbersTitlesAndOrdinalsAgreeWithTheirNoun) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tengo 21 años.", "Tengo veintiún años."},
        {"Vimos 101 dálmatas.", "Vimos ciento un dálmatas."},
        {"Compré 31 libros.", "Compré treinta y un libros."},
        {"Son 61 días.", "Son sesenta y un días."},
        {"Pagó 1 euro.", "Pagó un euro."},
        {"Hay 41 personas.", "Hay cuarenta y una personas."},
        {"Quedan 71 plazas.", "Quedan setenta y una plazas."},
        {"Vendimos 300 entradas.", "Vendimos trescientas entradas."},
        {"Leí 200 páginas.", "Leí doscientas páginas."},
        {"Tiene 500 casas.", "Tiene quinientas casas."},
        {"Había 201 mujeres.", "Había doscientas una mujeres."},
        {"Hubo 1.300 reuniones.", "Hubo mil trescientas reuniones."},
        {"Ganó el 1.er premio.", "Ganó el primer premio."},
        {"Es el 3.er piso.", "Es el tercer piso."},
        {"Hablé con la Lic. Pérez.", "Hablé con la licenciada Pérez."},
        {"La Ing. Ruiz llegó.", "La ingeniera Ruiz llegó."},
        {"Vino el Lic. Gómez.", "Vino el licenciado Gómez."},
        {"Llegamos al km 42.", "Llegamos al kilómetro cuarenta y dos."},
        // Hours, minutes and times are counted as other nouns are.
        {"Llegó a las 21 horas.", "Llegó a las veintiuna horas."},
        {"Tardó 31 horas en llegar.", "Tardó treinta y una horas en llegar."},
        {"Esperó 21 minutos.", "Esperó veintiún minutos."},
        {"Lo intentó 41 veces.", "Lo intentó cuarenta y una veces."},
        {"Faltan 200 horas.", "Faltan doscientas horas."},
    };
    for (const auto& [written, spoken] : cases) EXPECT_EQ(take(roro_tn_fst(written, "es")), spoken) << written;
}

// A unit whose name is feminine takes the feminine count, on both routes; a masculine one
// and a decimal keep the measure reader's words.
TEST(SpanishAgreement, CountsAgreeWithAFeminineUnit) {
    const std::pair<const char*, const char*> cases[] = {
        {"Dura 1 h.", "Dura una hora."},
        {"Tardamos 21 h en llegar.", "Tardamos veintiuna horas en llegar."},
        {"Carga 1 t de arena.", "Carga una tonelada de arena."},
        {"Pesa 201 t.", "Pesa doscientas una toneladas."},
        {"Hay 300 t de grano.", "Hay trescientas toneladas de grano."},
        {"Compra 1lb de café.", "Compra una libra de café."},
        {"Corre a 21mph, no más.", "Corre a veintiuna millas por hora, no más."},
        {"Son 1 h y 21 min.", "Son una hora y veintiun minutos."},
        {"Añade 1 l de agua.", "Añade un litro de agua."},
        {"Corre a 1 km/h.", "Corre a un kilometro por hora."},
        {"Tarda 1,5 h.", "Tarda uno coma cinco horas."},
    };
    verbalith::tests::expectSaidOnBothRoutes(cases, "es");
}

// A number before no noun it counts is left as it was.
TEST(SpanishAgreement, ANumberBeforeNoNounStays) {
    for (const char* text : {"Tengo 21.", "Es el 21 de mayo.", "Son 21 y 31.", "Corrió 21 km.", "Uno de ellos.",
                             "Vimos 21 Km.", "Tiene 2 casas.", "Son 0721 euros.", "Llegó 1.er.",
                             "Fue el 1.er de la lista."})
        EXPECT_EQ(tn::es::agree_with_nouns(text), text) << text;
}

}  // namespace
}  // namespace verbalith
