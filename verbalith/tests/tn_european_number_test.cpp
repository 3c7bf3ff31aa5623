// How German, Spanish and French numbers are read: their own decimal comma and
// grouping marks, and the English marks where their positions leave no doubt.
#include "verbalith/tn/shared/european_number.hpp"

#include <gtest/gtest.h>

namespace verbalith::tn {
namespace {

struct NumberCase {
    const char* written;
    const char* integer;   // nullptr: no number
    const char* fraction;  // nullptr: a whole number
    char groupedBy = 0;
};

TEST(EuropeanNumber, ReadsTheMarksAsTheirPositionsSay) {
    const NumberCase cases[] = {
        {"1000", "1000", nullptr},
        {"1.000", "1000", nullptr, '.'},
        {"1.000.000", "1000000", nullptr, '.'},
        {"12.345.678", "12345678", nullptr, '.'},
        {"1 000", "1000", nullptr, ' '},
        {"1\xC2\xA0" "000\xE2\x80\xAF" "000", "1000000", nullptr, ' '},
        {"1,234,567", "1234567", nullptr, ','},
        {"2,5", "2", "5"},
        {"1,000", "1", "000"},
        {",5", "", "5"},
        {"1.234,56", "1234", "56", '.'},
        {"1 234,56", "1234", "56", ' '},
        {"5.50", "5", "50"},
        {"1.5", "1", "5"},
        {"1234.567", "1234", "567"},
        {".5", "", "5"},
        {"1,234.5", "1234", "5", ','},
        {"1,234,567.89", "1234567", "89", ','},
        {"1.2.3", nullptr, nullptr},
        {"12.34.56", nullptr, nullptr},
        {"1.0000", "1", "0000"},
        {"0.500", "0", "500"},
        {"0,500", "0", "500"},
        {"012.345", "012", "345"},
        {"0 500", nullptr, nullptr},
        {"1234.000.000", nullptr, nullptr},
        {". 5", nullptr, nullptr},
        {"1, 5", nullptr, nullptr},
        {"1 000.5", "1000", "5", ' '},
        {"1.234.5", nullptr, nullptr},
        {"1,5,5", nullptr, nullptr},
        {"1.000,5,5", nullptr, nullptr},
        {"5,", nullptr, nullptr},
        {"5.", nullptr, nullptr},
        {",", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"-", nullptr, nullptr},
        {"12 34", nullptr, nullptr},
        {"1a", nullptr, nullptr},
        {"+5", nullptr, nullptr},
    };
    for (const NumberCase& c : cases) {
        const std::optional<EuropeanNumber> read = read_european_number(c.written);
        ASSERT_EQ(read.has_value(), c.integer != nullptr) << c.written;
        if (!read) continue;
        EXPECT_FALSE(read->negative) << c.written;
        EXPECT_EQ(read->integer, c.integer) << c.written;
        EXPECT_EQ(read->fraction.has_value(), c.fraction != nullptr) << c.written;
        if (read->fraction && c.fraction) {
            EXPECT_EQ(*read->fraction, c.fraction) << c.written;
        }
        EXPECT_EQ(read->groupedBy, c.groupedBy) << c.written;
    }
    const std::optional<EuropeanNumber> negative = read_european_number("-1.000,5");
    ASSERT_TRUE(negative);
    EXPECT_TRUE(negative->negative);
    EXPECT_EQ(negative->integer, "1000");
    EXPECT_FALSE(read_european_number("--5"));
    EXPECT_FALSE(read_european_number("- 5"));
}

TEST(EuropeanNumber, GroupedWholeNumbersAreNoTelephoneNumbers) {
    EXPECT_TRUE(is_grouped_number("1.000.000", false));
    EXPECT_TRUE(is_grouped_number(" 1 000 000 ", true));
    EXPECT_FALSE(is_grouped_number("1 000 000", false));
    EXPECT_FALSE(is_grouped_number("030 1234567", true));
    EXPECT_FALSE(is_grouped_number("01 23 45 67 89", true));
    EXPECT_FALSE(is_grouped_number("1.000,5", true));
    EXPECT_FALSE(is_grouped_number("1000000", true));
}

}  // namespace
}  // namespace verbalith::tn
