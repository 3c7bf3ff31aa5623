// The English grammars: tagging of pass-through words, punctuation split off words,
// cardinals (digit runs read digit by digit where the cardinal tagger would) and
// whitelist entries; their verbalizer speaks exactly as the English TN taggers do,
// since it enumerates their own word functions.
#include "verbalith/grammars/language_grammars.hpp"

#include <string>

#include "verbalith/tn/en/date.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::grammars {

namespace {

const char* const scaleWords[] = {"", "thousand", "million", "billion", "trillion", "quadrillion"};
constexpr int largestScale = 5;  // 18 digits: values below 10^18

// The last group of a number, with "and" as the cardinal tagger says it.
Transducer lastGroup() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int r = 0; r < 1000; ++r) {
        pairs.emplace_back(threeDigits(r), r == 0 ? "" : " " + *tn::en::number_to_words_and(r));
    }
    return rewrites(pairs);
}

// A full group of three digits before a scale word; "000" says nothing.
Transducer fullGroup(int scale) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = 0; q < 1000; ++q) {
        pairs.emplace_back(threeDigits(q),
                           q == 0 ? "" : " " + tn::en::chunk_to_words(q) + " " + scaleWords[scale]);
    }
    return rewrites(pairs);
}

// The leading group: one to three digits without a leading zero.
Transducer leadGroup(int scale) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = 1; q < 1000; ++q) {
        const std::string words = scale == 0 ? *tn::en::number_to_words_and(q)
                                             : tn::en::chunk_to_words(q) + " " + scaleWords[scale];
        pairs.emplace_back(std::to_string(q), " " + words);
    }
    return rewrites(pairs);
}

// Digits without leading zeros (or "0"), below 10^18, to words with a space before
// each group; the driver trims and collapses the spaces.
Transducer numberWords() {
    std::vector<Transducer> lengths = {cross("0", " zero")};
    const Transducer last = lastGroup();
    std::vector<Transducer> full(largestScale + 1);
    for (int scale = 1; scale < largestScale; ++scale) full[scale] = fullGroup(scale);
    for (int groups = 0; groups <= largestScale; ++groups) {
        std::vector<Transducer> parts = {leadGroup(groups)};
        for (int scale = groups - 1; scale >= 1; --scale) parts.push_back(full[scale]);
        if (groups > 0) parts.push_back(last);
        lengths.push_back(concat(std::move(parts)));
    }
    return optimize(unionOf(std::move(lengths)));
}

std::vector<int> capitalBytes() {
    std::vector<int> out;
    for (int b = 'A'; b <= 'Z'; ++b) out.push_back(b);
    return out;
}

// An unsigned digit run (commas only between digits) as the cardinal tagger reads
// it: a cardinal where it speaks a number, digit by digit where it spells.
Transducer unsignedNumber() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer cardinal = insert("cardinal { integer: \"");
    const Transducer digits = insert("digits { value: \"");
    const Transducer close = insert("\" }");

    // No comma: one digit, or two to four without a leading zero, is a cardinal.
    const Transducer shortNumber = unionOf({digit, concat({nonzero, digit}), concat({nonzero, repeat(digit, 2)}),
                                            concat({nonzero, repeat(digit, 3)})});
    // No comma: a leading zero or five digits and more are spelled.
    const Transducer spelled =
        unionOf({concat({accept("0"), plus(digit)}), concat({nonzero, repeat(digit, 4), star(digit)})});

    // With commas: commas dropped, leading zeros dropped, at most 18 digits left.
    const Transducer withCommas = concat({plus(digit), plus(concat({erase(","), plus(digit)}))});
    const Transducer commaCardinal = compose(withCommas, significantUpTo18());
    const Transducer longDigits = concat({star(accept("0")), nonzero, repeat(digit, 18), star(digit)});
    const Transducer commaSpelled = compose(withCommas, optimize(longDigits));

    return unionOf({
        concat({cardinal, shortNumber, close}),
        concat({digits, spelled, close}),
        concat({cardinal, commaCardinal, close}),
        concat({digits, commaSpelled, close}),
    });
}

// "-" before a number with optional commas: a negative cardinal.
Transducer negativeNumber() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer body = concat({plus(digit), star(concat({erase(","), plus(digit)}))});
    return concat({insert("cardinal { integer: \""), accept("-"), compose(body, significantUpTo18()), insert("\" }")});
}

// Initials written with periods: "U.S.A." is the name "USA".
Transducer initials() {
    const Transducer capital = anyOf(capitalBytes());
    const Transducer dots = plus(erase("."));
    return concat({insert("name: \""), star(erase(".")), plus(concat({capital, dots})), capital, star(erase(".")),
                   insert("\"")});
}

Transducer spellDigits() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (char d = '0'; d <= '9'; ++d) {
        pairs.emplace_back(std::string(1, d), " " + tn::en::spell_digits(std::string(1, d)));
    }
    return plus(rewrites(pairs));
}

// A bare year, 1000 to 2099 but no full hundred, as the date tagger reads it.
std::vector<std::pair<std::string, std::string>> bareYears() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::uint32_t year = 1000; year < 2100; ++year) {
        if (year % 100 != 0) pairs.emplace_back(std::to_string(year), " " + tn::en::verbalize_year(year));
    }
    return pairs;
}

Transducer yearKeys() {
    std::vector<Transducer> keys;
    for (const auto& entry : bareYears()) keys.push_back(accept(entry.first));
    return concat({insert("date { year: \""), optimize(unionOf(std::move(keys))), insert("\" }")});
}

}  // namespace

LanguageGrammars englishGrammars() {
    const Transducer word = unionOf({
        // A piece costs 1, so the fewest pieces win: whole runs, whole numbers.
        plus(unionOf({
            weighted(token(name(plus(anyOf(letterBytes())))), 1.0f),
            weighted(token(name(anyOf(punctuationBytes()))), 1.0f),
            weighted(token(unsignedNumber()), 1.0f),
            // The date tagger comes before the cardinal tagger: "2024" is a year.
            weighted(token(yearKeys()), 0.9f),
        })),
        weighted(token(whitelistKeys(tn::en::whitelist::entries())), 0.5f),
        weighted(token(initials()), 0.5f),
        weighted(token(negativeNumber()), 0.5f),
    });

    const Transducer number = concat({optional(cross("-", "minus")), numberWords()});
    const Transducer verbalize = unionOf({
        verbalizeName(),
        concat({erase(" tokens {  cardinal { integer: \""), number, erase("\"  }  } ")}),
        concat({erase(" tokens {  digits { value: \""), spellDigits(), erase("\"  }  } ")}),
        concat({erase(" tokens {  date { year: \""), rewrites(bareYears()), erase("\"  }  } ")}),
        concat({erase(" tokens {  whitelist { value: \""), whitelistSpoken(tn::en::whitelist::entries()), erase("\"  }  } ")}),
    });

    return {sentence(word), optimize(verbalize), identity()};
}

}  // namespace verbalith::grammars
