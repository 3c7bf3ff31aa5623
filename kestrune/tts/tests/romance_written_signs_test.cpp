#include <gtest/gtest.h>

#include "kestrune/tts/shared/romance_written_signs.hpp"
#include "kestrune/tts/shared/verbalith_call.hpp"

namespace kestrune::tts {
namespace {

struct WrittenSignCase {
    const char* language;
    const char* written;
    const char* read;  // as the reader says it after
};

void expectReadAs(std::string_view language, const char* written, const char* read) {
    const std::string signs = language == "es" ? RomanceWrittenSigns::spanish(written) : RomanceWrittenSigns::french(written);
    EXPECT_EQ(verbalithNormalizePieceByPiece(signs, language, {}), read) << written;
}

// Modifier keys and type sizes in points, as the Spanish and French readers then say them; "pt"
// that follows no number, or is part of a word, stays.
TEST(RomanceWrittenSigns, ReadersSayModifierKeysAndPoints) {
    const WrittenSignCase cases[] = {
        {"es", "Pulsa ⇧F5 o ⌃⇧Z.", "Pulsa Mayúsculas F cinco o Control Mayúsculas Z."},
        {"es", "Usa ⌘C y mantén ⌥.", "Usa Comando C y mantén Opción."},
        {"es", "Letra de 14 pt, 1 pt y 10,5pt.", "Letra de catorce puntos, un punto y diez coma cinco puntos."},
        {"es", "El código pt y 3 ptas.", "El código pt y tres ptas."},
        {"fr", "Appuyez sur ⇧F5 ou ⌥⌘I.", "Appuyez sur Majuscule F cinq ou Option Commande I."},
        {"fr", "Police de 14 pt et 1,5 pt.", "Police de quatorze points et un virgule cinq point."},
        {"fr", "Marge de 12pt, le code pt reste.", "Marge de douze points, le code pt reste."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// Degrees with minutes and seconds of arc, times in hours and minutes (not meters) and powers of
// ten, whose signs the readers drop; degrees alone and a single part of a time are theirs. (The
// Spanish reader writes its numbers without accents, veintitres, which the front end says right.)
TEST(RomanceWrittenSigns, ReadersSayAnglesTimesAndPowersOfTen) {
    const WrittenSignCase cases[] = {
        {"es", "Declinación +22° 00′ 52″.", "Declinación más veintidos grados cero minutos cincuenta y dos segundos."},
        {"es", "Está a 41°23'N del ecuador.", "Está a cuarenta y un grados veintitres minutos norte del ecuador."},
        {"es", "Ascensión recta 05h 34m 31,9s.", "Ascensión recta cinco horas treinta y cuatro minutos treinta y uno coma nueve segundos."},
        {"es", "Tardó 12m 30s en total.", "Tardó doce minutos treinta segundos en total."},
        {"es", "Son 6,022×10²³ moléculas.", "Son seis coma cero dos dos por diez elevado a veintitres moléculas."},
        {"es", "Vale 10⁻⁵ o 3x10^8.", "Vale diez elevado a menos cinco o tres por diez elevado a ocho."},
        {"es", "Una cuerda de 30m a 90°.", "Una cuerda de treinta metros a noventa grados."},
        {"fr", "Longitude 2°25′O ce soir.", "Longitude deux degrés vingt-cinq minutes ouest ce soir."},
        {"fr", "Durée 2h 05m au total.", "Durée deux heures cinq minutes au total."},
        {"fr", "Il y a 1,6 × 10⁻¹⁹ coulomb.", "Il y a un virgule six fois dix puissance moins dix-neuf coulomb."},
        // The multiplication sign between numbers, which the readers keep as it is.
        {"es", "Calcula 4 × 5 = 20.", "Calcula cuatro por cinco = veinte."},
        {"es", "La sala mide 3×4 metros.", "La sala mide tres por cuatro metros."},
        {"fr", "Calculez 4 × 5 = 20.", "Calculez quatre fois cinq = vingt."},
        {"fr", "Le signe × seul reste.", "Le signe × seul reste."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// A rate's unit written alone, which the readers said by its letters without the slash, in the
// language's words; after a number too, but for km/h and m/s, which the readers read there; in
// the singular after 1.
TEST(RomanceWrittenSigns, ReadersSayARatesUnitWrittenAlone) {
    const WrittenSignCase cases[] = {
        {"es", "La velocidad en km/h o m/s.", "La velocidad en kilómetros por hora o metros por segundo."},
        {"es", "Copia en MB/s, a 120 km/h.", "Copia en megabytes por segundo, a ciento veinte kilometros por hora."},
        {"fr", "La vitesse en km/h, le débit en Mo/s.", "La vitesse en kilomètres par heure, le débit en mégaoctets par seconde."},
        {"fr", "Roule à 90 km/h.", "Roule à quatre-vingt-dix kilometres par heure."},
        {"es", "Descarga a 500 KB/s o 1 MB/s.", "Descarga a quinientos kilobytes por segundo o un megabyte por segundo."},
        {"es", "Una sonda a 11 km/s y 9,8 m/s².", "Una sonda a once kilómetros por segundo y nueve coma ocho metros por segundo al cuadrado."},
        {"es", "Una red de 100Mb/s y 5 m/s.", "Una red de cien megabits por segundo y cinco metros por segundo."},
        {"fr", "Gravure à 175 Ko/s, 21 Mo/s.", "Gravure à cent soixante-quinze kilooctets par seconde, vingt et un mégaoctets par seconde."},
        {"fr", "Le débit monte à 1 Go/s.", "Le débit monte à un gigaoctet par seconde."},
        {"es", "Velocidad: %1 km/s", "Velocidad: %uno kilómetros por segundo"},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// French sizes of data after a number, which the reader left as letters, in words: singular
// below two; away from a number, or part of a word, they stay.
TEST(RomanceWrittenSigns, FrenchReaderSaysSizesOfData) {
    const WrittenSignCase cases[] = {
        {"fr", "Un CD de 700 Mo ou un DVD de 4,7 Go.", "Un CD de sept cents mégaoctets ou un DVD de quatre virgule sept gigaoctets."},
        {"fr", "Un disque de 2 To et 1,5 Mo.", "Un disque de deux téraoctets et un virgule cinq mégaoctet."},
        {"fr", "Il reste 512Ko ou 64 ko.", "Il reste cinq cent douze kilooctets ou soixante-quatre kilooctets."},
        {"fr", "Le Mo du fichier et 3 Mots.", "Le Mo du fichier et trois Mots."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// The sign of dollars, pounds or yen after an amount, which the readers left, as the currency's
// word (singular for 1; French: below 2), or before an amount with cents, where the reader reads
// it; a sign before a letter, or with no amount, stays.
TEST(RomanceWrittenSigns, ReadersSayACurrencySignAfterTheAmount) {
    const WrittenSignCase cases[] = {
        {"es", "Cuesta 20 $, 5£ o 300 ¥.", "Cuesta veinte dólares, cinco libras o trescientos yenes."},
        {"es", "Solo 1 $ y 2,50 $.", "Solo un dólar y dos dolares con cincuenta centavos."},
        {"fr", "Ça coûte 20 $ ou 1,5 £ ou 3,25 $.", "Ça coûte vingt dollars ou un virgule cinq livre ou trois dollars et vingt-cinq cents."},
        {"fr", "Le prix : 1 $, et $HOME.", "Le prix : un dollar, et $HOME."},
        {"fr", "Un timbre à 1 £.", "Un timbre à une livre."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// A word written short before a number, which the readers left (and took its full stop for the
// end of a sentence), as the word; a French century or era written short after its number too.
// Away from a number, or inside a word, the letters stay.
TEST(RomanceWrittenSigns, ReadersSayAWordWrittenShortBeforeANumber) {
    const WrittenSignCase cases[] = {
        {"es", "Según el art. 14 y la fig. 2.", "Según el artículo catorce y la figura dos."},
        {"es", "Art. 5: máx. 3 usuarios, p. 30.", "Artículo cinco: máximo tres usuarios, página treinta."},
        {"es", "En el s. XX y el s. III a. C.", "En el siglo veinte y el siglo tres antes de cristo."},
        {"es", "El ps. 3 y la S. XX y el art. de fe.", "El ps. tres y la S. XX y el art. de fe."},
        {"fr", "Voir l'art. 3, la fig. 2 et le vol. 4.", "Voir l'article trois, la figure deux et le volume quatre."},
        {"fr", "Au XXe s. et en 300 av. J.-C.", "Au vingtieme siècle et en trois cents avant Jésus-Christ."},
        {"fr", "Né au IIIe s. Il fut roi.", "Né au troisieme siècle. Il fut roi."},
        {"fr", "Soit max. 3 ou min. 2, et 5 min.", "Soit maximum trois ou minimum deux, et cinq minutes."},
        {"fr", "Voir chap. 4, p. 12.", "Voir chapitre quatre, page douze."},
        {"es", "Véanse las págs. 12 y el cap. 3.", "Véanse las páginas doce y el capítulo tres."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// A street written short in an address, which the readers left as letters or took for the end of
// a sentence, as its word; elsewhere the letters stay (c/u, C/C++, the av. of a sentence).
TEST(RomanceWrittenSigns, ReadersSayAStreetWrittenShort) {
    const WrittenSignCase cases[] = {
        {"es", "Vivo en la C/ Mayor 5 y en c/ Ávila 2.", "Vivo en la calle Mayor cinco y en calle Ávila dos."},
        {"es", "La oficina de C/Alcalá 20.", "La oficina de calle Alcalá veinte."},
        {"es", "En la Pza. Mayor y la Ctra. de Burgos.", "En la plaza Mayor y la carretera de Burgos."},
        {"es", "Cuesta 3 € c/u, en C/C++ y c/ la otra.", "Cuesta tres euros c/u, en C/C++ y c/ la otra."},
        {"fr", "Il habite 12, av. des Ternes.", "Il habite douze, avenue des Ternes."},
        {"fr", "Au 4 bld Raspail et 3 av. Foch.", "Au quatre boulevard Raspail et trois avenue Foch."},
        {"fr", "Le mot av. et le code bld restent.", "Le mot av. et le code bld restent."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

// A Spanish title glued to the name after it, which the reader spelled (Dr.Geo: de erre), said as
// the title; before a small letter, or with no title the reader knows, the word stays whole.
TEST(RomanceWrittenSigns, ReaderSaysASpanishTitleGluedToAName) {
    const WrittenSignCase cases[] = {
        {"es", "El programa Dr.Geo de GNOME.", "El programa doctor Geo de GNOME."},
        {"es", "La Dra.López y el Prof.Ruiz.", "La doctora López y el profesor Ruiz."},
        {"es", "Ábralo con Sr.Álvarez.", "Ábralo con senor Álvarez."},
        {"es", "El archivo Dr.geo y la web Foo.Bar.", "El archivo Dr.geo y la web Foo.Bar."},
    };
    for (const auto& [language, written, read] : cases) expectReadAs(language, written, read);
}

}  // namespace
}  // namespace kestrune::tts
