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
    for (const auto& [language, written, read] : cases) {
        const std::string_view lang = language;
        const std::string signs = lang == "es" ? RomanceWrittenSigns::spanish(written) : RomanceWrittenSigns::french(written);
        EXPECT_EQ(verbalithNormalizePieceByPiece(signs, language, {}), read) << written;
    }
}

}  // namespace
}  // namespace kestrune::tts
