// Chinese spoken-to-written amounts of money: a number in numeral characters before a
// currency word becomes the currency sign and the amount in plain digits: 三百美元 is
// "US$300", 三点五英镑 "£3.5", 三万元 "¥3万". 公元 and 纪元 are no money; an amount that
// cannot be read keeps its characters after the sign (一二三元 is "¥一二三").
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::zh::money {

struct CurrencyWord {
    std::string_view word;
    std::string_view sign;
};

// In the order the pass takes them: the words ending in 元 before the bare 元.
const CurrencyWord (&currency_words())[7];

std::string process(std::string_view text);

}  // namespace verbalith::itn::zh::money
