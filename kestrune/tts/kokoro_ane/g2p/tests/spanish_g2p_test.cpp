#include <gtest/gtest.h>

#include <span>

#include "kestrune/tts/kokoro_ane/g2p/spanish/spanish_g2p.hpp"

namespace kestrune::tts {
namespace {

using Stress = SpanishG2P::Stress;

struct TextCase {
    const char* text;
    const char* phonemes;
};

// Each text, read without a lexicon, gives its phonemes.
void expectPhonemes(std::span<const TextCase> cases) {
    for (const auto& [text, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemize(text, KokoroAneLexicon::empty()), phonemes) << text;
}

TEST(SpanishG2PTest, TextWithoutLexicon) {
    const TextCase cases[] = {
        {"Hola, ¿cómo estás?", "ˈola, ¿kˈomo estˈas?"},
        {"El perro de San Roque no tiene rabo.", "el pˈero ðe sˈan rˈoke nˈo tjˈene rˈaβo."},
        {"un beso", "ˈum bˈeso"},
        {"tengo ganas", "tˈɛŋɡo ɣˈanas"},
        {"un gato", "ˈuŋ ɡˈato"},
        {"un juego", "ˈuŋ xwˈeɣo"},
        {"usted es", "ustˈeð ˈes"},
        {"usted, amigo", "ustˈed, amˈiɣo"},  // the comma resets the previous phoneme
        {"Es para.", "ˈes pˈaɾa."},
        {"Es para ti.", "ˈes pˌaɾa tˈi."},
        {"de", "dˈe"},  // a function word at the end is stressed
        {"PP y PSOE", "pˌepˈe i psˈoe"},
        {"CD", "θˌeðˈe"},
        {"B", "bˈe"},
        {"A", "ˈa"},
        {"Y", "i"},
        {"«hola»", "“ˈola”"},
        {"bien-estar", "bjˈen - estˈaɾ"},  // a spaced mark keeps previous but blocks assimilation
        {"Tengo 3 gatos", "tˈɛŋɡo ɣˈatos"},
        {"apto", "ˈapːto"},
        {"obtener", "ˌobtenˈeɾ"},
        {"mi dedo", "mi ðˈeðo"},
        {"l'agua", "l ˈaɣwa"},
        {"   ", ""},
        {"casa  blanca", "kˈasa βlˈanka"},
        {"3 4", ""},
        {"¡!", "¡!"},
    };
    expectPhonemes(cases);
}

// A note's flat or sharp is said, not dropped, and si and mi before it are the notes, stressed.
TEST(SpanishG2PTest, SaysANotesAccidental) {
    const TextCase cases[] = {
        {"Trompa en Si♭", "tɾˈompa en sˈi βemˈol"},
        {"Do♯ mayor", "dˈo sˌostenˈiðo maʝˈoɾ"},
        {"Mi♮ o si tocas", "mˈi βekwˈaðɾo o si tˈokas"},
    };
    expectPhonemes(cases);
}

TEST(SpanishG2PTest, LexiconEntriesChangeOnlyTheirFirstPhoneAndNeedPrimaryStress) {
    KokoroAneLexicon lexicon;
    lexicon.lower["dedo"] = "dˈedo";
    lexicon.caseSensitive["dedo"] = "dˈedo";
    lexicon.lower["para"] = "pˈaXa";  // a function word never consults the lexicon
    const TextCase cases[] = {
        {"mi dedo", "mi ðˈedo"},
        {"un dedo", "ˈun dˈedo"},
        {"Dedo", "dˈedo"},  // the lower-cased word is found
        {"es para ti", "ˈes pˌaɾa tˈi"},
    };
    for (const auto& [text, phonemes] : cases) EXPECT_EQ(SpanishG2P::phonemize(text, lexicon), phonemes) << text;
}

TEST(SpanishG2PTest, WordRules) {
    const TextCase cases[] = {
        {"casa", "kˈasa"}, {"perro", "pˈero"}, {"rosa", "rˈosa"}, {"honra", "ˈonra"}, {"israel", "ˌisraˈel"},
        {"ciudad", "θjudˈad"}, {"cuidado", "kwidˈado"}, {"hacia", "ˈaθja"}, {"canción", "kanθjˈon"},
        {"maíz", "maˈiθ"}, {"baúl", "baˈul"}, {"aire", "ˈIɾe"}, {"auto", "ˈWto"}, {"rey", "rˈA"},
        {"hoy", "ˈoɪ"}, {"europa", "eʊɾˈopa"}, {"muy", "mˈuj"}, {"ayer", "aʝˈeɾ"}, {"criar", "kɾiˈaɾ"},
        {"rio", "riˈo"}, {"fluir", "flwˈiɾ"}, {"guion", "ɡjˈon"}, {"ahora", "aˈoɾa"}, {"prohibir", "pɾˌoibˈiɾ"},
        {"alcohol", "ˌalkoˈol"}, {"quiero", "kjˈeɾo"}, {"guerra", "ɡˈera"}, {"agua", "ˈaɡwa"},
        {"pingüino", "pinɡwˈino"}, {"ring", "rˈiŋ"}, {"examen", "eksˈamen"}, {"chico", "ʧˈiko"},
        {"llave", "ʎˈabe"}, {"niño", "nˈiɲo"}, {"vaca", "bˈaka"}, {"zapato", "θapˈato"}, {"siento", "sjˈɛnto"},
        {"cuento", "kwˈɛnto"}, {"tengo", "tˈɛnɡo"}, {"tiempo", "tjˈempo"}, {"bien", "bjˈen"},
        {"rápidamente", "rˈapidamˈente"}, {"demente", "dˈemˈente"}, {"miente", "mjˈɛnte"},
        {"façade", "fakˈade"}, {"straße", "stɾˈae"}, {"pst", "pst"}, {"bcd", "bkd"}, {"whisky", "wˈiski"},
        {"", ""}, {"CASA", "kˈasa"},
    };
    for (const auto& [word, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemizeWord(word, Stress::primary), phonemes) << word;
    EXPECT_EQ(SpanishG2P::phonemizeWord("rápidamente", Stress::secondary), "rˌapidamente");
    EXPECT_EQ(SpanishG2P::phonemizeWord("casa", Stress::secondary), "kˌasa");
    EXPECT_EQ(SpanishG2P::phonemizeWord("casa", Stress::none), "kasa");
}

// Without a written accent a word is stressed by its written syllables, where an i or u joins the
// vowel beside it even when said apart after a liquid; a final y after a consonant is its vowel.
TEST(SpanishG2PTest, UnaccentedWordsAreStressedByTheirWrittenSyllables) {
    const TextCase cases[] = {
        {"patria", "pˈatɾia"},     {"amplia", "ˈamplia"},    {"vidrio", "bˈiðɾio"},  {"industria", "indˈustɾia"},
        {"biblia", "bˈiβlia"},     {"monstruo", "mˈonstɾuo"}, {"cobre", "kˈoβɾe"},    {"equilibrio", "ˌekilˈiβɾio"},
        {"murphy", "mˈuɾpi"},      {"penalty", "penˈalti"},  {"whisky", "wˈiski"},
        // Written accents and two strong vowels are as before.
        {"río", "rˈio"},           {"poeta", "poˈeta"},      {"criar", "kɾiˈaɾ"},    {"muy", "mˈuj"},
        {"estoy", "estˈoɪ"},
        // English -ing and Latin -um, though after a consonant, are not the stressed syllable.
        {"binding", "bˈindiŋ"},   {"camping", "kˈampiŋ"},   {"pentium", "pˈɛntjum"}, {"quorum", "kˈoɾum"},
        {"album", "ˈalβum"},      {"ring", "rˈiŋ"},
    };
    for (const auto& [word, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemize(word, KokoroAneLexicon::empty()), phonemes) << word;
}

// The number words and abbreviations Verbalith writes without their accents or tildes are said as
// spelled with them.
TEST(SpanishG2PTest, NumberWordsWrittenWithoutAccentsAreStressedAsTheyAreSpelled) {
    const TextCase cases[] = {
        {"veintidos", "bˌAntiðˈos"},     {"dieciseis", "djˌeθisˈAs"},  {"veintitres", "bˌAntitɾˈes"},
        {"veintiseis", "bˌAntisˈAs"},    {"veintiun", "bAntjˈun"},    {"un millon", "ˈun miʎˈon"},
        {"dos billones", "dˈos βiʎˈones"}, {"un billon", "ˈum biʎˈon"},
        {"el vigesimo", "el βixˈesimo"}, {"la decima", "la ðˈeθima"}, {"el septimo", "el sˈepːtimo"},
        {"la centesima", "la θentˈesima"}, {"el milesimo", "el milˈesimo"}, {"buenisimo", "bwenˈisimo"},
        {"la pagina doce", "la pˈaxina ðˈoθe"}, {"el numero", "el nˈumeɾo"}, {"el senor Ruiz", "el seɲˈoɾ rwˈiθ"},
        {"el telefono", "el telˈefono"},      {"el capitulo", "el kapˈitulo"}, {"despues", "despwˈes"},
        {"tres metros cubicos", "tɾˈes mˈetɾos kˈuβikos"},
    };
    expectPhonemes(cases);
}

// Uno and veintiuno before mil and the large numbers lose their o, as before a noun, and primero
// and tercero ending an ordinal of tens before a noun; elsewhere they keep it.
TEST(SpanishG2PTest, UnoLosesItsOBeforeMilAndTheLargeNumbers) {
    const TextCase cases[] = {
        {"uno millón", "ˈun miʎˈon"},
        {"veintiuno mil votos", "bAntjˈun mˈil βˈotos"},
        {"treinta y uno millones", "tɾˈAnta i ˈun miʎˈones"},
        {"ciento uno billones", "θjˈɛnto ˈum biʎˈones"},
        {"Uno Millón", "ˈun miʎˈon"},
        {"veintiuno", "bAntjˈuno"},
        {"uno, mil", "ˈuno, mˈil"},
        {"uno más", "ˈuno mˈas"},
        {"el vigesimo primero aniversario", "el βixˈesimo pɾimˈeɾ ˌaniβeɾsˈaɾjo"},
        {"el trigesimo tercero piso", "el tɾixˈesimo teɾθˈeɾ pˈiso"},
        {"el vigesimo primero de la lista", "el βixˈesimo pɾimˈeɾo ðe la lˈista"},
        {"el vigesimo primero.", "el βixˈesimo pɾimˈeɾo."},
        {"el primero aniversario", "el pɾimˈeɾo ˌaniβeɾsˈaɾjo"},
        // After a determiner only, and not before a verb: after its noun and as the noun it is whole.
        {"su trigésimo tercero cumpleaños", "su tɾixˈesimo teɾθˈeɾ kˌumpleˈaɲos"},
        {"El vigésimo primero llegó tarde.", "el βixˈesimo pɾimˈeɾo ʎeɣˈo tˈaɾðe."},
        {"El capítulo vigésimo primero trata de la guerra.", "el kapˈitulo βixˈesimo pɾimˈeɾo tɾˈata ðe la ɣˈera."},
        {"el piso trigésimo tercero", "el pˈiso tɾixˈesimo teɾθˈeɾo"},
        {"el vigésimo tercero ganó", "el βixˈesimo teɾθˈeɾo ɣanˈo"},
        {"el décimo tercero es mi favorito", "el ðˈeθimo teɾθˈeɾo ˈes mi fˌaβoɾˈito"},
    };
    expectPhonemes(cases);
}

// A capital vowel or Y alone inside a sentence is the letter, stressed; first in a sentence it
// is the word.
TEST(SpanishG2PTest, ACapitalVowelAloneInsideASentenceIsItsLetter) {
    const TextCase cases[] = {
        {"el eje Y", "el ˈexe ˌiɣɾiˈeɣa"},
        {"del punto A al punto E", "del pˈunto ˈa al pˈunto ˈe"},
        {"el grupo O, la zona U", "el ɣɾˈupo ˈo, la θˈona ˈu"},
        {"Y luego", "i luˈeɣo"},
        {"A las tres. A veces", "a las tɾˈes. a βˈeθes"},
        {"¿Y tú?", "¿i tˈu?"},
        {"GUERRA Y PAZ", "ɡˈera i pˈaθ"},
        {"unos kilómetros A los astrónomos", "ˈunos kilˈometɾos a los astɾˈonomos"},
        // Between two capitalised words it is a title's conjunction.
        {"Guerra Y Paz es una novela larga.", "ɡˈera i pˈaθ ˈes ˈuna noβˈela lˈaɾɣa."},
        {"leí Crimen Y Castigo y Romeo Y Julieta", "leˈi kɾˈimen i kastˈiɣo i romˈeo i xuljˈeta"},
        {"los ejes X e Y del gráfico", "los ˈexes ˈekis e ˌiɣɾiˈeɣa ðel ɣɾˈafiko"},
    };
    expectPhonemes(cases);
}

// Letters no Spanish syllable begins with are said by their names as far as the rest can begin
// one; a word without a vowel is spelled, but for the interjections and a lone consonant.
TEST(SpanishG2PTest, UnsayableStartsAreSpelled) {
    const TextCase cases[] = {
        {"gzip", "xˌeθˈip"},       {"mkdir", "ˌemekˌaðˈiɾ"}, {"fstat", "ˌefestˈat"}, {"LZMA", "ˌeleθˌetamˈa"},
        {"Dvorak", "dˌeβoɾˈak"},   {"dpkg", "dˌepˌekˌaxˈe"}, {"zlib", "θˌetalˈiβ"},
        // Onsets a Spanish reader says: s before a consonant, consonant and liquid, the learned
        // pairs, a glide after a consonant; interjections and elisions as written.
        {"stream", "stɾeˈam"},     {"Khronos", "kɾˈonos"},   {"PSOE", "psˈoe"},      {"Kyoto", "kʝˈoto"},
        {"psst", "psst"},          {"hmm", "mm"},            {"l'agua", "l ˈaɣwa"},  {"trabajo", "tɾaβˈaxo"},
        {"write", "wɾˈite"},       {"GStreamer", "xˌestɾˌeamˈeɾ"},
        // A doubled first letter makes no interjection but mmm and zzz (mm is millimetres); a
        // lone consonant before a hyphen is its letter.
        {"ssh", "ˌeseˌeseˈaʧe"},  {"la clave ssh", "la klˈaβe ˌeseˌeseˈaʧe"}, {"shh", "s"}, {"mmm", "mmm"},
        {"milímetros (mm)", "milˈimetɾos (ˌemeˈeme)"}, {"zzz", "θθθ"},
        {"k-mode", "kˈa - mˈoðe"}, {"el x-ray", "el ˈekis - rˈI"}, {"un t-test", "ˈun tˈe - tˈest"},
        {"la b-tree", "la βˈe - tɾˈee"}, {"el e-mail", "el e - mˈIl"},
    };
    expectPhonemes(cases);
}

// An h before a consonant is a letter: at the start and after a letter spelled before it, it is
// said by its name, never left out of the word (chmod is no "ce mod").
TEST(SpanishG2PTest, AnHBeforeAConsonantIsSaidByItsName) {
    const TextCase cases[] = {
        {"chmod", "θˌeˌaʧemˈod"},
        {"chdir", "θˌeˌaʧeðˈiɾ"},
        {"chkrootkit", "θˌeˌaʧekɾˌootkˈit"},
        {"shred", "ˌeseˌaʧerˈed"},
        {"shlibdeps", "ˌeseˌaʧeliβðˈeps"},
        {"dhclient", "dˌeˌaʧekliˈɛnt"},
        {"HDRINCL", "ˌaʧeðɾˈinkl"},
        {"use chmod y chown", "ˈuse θˌeˌaʧemˈoð i ʧˈown"},
        // A ch that begins a syllable is its sound, a word without a vowel is all letters, and a
        // silent h before a vowel stays silent, after spelled letters too.
        {"chgrp", "θˌeˌaʧexˌeˌeɾepˈe"}, {"hdparm", "ˌaʧeðˌepˈaɾm"},
        {"chown", "ʧˈown"},    {"chroot", "ʧɾoˈot"},    {"hola", "ˈola"},
        {"mhash", "ˌemeˈas"},  {"Khronos", "kɾˈonos"},
    };
    expectPhonemes(cases);
}

// Capitals no Spanish word is written with are letters, in a sentence as alone.
TEST(SpanishG2PTest, CapitalsNoSpanishWordWritesAreSpelled) {
    const TextCase cases[] = {
        {"use el UUID del disco", "ˈuse el ˌuˌuˌiðˈe ðel ðˈisko"},
        {"el perfil ICC de la imagen", "el peɾfˈil ˌiθˌeθˈe ðe la imˈaxen"},
        {"memoria ECC", "memˈoɾja ˌeθˌeθˈe"},
    };
    expectPhonemes(cases);
}

// A consonant alone is its letter, but beside an apostrophe, where it is elided.
TEST(SpanishG2PTest, ALoneConsonantIsItsLetter) {
    const TextCase cases[] = {
        {"pulse la tecla q", "pˈulse la tˈekla kˈu"},
        {"la tecla «h» de ayuda", "la tˈekla “ˈaʧe” de aʝˈuða"},
        {"el eje x", "el ˈexe ˈekis"},
        {"el eje x y el eje z", "el ˈexe ˈekis i el ˈexe θˈeta"},
        {"la variable k", "la βaɾjˈaβle kˈa"},
        {"la opción v del menú", "la opθjˈon ˈuβe ðel menˈu"},
        {"la letra ñ", "la lˈetɾa ˈeɲe"},
        {"el vector w", "el βektˈoɾ ˌuβeðˈoβle"},
        {"la función f", "la funθjˈon ˈefe"},
        {"el punto p", "el pˈunto pˈe"},
        {"pulse «m» para salir", "pˈulse “ˈeme” pˌaɾa salˈiɾ"},
        {"el archivo(s) de la lista", "el aɾʧˈiβo (ˈese) de la lˈista"},
        {"la opción -t del programa", "la opθjˈon - tˈe ðel pɾoɣɾˈama"},
        {"el modo d y el modo l", "el mˈoðo ðˈe i el mˈoðo ˈele"},
        {"la tecla c", "la tˈekla θˈe"},
        {"el carácter n", "el kaɾˈakteɾ ˈene"},
        // Elided consonants and the word y are said as written.
        {"l'agua", "l ˈaɣwa"},
        {"don't stop", "dˈon t stˈop"},
        {"it's", "ˈit s"},
        {"l’Hospitalet", "l ’ ˌospitalˈet"},
        {"d'Ors y s'ha ido", "ð ˈoɾs i s ˈa ˈiðo"},
        {"la y griega", "la i ɣɾiˈeɣa"},
    };
    expectPhonemes(cases);
}

// A function word before an opening quotation mark or bracket runs on into what it opens, as
// before a word; before a closing mark or a stop it ends the phrase and is stressed. A consonant
// between quotation marks is quoted as its letter, not elided.
TEST(SpanishG2PTest, OpeningMarksAndQuotedLetters) {
    const TextCase cases[] = {
        {"opciones de “mapear”", "opθjˈones ðe “mˌapeˈaɾ”"},
        {"pulse en «aceptar» y salga", "pˈulse en “ˌaθepːtˈaɾ” i sˈalɣa"},
        {"la (nueva) capa", "la (nwˈeβa) kˈapa"},
        {"elija entre «sí» o «no»", "elˈixa ˌentɾe “sˈi” o “nˈo”"},
        {"lo que dice la”", "lo ke ðˈiθe lˈa”"},
        {"con la letra ‘x’ del eje", "kon la lˈetɾa ‘ ˈekis ’ ðel ˈexe"},
        {"la letra 'c' final", "la lˈetɾa θˈe finˈal"},
        {"el eje ‘y’ y el eje ‘z’", "el ˈexe ‘ ˌiɣɾiˈeɣa ’ i el ˈexe ‘ θˈeta ’"},
    };
    expectPhonemes(cases);
}

// Three capitals among lower-case words, or two that make an English keyword, are an initialism
// read by its letters, but for those Spanish says as words and Spanish words written for
// emphasis; in a line written in capitals, and at four letters, they are words where they can be
// said.
TEST(SpanishG2PTest, ThreeCapitalsAmongLowerCaseWordsAreSpelled) {
    const TextCase cases[] = {
        {"el proceso con PID cuatro", "el pɾoθˈeso kom pˌeˌiðˈe kwˈatɾo"},
        {"emplea la ABI de Linux", "emplˈea la ˌaβˌeˈi ðe linˈuks"},
        {"una URI completa", "ˈuna ˌuˌeɾeˈi komplˈeta"},
        {"la orden SET del sistema", "la ˈoɾðen ˌeseˌetˈe ðel sistˈema"},
        {"un bucle FOR sin fin", "ˈum bˈukle ˌefeˌoˈeɾe sin fˈin"},
        {"la opción ON del menú", "la opθjˈon ˌoˈene ðel menˈu"},
        {"si la orden IF falla", "si la ˈoɾðen ˌiˈefe fˈaʎa"},
        {"NO se han aplicado", "nˈo se ˈan ˌaplikˈaðo"},
        {"la ONU y la OTAN", "la ˈonu i la ˈotan"},
        {"la UE y el PSOE", "la ˌuˈe i el psˈoe"},
        {"el IVA incluido", "el ˈiβa inklwˈiðo"},
        {"la norma ISO vigente", "la nˈoɾma ˈiso βixˈɛnte"},
        {"gratis y SIN coste", "ɡɾˈatis i sin kˈoste"},
        {"EL PID DEL PROCESO", "el pˈid ðel pɾoθˈeso"},
        {"PID", "pˈid"},
        {"UNIX y también Linux", "unˈiks i tambjˈen linˈuks"},
    };
    for (const auto& [text, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemize(text, KokoroAneLexicon::empty()), phonemes) << text;
    // A word the lexicon holds is a word written in capitals, said as the lexicon has it.
    KokoroAneLexicon lexicon;
    lexicon.lower["fin"] = "fˈin";
    EXPECT_EQ(SpanishG2P::phonemize("pulse la tecla FIN", lexicon), "pˈulse la tˈekla fˈin");
}

// A plain -s after a consonant makes a borrowed plural, stressed as its singular is.
TEST(SpanishG2PTest, BorrowedPluralsAreStressedAsTheirSingulars) {
    const TextCase cases[] = {
        {"commits", "kommˈits"},  {"buffers", "buffˈeɾs"}, {"settings", "sˈettiŋɡs"}, {"sockets", "sokkˈets"},
        {"commands", "kommˈands"}, {"robots", "roβˈots"},  {"bíceps", "bˈiθeps"},   {"martes", "mˈaɾtes"},
        {"tests", "tˈests"},    {"Rogers", "roxˈeɾs"}, {"Windows", "wˈindows"},
    };
    for (const auto& [word, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemize(word, KokoroAneLexicon::empty()), phonemes) << word;
}

// A diaeresis, ring, dot or breve marks no stress in the languages that write it: the word is
// stressed as its plain letters are (a final e, o or a before the penultimate). A grave accent does
// mark it, as the acute does. Letters with no Spanish base letter are read as the nearest one.
TEST(SpanishG2PTest, ForeignMarksStressAsTheLanguagesWritingThemDo) {
    const TextCase cases[] = {
        {"Vlorë", "blˈoɾe"}, {"Durrës", "dˈures"}, {"Tiranë", "tiɾˈane"}, {"Mitrovicë", "mˌitɾoβˈiθe"}, {"Malmö", "mˈalmo"},
        {"Jyväskylä", "xˌiβaskˈila"}, {"Umeå", "umˈea"}, {"Skellefteå", "skˌeʎeftˈea"}, {"Ukmergė", "ukmˈeɾxe"}, {"Marijampolė", "mˌaɾixampˈole"},
        {"Diyarbakır", "dˌiʝaɾβakˈiɾ"}, {"Kırıkkale", "kˌiɾikkˈale"}, {"Tromsø", "tɾˈomso"}, {"Bodø", "bˈoðo"}, {"Wrocław", "wɾoklˈaw"}, {"Białystok", "bjˌalistˈok"},
        // Kept: a grave accent is stressed where it stands.
        {"Penedès", "pˌeneðˈes"}, {"Empordà", "ˌempoɾðˈa"}, {"València", "balˈɛnθja"}, {"Perù", "peɾˈu"},
        // Beside an acute, which is the stress, a grave is no mark.
        {"àén", "aˈen"}, {"càfé", "kafˈe"}, {"òlé", "olˈe"},
    };
    for (const auto& [word, phonemes] : cases)
        EXPECT_EQ(SpanishG2P::phonemize(word, KokoroAneLexicon::empty()), phonemes) << word;
}

TEST(SpanishG2PTest, TokensAndAcronyms) {
    using Token = SpanishG2P::Token;
    EXPECT_EQ(SpanishG2P::tokenize("bien-estar 3 gatos_¿"),
              (std::vector<Token>{{"bien", true}, {"-", false}, {"estar", true}, {"gatos", true}, {"¿", false}}));
    const std::pair<const char*, bool> acronyms[] = {
        {"PP", true}, {"CD", true}, {"B", true}, {"ONU", false}, {"PSOE", false}, {"A", false},
        {"Y", false}, {"Pp", false}, {"BCDFGH", false}, {"ÑT", true}, {"ÇT", false},
        // Short capitals with vowels, yet no Spanish syllable: spelled; those Spanish can say, the
        // roman numerals and longer words stay words.
        {"IBM", true}, {"CPU", true}, {"ADN", true}, {"DGT", true}, {"OTAN", false}, {"SIDA", false},
        {"RENFE", false}, {"UNIX", false}, {"IVA", false}, {"OFF", false}, {"IF", false}, {"IV", false},
        {"PRINT", false},
        // A uu or ii before another letter, or a doubled stop at the end, writes no Spanish word; a
        // roman numeral, a final ii and a doubled f, l or s stay words.
        {"UUID", true}, {"IIOP", true}, {"ICC", true}, {"ECC", true}, {"ADD", true}, {"GUUI", true},
        {"VIII", false}, {"XIII", false}, {"ASCII", false}, {"ALL", false}, {"BUSS", false}, {"COOP", false},
        // Two capitals are letters but for a Spanish word or a keyword of code.
        {"ID", true}, {"IP", true}, {"OS", true}, {"NO", false}, {"YA", false}, {"ON", false},
    };
    for (const auto& [word, spelled] : acronyms) EXPECT_EQ(SpanishG2P::isAcronym(word), spelled) << word;
    EXPECT_EQ(SpanishG2P::spell("CD"), "θˌedˈe");
    EXPECT_EQ(SpanishG2P::spell("#"), "");
}

}  // namespace
}  // namespace kestrune::tts
