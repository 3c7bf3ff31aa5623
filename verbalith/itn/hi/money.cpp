#include "verbalith/itn/hi/money.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::money {

namespace {

using Words = std::span<const std::string_view>;

struct Currency {
    std::vector<std::string_view> phrases;
    std::string_view symbol;
    bool rupee = false;  // paise may follow
};

// Tried in this order at each position; longer names come before the words they end with.
const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {{"अल्जीरियाई दिनार"}, "\xD8\xAF\xD8\xAC"},
        {{"बेलारूसी रूबल"}, "br"},
        {{"चीनी युआन"}, "元"},
        {{"आर्मेनियाई ड्राम"}, "֏"},
        {{"अरूबान फ्लोरिन"}, "ƒ"},
        {{"त्रिनिदाद और टोबैगो डॉलर"}, "tt$"},
        {{"तुर्की लिरा"}, "₺"},
        {{"युगांडा शिलिंग"}, "ush"},
        {{"यूक्रेनी ग्रिव्ना"}, "₴"},
        {{"वेनेजुएलन बोलिवार"}, "bs."},
        {{"साइप्रस पाउंड"}, "cyp"},
        {{"बहरीन दिरहम"}, ".\xD8\xAF.\xD8\xA8"},
        {{"अजरबैजानी मनात"}, "₼"},
        {{"बुरुंडी फ्रैंक"}, "fbu"},
        {{"कैमन आइलैंड्स डॉलर"}, "ci$"},
        {{"लिलांगेनी"}, "l"},
        {{"बिटकॉइन"}, "₿"},
        {{"वॉन"}, "₩"},
        {{"लीरा"}, "₺"},
        {{"यूरो"}, "€"},
        {{"डॉलर"}, "$"},
        {{"रुपये", "रुपए", "रुपिया", "रुपेया"}, "₹", true},
        {{"पैसे", "पैसा"}, "p"},
    };
    return table;
}

constexpr std::string_view pointWord = "दशमलव";
constexpr std::string_view andWord = "और";
// At most this many words from the amount's first word to the currency name.
constexpr std::size_t amountReach = 20;

bool isPaiseWord(std::string_view word) {
    return word == "पैसे" || word == "पैसा";
}

bool allNumeric(Words words) {
    return std::all_of(words.begin(), words.end(), cardinal::is_numeric_word);
}

// The amount spoken by all of `words`, with "दशमलव" and digit words after it.
std::optional<std::string> amountOf(Words words) {
    const auto point = std::find(words.begin(), words.end(), pointWord);
    const Words integerWords(words.begin(), point);
    if (!allNumeric(integerWords)) return std::nullopt;
    const std::optional<std::int64_t> integer = cardinal::words_to_number(integerWords);
    if (!integer) return std::nullopt;
    std::string out = cardinal::to_devanagari(*integer);
    if (point == words.end()) return out;
    // A point with no digit word after it stays as spoken.
    if (point + 1 == words.end()) return std::nullopt;
    out += ".";
    for (auto word = point + 1; word != words.end(); ++word) {
        const std::optional<std::int64_t> digit = cardinal::digit_word_value(*word);
        if (!digit) return std::nullopt;
        out += cardinal::to_devanagari_digit(static_cast<int>(*digit));
    }
    return out;
}

// Paise after a rupee amount, with or without "और": (paise digits, position after them).
std::optional<std::pair<std::string, std::size_t>> paiseAfter(Words words, std::size_t k) {
    if (const auto paise = try_parse_paise(words, k)) return std::pair{paise->first, k + paise->second};
    if (k < words.size() && words[k] == andWord) {
        if (const auto paise = try_parse_paise(words, k + 1)) return std::pair{paise->first, k + 1 + paise->second};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::size_t>> try_parse_paise(Words words, std::size_t position) {
    std::size_t end = position;
    while (end < words.size() && (cardinal::is_numeric_word(words[end]) || words[end] == pointWord)) ++end;
    if (end == position || end == words.size() || !isPaiseWord(words[end])) return std::nullopt;
    const std::optional<std::int64_t> value = cardinal::words_to_number(words.subspan(position, end - position));
    if (!value || *value >= 100) return std::nullopt;
    std::string paise = cardinal::to_devanagari(*value);
    if (*value < 10) paise = cardinal::to_devanagari_digit(0) + paise;
    return std::pair{paise, end + 1 - position};
}

namespace {

std::optional<cardinal::WordsTaken> amountAt(Words all, std::size_t i, std::span<const std::string>) {
    std::optional<std::string> piece;
    std::size_t next = i + 1;
    const std::size_t limit = std::min(i + amountReach, all.size());
    // An amount is number words and a point, and no currency name begins with one of
    // them: the name can only stand where they end.
    std::size_t c = i;
    while (c < limit && (cardinal::is_numeric_word(all[c]) || all[c] == pointWord)) ++c;
    if (c == i || c == limit) return std::nullopt;
    for (const Currency& currency : currencies()) {
        for (const std::string_view phrase : currency.phrases) {
            if (piece || !cardinal::phrase_at(all, c, phrase)) continue;
            const std::optional<std::string> amount = amountOf(all.subspan(i, c - i));
            if (!amount) continue;
            const std::size_t k = c + splitWords(phrase).size();
            piece = std::string(currency.symbol) + *amount;
            next = k;
            // Paise join a whole number of rupees only: "₹५.५.५०" would be no amount.
            if (!currency.rupee || amount->find('.') != std::string::npos) continue;
            if (const auto paise = paiseAfter(all, k)) {
                *piece += "." + paise->first;
                next = paise->second;
            }
        }
    }
    if (!piece) return std::nullopt;
    return cardinal::WordsTaken{std::move(*piece), next};
}

}  // namespace

std::string process(std::string_view text) {
    return cardinal::rewrite_words(text, &amountAt);
}

}  // namespace verbalith::itn::hi::money
