#include <gtest/gtest.h>

#include "kestrune/tts/lux_tts/g2p/lux_tts_english_normalizer.hpp"

namespace kestrune::tts {
namespace {

struct NormalizeCase {
    const char* input;
    const char* expected;  // spaces exactly as the passes insert them
};

class LuxTtsNormalize : public testing::TestWithParam<NormalizeCase> {};

TEST_P(LuxTtsNormalize, SpellsOutWhatTheFrontEndCannotRead) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::normalize(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Cases, LuxTtsNormalize, testing::Values(
    NormalizeCase{"1,234", " one thousand, two hundred thirty-four "},  // grouped: no year
    NormalizeCase{"1,000", " one thousand "},
    NormalizeCase{"1,000,000", " one million "},
    NormalizeCase{"2000", " two thousand "},
    NormalizeCase{"2005", " two thousand five "},
    NormalizeCase{"2010", " twenty ten "},
    NormalizeCase{"1001", " ten oh one "},
    NormalizeCase{"1900", " nineteen hundred "},
    NormalizeCase{"3000", " three thousand "},
    NormalizeCase{"1234567", " one million, two hundred thirty-four thousand, five hundred sixty-seven "},
    NormalizeCase{"$5.50", " five dollars, fifty cents "},
    NormalizeCase{"$1", " one dollar "},
    NormalizeCase{"$0.00", " zero dollars "},
    NormalizeCase{"£10", " ten pounds "},
    NormalizeCase{"1/2", " one half "},
    NormalizeCase{"3/4", " three quarters "},
    // Verbalith's fraction words, where our own once said "two third".
    NormalizeCase{"2/3", " two thirds "},
    NormalizeCase{"3/5", " three fifths "},
    NormalizeCase{"5/1", " five over one "},
    NormalizeCase{"7/32", " seven thirty-seconds "},
    NormalizeCase{"3.14", " three  point one four "},
    NormalizeCase{"stardate 2715.2", "stardate  twenty-seven fifteen  point two "},
    // A version, a section or an address says "point" at each point, not a pause.
    NormalizeCase{"Python 3.11.4", "Python  three  point one one point four "},
    NormalizeCase{"gateway 192.168.1.254", "gateway  one hundred ninety-two  point one six eight point one point two five four "},
    NormalizeCase{"Debian 12.4.0.", "Debian  twelve  point four point oh ."},
    // Its revision after a hyphen is no range's end; a patch's number no date's year.
    NormalizeCase{"1.2.5-1", "  one  point two point five  dash  one  "},
    NormalizeCase{"8.2.0374:", "eight point two point zero three seven four:"},
    NormalizeCase{"zlib-ng (2.1-5) trixie; urgency=low", "zlib-ng ( two  point one  dash  five ) trixie; urgency equals low"},
    NormalizeCase{"libquux (1:4.2.0-3) sid; urgency=low",
                  "libquux ( one  colon  four  point two point oh  dash  three ) sid; urgency equals low"},
    // A ZIP code after a city and its state is its digits, not a number.
    NormalizeCase{"Reno, NV 89501, then", "Reno, NV eight nine five zero one, then"},
    NormalizeCase{"Boise, ID 83702-0035.", "Boise, ID eight three seven zero two dash zero zero three five."},
    // A pressure's unit in words, glued to the reading or not.
    NormalizeCase{"BP 118/76mmHg", "BP  one hundred eighteen  over  seventy-six  millimeters of mercury"},
    NormalizeCase{"at 85 mm Hg", "at  eighty-five  millimeters of mercury"},
    // A range of cells by its corners.
    NormalizeCase{"Select A1:B5 first.", "Select A one  to B five  first."},
    // Type and screen sizes in words.
    NormalizeCase{"Use a 12pt font, 9pt notes and 300 px.", "Use a  twelve  point font,  nine  points notes and  three hundred  pixels."},
    // A position by its minutes and seconds of arc and its hemisphere.
    NormalizeCase{"at 51°30′N", "at  fifty-one degrees  thirty  minutes north"},
    // A level in decibels in words.
    NormalizeCase{"Set it to -70dB, a 3 dB cut.", "Set it to  minus  seventy  decibels, a  three  decibel cut."},
    NormalizeCase{"12.5%", " twelve point five percent "},
    // A run of digits, points and commas before the sign ends in a digit: "5.%" and ".%" hold no percentage.
    NormalizeCase{"1,5% or 5.% or .5%", " one , five  percent or  five .% or . five  percent"},
    NormalizeCase{"x7% and 3%%", "x seven percent  and  three percent %"},
    NormalizeCase{"21st", " twenty-first "},
    NormalizeCase{"2nd", " second "},
    NormalizeCase{"12th", " twelfth "},
    NormalizeCase{"100th", " one hundredth "},
    NormalizeCase{"30th", " thirtieth "},
    NormalizeCase{"21ST", " twenty-one ST"},
    NormalizeCase{"-7", " minus  seven "},
    NormalizeCase{"Dr. Smith", "doctor Smith"},  // the full stop would end a sentence inside the name
    NormalizeCase{"Ask Mrs. Green.", "Ask misses Green."},
    NormalizeCase{"Smith and Co. Then", "Smith and company. Then"},
    NormalizeCase{"MR Jones and mrs Jones", "mister Jones and misses Jones"},  // as Verbalith says it
    NormalizeCase{"St Louis", "saint Louis"},
    // After a capitalised word St is a street, unless a capitalised word follows it as a saint's name does.
    NormalizeCase{"Main St. is closed", "Main Street is closed"},
    NormalizeCase{"I live on Baker St.", "I live on Baker Street."},
    NormalizeCase{"Main St, then", "Main Street, then"},
    NormalizeCase{"Visit St. Louis", "Visit saint Louis"},
    NormalizeCase{"near st. Paul", "near saint Paul"},
    NormalizeCase{"1st", " first "},
    NormalizeCase{"Wait...", "Wait…"},
    NormalizeCase{"“Hi”，you。", "\"Hi\",you."},
    NormalizeCase{"btw", "by the way"},
    NormalizeCase{"CaPt Kirk, BTW, of eTc-8", "captain Kirk, by the way, of eTc- eight "}));

// What a speaker says for the forms written with digits and signs.
INSTANTIATE_TEST_SUITE_P(Forms, LuxTtsNormalize, testing::Values(
    // Telephone numbers, digit by digit in their groups; a range of years is none.
    NormalizeCase{"Ring 555-0182 now", "Ring  five five five, oh one eight two  now"},
    NormalizeCase{"(312) 555-0166", " three one two, five five five, oh one six six "},
    NormalizeCase{"+44 20 7946 0958", " plus four four, two oh, seven nine four six, oh nine five eight "},
    NormalizeCase{"+1 617 555 0123", " plus one, six one seven, five five five, oh one two three "},
    NormalizeCase{"+49 30 1234567", " plus four nine, three oh, one two three four five six seven "},
    NormalizeCase{"+49-89-636-48018", " plus four nine, eight nine, six three six, four eight oh one eight "},
    NormalizeCase{"1-800-555-0175", " one, eight oh oh, five five five, oh one seven five "},
    NormalizeCase{"born 1931-2006", "born   nineteen thirty-one  to  two thousand six  "},
    // Money: grouped thousands, subunits, other signs, scales.
    NormalizeCase{"$3,705", " three thousand, seven hundred five dollars "},
    NormalizeCase{"£2.75", " two pounds, seventy-five pence "},
    NormalizeCase{"€1.01", " one euro, one cent "},
    NormalizeCase{"€60", " sixty euros "},
    NormalizeCase{"¥1200", " one thousand, two hundred yen "},
    NormalizeCase{"$4.2 billion", " four point two billion dollars "},
    NormalizeCase{"$15K", " fifteen thousand dollars "},
    NormalizeCase{"£3.4m", " three point four million pounds "},  // money, not meters
    NormalizeCase{"€2bn", " two billion euros "},
    NormalizeCase{"$7.5M", " seven point five million dollars "},
    NormalizeCase{"$.75", " seventy-five cents "},
    NormalizeCase{"25 €", " twenty-five euros "},
    NormalizeCase{"99¢", " ninety-nine cents "},
    // Degrees, clock times, units (a lone "in" stays the word), ranges, a date and signs.
    NormalizeCase{"-4°C", " minus four degrees Celsius "},
    NormalizeCase{"72 °F", " seventy-two degrees Fahrenheit "},
    NormalizeCase{"a 45° angle", "a  forty-five degrees angle"},
    NormalizeCase{"at 7:05 we", "at  seven oh five  we"},
    NormalizeCase{"at 10:00 sharp", "at  ten o'clock  sharp"},
    NormalizeCase{"at 18:00", "at  eighteen hundred "},
    NormalizeCase{"at 4:30 pm", "at  four thirty p.m. "},
    NormalizeCase{"8 km and 1 mi", " eight kilometers  and  one mile "},
    NormalizeCase{"it is 6 ft tall", "it is  six feet  tall"},
    NormalizeCase{"a 2.5 kg bag", "a  two point five kilograms  bag"},
    NormalizeCase{"He drank 0.5 l of water.", "He drank  zero point five liters  of water."},
    NormalizeCase{"Add 1 l of stock, not 5l.", "Add  one liter  of stock, not  five l."},
    NormalizeCase{"12 in. of snow", " twelve inches  of snow"},
    NormalizeCase{"64GB", " sixty-four gigabytes "},
    NormalizeCase{"add 3 tbsp oil", "add  three tablespoons  oil"},
    NormalizeCase{"ring 0161 496 0000 now", "ring  oh one six one, four nine six, oh oh oh oh  now"},
    NormalizeCase{"call 07700 900123", "call  oh seven seven oh oh, nine oh oh one two three "},
    NormalizeCase{"Dial 999 or 112 fast", "Dial  nine   nine   nine  or  one   one   two  fast"},
    NormalizeCase{"phone 911", "phone  nine   one   one "},
    NormalizeCase{"room 911 and 999 bottles", "room  nine hundred eleven  and  nine hundred ninety-nine  bottles"},
    // The readings that hang on the words beside a number are the other front ends' own.
    NormalizeCase{"BP was 135/85 today", "BP was  one hundred thirty-five  over  eighty-five  today"},
    NormalizeCase{"Is 999 the number?", "Is  nine   nine   nine  the number?"},
    NormalizeCase{"called 911 and then 999", "called  nine   one   one  and then  nine   nine   nine "},
    NormalizeCase{"1 tsp salt", " one teaspoon  salt"},
    NormalizeCase{"rest 20 min and", "rest  twenty minutes  and"},
    NormalizeCase{"a 3 m wall", "a  three meters  wall"},
    NormalizeCase{"wait 5 s now", "wait  five  s now"},  // a lone letter is no unit
    NormalizeCase{"I have 2 in my bag", "I have  two  in my bag"},
    NormalizeCase{"ages 6–11", "ages   six  to  eleven  "},
    NormalizeCase{"on 2024-05-17", "on  May seventeenth,  twenty twenty-four  "},
    NormalizeCase{"R&D", "R and D"},
    NormalizeCase{"C++", "C plus plus"},
    NormalizeCase{"in C# or F#", "in C sharp or F sharp"},
    // A package's relation to a version, and a date with points (day first).
    NormalizeCase{"libc6 (>= 2.34), foo (= 1.15-3)", "libc six  (at least two point three four), foo (exactly one point one five dash three)"},
    NormalizeCase{"on 1.2.2024", "on February first twenty twenty four"},
    NormalizeCase{"#3", " number  three "},
    // Days, months (Jan may be a name, the Sun the sun) and roman numerals (Malcolm X, a CD).
    NormalizeCase{"Tue–Thu", " Tuesday to Thursday "},
    NormalizeCase{"Sun. morning", " Sunday  morning"},
    NormalizeCase{"in the Sun.", "in the Sun."},
    NormalizeCase{"open Sat. Closed Sun.", "open  Saturday.  Closed  Sunday. "},
    NormalizeCase{"Mon. Tue. Wed. at 9", " Monday   Tuesday   Wednesday  at  nine "},
    NormalizeCase{"She sat. Then Wed. came", "She sat. Then  Wednesday  came"},
    NormalizeCase{"Oct. 3", " October  three "},
    NormalizeCase{"Jan Smith", "Jan Smith"},
    NormalizeCase{"Pope Pius XII", "Pope Pius the  twelfth "},
    NormalizeCase{"Apollo XIII", "Apollo  thirteen "},
    NormalizeCase{"Super Bowl LVIII", "Super Bowl  fifty-eight "},
    NormalizeCase{"Malcolm X spoke", "Malcolm X spoke"},
    NormalizeCase{"the Beatles CD", "the Beatles CD"},
    NormalizeCase{"Vol. XII No. 2, pp. 7-20", "volume  twelve  number  two , pages   seven  to  twenty  "},
    NormalizeCase{"Solve 10-3=7.", "Solve ten minus three equals seven."},  // an equation's minus: no range
    NormalizeCase{"open 9:00-17:00", "open   nine o'clock  to  seventeen hundred  "},  // a range of times
    NormalizeCase{"$5-10 each", " five dollars  to  ten   each"},  // no minus after money
    NormalizeCase{"see chapter IV", "see chapter  four "},
    NormalizeCase{"in IV bags", "in IV bags"},  // not after a word that takes a numeral
    // A lone L, C, D or M is a letter even there (Medicare Part D); in lower case only the words the
    // title pass writes take a numeral, the others are before the pronoun.
    NormalizeCase{"Medicare Part D pays", "Medicare Part D pays"},
    NormalizeCase{"a Class C licence, Appendix M", "a Class C licence, Appendix M"},
    NormalizeCase{"the book I read, the part I like", "the book I read, the part I like"},
    NormalizeCase{"Ch. III", "chapter  three "},
    // The numeral after two spaces, before a sign or a letter of another script; glued to a word
    // or a digit it is none.
    NormalizeCase{"Henry  VIII, then", "Henry the  eighth , then"},
    NormalizeCase{"World War II!", "World War  two !"},
    NormalizeCase{"World War IIé", "World War IIé"},
    NormalizeCase{"World War II2", "World War II two "},
    // A day range with a long dash, a day without a digit or a dash, a month before its day.
    NormalizeCase{"Mon—Fri", " Monday to Friday "},
    NormalizeCase{"Thurs, we shop", " Thursday , we shop"},
    NormalizeCase{"due Sept. 21", "due  September  twenty-one "},
    // An amount before a comma keeps its currency; a fraction before a unit stays whole; an arrow
    // or a face is no equals sign.
    NormalizeCase{"For $100,000, spell it", "For  one hundred thousand dollars , spell it"},
    NormalizeCase{"€2,500, or less", " two thousand, five hundred euros , or less"},
    NormalizeCase{"1/2 oz. of gin", " one half  oz. of gin"},
    NormalizeCase{"x = y, (a)=b, a=>b, nice =) or =D", "x equals y, (a) equals b, a=>b, nice =) or =D"},
    // Equations, e-mail and web addresses as Verbalith's readers say them, as the other front ends do.
    NormalizeCase{"so 2y² − 5y = 3", "so two y squared minus five y equals three"},
    NormalizeCase{"if 6 × 7 = 42", "if six times seven equals forty two"},
    NormalizeCase{"see https://lwn.net/a now", "see HTTPS colon slash slash lwn dot net slash a now"},
    NormalizeCase{"It was 12 in.", "It was  twelve inches. "},
    // Euros with a decimal comma or the sign after; octave marks and modifier keys, as the other
    // front ends say them.
    NormalizeCase{"spent 362,27€ and 0,99 €", "spent  three hundred sixty-two euros, twenty-seven cents  and  ninety-nine cents "},
    NormalizeCase{"a fund of 250.000€", "a fund of  two hundred fifty thousand euros "},
    NormalizeCase{"shows EUR 2,254.54 or 40 USD", "shows  two thousand, two hundred fifty-four euros, fifty-four cents  or  forty dollars "},
    NormalizeCase{"use 2π or π", "use  two  pi or pi"},
    NormalizeCase{"at 9.8 m/s² or 3 m/s", "at  nine point eight meters per second  squared or  three meters per second "},
    NormalizeCase{"play 8va, then 15mb", "play ottava, then quindicesima bassa"},
    NormalizeCase{"press ⇧F5 or ⌘Q", "press Shift F five  or Command Q"},
    // Three parts are a duration as Verbalith reads them; after a day half the seconds of a time.
    NormalizeCase{"ran 2:01:09 today", "ran  two hours one minute and nine seconds  today"},
    NormalizeCase{"at 10:15:30 pm", "at  ten fifteen and thirty seconds p.m. "},
    NormalizeCase{"on Jun 3 10:27:39 CST 2007", "on  June  three   ten twenty-seven and thirty-nine seconds  CST  two thousand seven "},
    NormalizeCase{"at 08:30:15 +0200 or 10:27:33 (UTC)", "at  eight thirty and fifteen seconds   plus  two hundred  or  ten twenty-seven and thirty-three seconds  (UTC)"},
    // Kelvin spaced from its number where the sentence speaks of heat (a 4K screen is none), ohms
    // and the micro units' Greek letters.
    NormalizeCase{"cooled to 300 K, a 4K screen (141 K)", "cooled to  three hundred kelvin , a  four K screen ( one hundred forty-one  K)"},
    NormalizeCase{"Helium boils at 4 K.", "Helium boils at  four kelvin. "},
    NormalizeCase{"The surface temperature is 5778 K", "The surface temperature is  five thousand, seven hundred seventy-eight kelvin "},
    // Elsewhere a K after a number is the letter: a race, a sum, a resistor, a size.
    NormalizeCase{"He ran a 10 K last Sunday.", "He ran a  ten  K last Sunday."},
    NormalizeCase{"They raised 50 K, she earns 80 K a year", "They raised  fifty  K, she earns  eighty  K a year"},
    NormalizeCase{"Use a 4.7 K resistor, rated at 10 K and 1 W", "Use a  four  point seven  K resistor, rated at  ten  K and  one  W"},
    NormalizeCase{"The file is 141 K on disk.", "The file is  one hundred forty-one  K on disk."},
    // Milliseconds after a number grouped by commas.
    NormalizeCase{"The timeout is 1,500 ms by default.", "The timeout is  one thousand, five hundred  milliseconds by default."},
    NormalizeCase{"waits 12,000 ms", "waits  twelve thousand  milliseconds"},
    NormalizeCase{"a 220 Ω or 4.7 kΩ load and 10 µF", "a  two hundred twenty ohms  or  four point seven kilohms  load and  ten microfarads "},
    // Feet and inches by their marks: a height, or a length beside a word of size or "by"; no
    // quote's end.
    NormalizeCase{"he is 6'2\" and 9' high, 10' by 12'", "he is  six feet two inches  and  nine feet  high,  ten feet  by  twelve feet "},
    NormalizeCase{"the '90s and 1990' end", "the ' ninety s and  nineteen ninety ' end"},
    // The Latin abbreviations in words, as Verbalith says them; not inside a name.
    NormalizeCase{"a flag (e.g., -v), I.e. none; i.e.txt", "a flag (for example, -v), that is none; i.e.txt"}));

TEST(LuxTtsNormalizer, ReadsADigitRunTooLongForSixtyFourBitsDigitByDigit) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::normalize("order 9223372036854775808"),
              "order  nine two two three three seven two zero three six eight five four seven seven five eight zero eight ");
    const std::string spoken = LuxTtsEnglishNormalizer::normalize(std::string(25, '4'));
    std::string expected = " four";
    for (int k = 1; k < 25; ++k) expected += " four";
    EXPECT_EQ(spoken, expected + " ");
}

TEST(LuxTtsNormalizer, OrdinalizesTheLastWordOnly) {
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("twenty-one"), "twenty-first");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("one hundred"), "one hundredth");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalize("thirty"), "thirtieth");
    EXPECT_EQ(LuxTtsEnglishNormalizer::ordinalWords("st"), "st");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(-42), "minus forty-two");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(1001), "one thousand, one");
    EXPECT_EQ(LuxTtsEnglishNormalizer::cardinalWords(INT64_MIN),
              "minus nine million, two hundred twenty-three thousand, three hundred seventy-two trillion, thirty-six "
              "billion, eight hundred fifty-four million, seven hundred seventy-five thousand, eight hundred eight");
}

}  // namespace
}  // namespace kestrune::tts
