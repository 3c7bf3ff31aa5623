#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_polyphone_catalog.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::tts {
namespace {

using Labels = std::vector<std::string>;
using Indices = std::vector<int>;

std::string parseFailure(std::string_view text) {
    try {
        MandarinPolyphoneCatalog catalog(text);
    } catch (const MandarinPolyphoneCatalog::LoadError& error) {
        return error.errorDescription();
    }
    return "(parsed)";
}

const std::string catalogText =
    "# the readings of each character\n"
    "行\tㄒㄧㄥˊ\n"
    "  長 \t  ㄓㄤˇ  \n"
    "\n"
    "行\tㄏㄤˊ\n"
    "長\tㄔㄤˊ\n"
    "行\tㄒㄧㄥˊ\n"
    "中\tㄓㄨㄥˋ\n"
    "中  ㄓㄨㄥ\n";

TEST(MandarinPolyphoneCatalog, ListsCharactersInFirstLineOrderAndLabelsByCodePoint) {
    const MandarinPolyphoneCatalog catalog(catalogText);
    EXPECT_EQ(catalog.chars(), (Labels{"行", "長", "中"}));
    EXPECT_EQ(catalog.labels(), (Labels{"ㄏㄤˊ", "ㄒㄧㄥˊ", "ㄓㄤˇ", "ㄓㄨㄥ", "ㄓㄨㄥˋ", "ㄔㄤˊ"}));
    ASSERT_NE(catalog.candidates("行"), nullptr);
    EXPECT_EQ(*catalog.candidates("行"), (Indices{1, 0}));  // line order, the repeated reading once
    EXPECT_EQ(*catalog.candidates("長"), (Indices{2, 5}));
    EXPECT_EQ(*catalog.candidates("中"), (Indices{4, 3}));
    EXPECT_EQ(catalog.candidates("好"), nullptr);
    EXPECT_EQ(catalog.charIndex().at("中"), 2);
    EXPECT_EQ(catalog.bopomofo(0), "ㄏㄤˊ");
    EXPECT_EQ(catalog.bopomofoDigitForm(4), "ㄓㄨㄥ4");
    EXPECT_EQ(catalog.bopomofo(-1), std::nullopt);
    EXPECT_EQ(catalog.bopomofo(6), std::nullopt);
    EXPECT_EQ(catalog.bopomofoDigitForm(6), std::nullopt);
}

TEST(MandarinPolyphoneCatalog, LineEndsBlankLinesAndComments) {
    const MandarinPolyphoneCatalog lf(catalogText);
    std::string crlf;
    for (char c : catalogText) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string cr = catalogText;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    for (const auto& text : {crlf, cr}) {
        const MandarinPolyphoneCatalog other(text);
        EXPECT_EQ(other.chars(), lf.chars());
        EXPECT_EQ(other.labels(), lf.labels());
        EXPECT_EQ(other.candidatesByChar(), lf.candidatesByChar());
    }
    for (const auto* empty : {"", "\n\n\r\n", "# 行 ㄏㄤˊ\n   # x\n\t\n"}) {
        const MandarinPolyphoneCatalog catalog(empty);
        EXPECT_TRUE(catalog.chars().empty());
        EXPECT_TRUE(catalog.labels().empty());
    }
    // "#" inside a data line belongs to the reading; spaces inside the reading stay.
    const MandarinPolyphoneCatalog marked("行\tㄏㄤˊ #x\n吧 ㄅㄚ ㄅㄚ\n");
    EXPECT_EQ(marked.labels(), (Labels{"ㄅㄚ ㄅㄚ", "ㄏㄤˊ #x"}));
}

TEST(MandarinPolyphoneCatalog, MalformedLines) {
    EXPECT_EQ(parseFailure("中\tㄓㄨㄥ\n行\n"),
              "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got '行'");
    EXPECT_EQ(parseFailure("行行\tㄏㄤˊ"), "POLYPHONIC_CHARS.txt parse error: expected single hanzi in column 1, got '行行'");
    EXPECT_EQ(parseFailure(" \tㄏㄤˊ"), "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got 'ㄏㄤˊ'");
    EXPECT_EQ(parseFailure("行\t\u3000\n"), "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got '行'");
    EXPECT_EQ(parseFailure("行\t \u3000x"), "(parsed)");
    EXPECT_EQ(parseFailure("行\u3000ㄏㄤˊ"),  // an ideographic space is no separator
              "POLYPHONIC_CHARS.txt parse error: expected '<hanzi><sep><bopomofo>', got '行\u3000ㄏㄤˊ'");
}

TEST(MandarinPolyphoneCatalog, ComparesCharactersAndReadingsCanonically) {
    const MandarinPolyphoneCatalog catalog("e\u0301\tㄝˊ\n\u00e9\tㄝˋ\n");
    EXPECT_EQ(catalog.chars().size(), 1u);
    ASSERT_NE(catalog.candidates("e\u0301"), nullptr);
    EXPECT_EQ(catalog.candidates("\u00e9")->size(), 2u);
}

TEST(MandarinPolyphoneCatalog, ToneDigitForm) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"ㄓㄨㄥˋ", "ㄓㄨㄥ4"}, {"ㄓㄨㄥ", "ㄓㄨㄥ1"}, {"ㄒㄧㄥˊ", "ㄒㄧㄥ2"}, {"ㄓㄤˇ", "ㄓㄤ3"},
        {"ㄉㄜ˙", "ㄉㄜ5"},     {"˙ㄉㄜ", "˙ㄉㄜ1"}, {"", ""},
    };
    for (const auto& [reading, expected] : cases) EXPECT_EQ(MandarinPolyphoneCatalog::toneDigitForm(reading), expected);
}

TEST(MandarinPolyphoneCatalog, LoadsAFile) {
    platform::TemporaryFolder folder;
    const auto path = folder.path() / "POLYPHONIC_CHARS.txt";
    std::ofstream(path, std::ios::binary) << catalogText;
    EXPECT_EQ(MandarinPolyphoneCatalog::load(path).labels().size(), 6u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "行\t\xff\n";
    EXPECT_THROW(MandarinPolyphoneCatalog::load(path), platform::FileError);
    EXPECT_THROW(MandarinPolyphoneCatalog::load(folder.path() / "missing.txt"), platform::FileError);
}

}  // namespace
}  // namespace kestrune::tts
