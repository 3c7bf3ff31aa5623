#include <gtest/gtest.h>

#include <cmath>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "app/storage/tests/transcript_fixtures.hpp"
#include "app/transcript_export/transcript_export.hpp"
#include "app/transcription/engine_kind.hpp"

namespace quorvane::storage {
namespace {

using namespace std::chrono;
using namespace testing_fixtures;
using Format = TranscriptExport::Format;

const TranscriptExport::Presentation usEnglishUtc{.locale = "en_US", .timeZone = platform::TimeZone::utc()};
// ICU's long date with a short time; a narrow no-break space stands before "AM".
const std::string startedText = "March 3, 2026 at 7:05\u202FAM";

TranscriptExport::Header header(std::optional<double> durationSec = 3725.4) {
    return {.title = "Weekly sync",
            .startedAt = platform::Date{sys_days{2026y / 3 / 3} + 7h + 5min + 9s},
            .durationSec = durationSec,
            .engine = std::string(transcription::whisperEngineID)};
}

Transcript call() {
    return transcriptOf({phrase(p(2), 3725.4, 3727, "  First line\nsecond line  "),
                         phrase(me(), 5, 4.5, "Sure."),
                         phrase(p(1), 59.9996, 61, "Thanks for watching!", Transcript::DropReason::stock),
                         phrase(p(1), 0.0005, 2, "Hi"),
                         phrase(p(2), 70, 71, "Bye")},
                        People{person(1, 3, "Ann"), person(2, 4, std::nullopt, "Guest")});
}

const TranscriptExport::Tags tags{{1, {}}, {2, {"sales", "north"}}};

TEST(TranscriptExport, RendersMarkdown) {
    EXPECT_EQ(TranscriptExport::render(call(), header(), Format::markdown, tags, usEnglishUtc),
              "# Weekly sync\n\n" + startedText + " \u00B7 1:02:05 \u00B7 Whisper\n\n"
              "Participants:\n"
              "- Guest? \u2014 sales, north\n"
              "- Me\n"
              "- Ann\n\n"
              "**[1:02:05] Guest?:** First line second line\n\n"
              "**[0:05] Me:** Sure.\n\n"
              "**[0:00] Ann:** Hi\n\n"
              "**[1:10] Guest?:** Bye\n");
}

TEST(TranscriptExport, RendersPlainText) {
    EXPECT_EQ(TranscriptExport::render(call(), header(), Format::text, tags, usEnglishUtc),
              "Weekly sync\n" + startedText + " \u00B7 1:02:05 \u00B7 Whisper\n"
              "Participants:\n"
              "- Guest? \u2014 sales, north\n"
              "- Me\n"
              "- Ann\n"
              "\n"
              "[1:02:05] Guest?: First line second line\n"
              "[0:05] Me: Sure.\n"
              "[0:00] Ann: Hi\n"
              "[1:10] Guest?: Bye\n");
}

TEST(TranscriptExport, RendersSubtitlesWithoutHeader) {
    // The user's phrase ends before it starts: its cue ends at its start.
    EXPECT_EQ(TranscriptExport::render(call(), header(), Format::srt, tags, usEnglishUtc),
              "1\n01:02:05,400 --> 01:02:07,000\nGuest?: First line second line\n"
              "\n"
              "2\n00:00:05,000 --> 00:00:05,000\nMe: Sure.\n"
              "\n"
              "3\n00:00:00,001 --> 00:00:02,000\nAnn: Hi\n"
              "\n"
              "4\n00:01:10,000 --> 00:01:11,000\nGuest?: Bye\n");
}

TEST(TranscriptExport, WithoutVisiblePhrasesKeepsOnlyTheHeader) {
    Transcript transcript = transcriptOf({phrase(me(), 0, 1, "x", Transcript::DropReason::echo)});
    const auto untimed = header(std::nullopt);
    EXPECT_EQ(TranscriptExport::render(transcript, untimed, Format::markdown, {}, usEnglishUtc),
              "# Weekly sync\n\n" + startedText + " \u00B7 Whisper\n\nParticipants:\n");
    EXPECT_EQ(TranscriptExport::render(transcript, untimed, Format::text, {}, usEnglishUtc),
              "Weekly sync\n" + startedText + " \u00B7 Whisper\nParticipants:\n");
    EXPECT_EQ(TranscriptExport::render(transcript, untimed, Format::srt, {}, usEnglishUtc), "");
}

TEST(TranscriptExport, DetailsNameTheEngineAndFollowTheLocale) {
    const Transcript transcript = transcriptOf({});
    auto details = [&](const std::string& engine, const TranscriptExport::Presentation& presentation) {
        auto h = header(59.6);
        h.engine = engine;
        const std::string text = TranscriptExport::render(transcript, h, Format::text, {}, presentation);
        const auto start = text.find('\n') + 1;
        return text.substr(start, text.find('\n', start) - start);
    };
    EXPECT_EQ(details(std::string(transcription::appleEngineID), usEnglishUtc), startedText + " \u00B7 1:00 \u00B7 PocketSphinx");
    EXPECT_EQ(details("custom:engine", usEnglishUtc), startedText + " \u00B7 1:00 \u00B7 custom:engine");
    const TranscriptExport::Presentation german{.locale = "de_DE", .timeZone = *platform::TimeZone::named("Europe/Berlin")};
    EXPECT_EQ(details("x", german), "3. M\u00E4rz 2026 um 08:05 \u00B7 1:00 \u00B7 x");
}

TEST(TranscriptExport, TagsOnlyFollowParticipants) {
    const Transcript transcript =
        transcriptOf({phrase(me(), 0, 1), phrase(others(), 1, 2), phrase(p(1), 2, 3), phrase(p(3), 3, 4)},
                     People{person(1, 1, "Ann"), person(3, 1, "Bob")});
    const TranscriptExport::Tags everyone{{0, {"x"}}, {1, {}}, {3, {"ops"}}};
    const std::string text = TranscriptExport::render(transcript, header(), Format::text, everyone, usEnglishUtc);
    EXPECT_NE(text.find("Participants:\n- Me\n- Others\n- Ann\n- Bob \u2014 ops\n\n"), std::string::npos) << text;
}

// A title, a name and a phrase as the user wrote them, and as the Markdown
// export writes them: inside a line, and where they begin a list item.
struct MarkupCase {
    const char* name;
    const char* written;
    const char* inLine;
    const char* atLineStart;  // null: as inside a line
};

const MarkupCase markupCases[] = {
    {"HTML", "<b>bold</b><img src=x>", "\\<b>bold\\</b>\\<img src=x>", nullptr},
    {"emphasis, code, strike-through", "**Q3** _plan_ `code` ~~old~~",
     "\\*\\*Q3\\*\\* \\_plan\\_ \\`code\\` \\~\\~old\\~\\~", nullptr},
    {"a link and an image", "[site](http://x.test) ![i](y.png)", "\\[site\\](http://x.test) !\\[i\\](y.png)", nullptr},
    {"a heading", "# Notes #", "\\# Notes \\#", nullptr},
    {"entities", "Tom & Jerry &amp; &#169; &#xA9; &copy", "Tom & Jerry \\&amp; \\&\\#169; \\&\\#xA9; &copy", nullptr},
    {"backslashes", "C:\\temp\\*", "C:\\\\temp\\\\\\*", nullptr},
    {"a list marker", "- Ann", "- Ann", "\\- Ann"},
    {"a numbered item", "1. Bob", "1. Bob", "1\\. Bob"},
    {"a bracketed number", "2) Dan", "2) Dan", "2\\) Dan"},
    {"a quote", "> Carol", "> Carol", "\\> Carol"},
    {"a rule", "---", "---", "\\---"},
    {"a line break", "Q&A\nnotes", "Q&A notes", nullptr},
    {"plain words", "Weekly sync 10:30, 5 + 3 = 8!", "Weekly sync 10:30, 5 + 3 = 8!", nullptr},
};

// Qt's text documents lay their text out in fonts, which need a GUI application.
void ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane_storage_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // for the rest of the process
}

TEST(TranscriptExport, MarkdownShowsTitlesNamesAndPhrasesAsWritten) {
    ensureGuiApplication();
    for (const auto& testCase : markupCases) {
        SCOPED_TRACE(testCase.name);
        auto h = header();
        h.title = testCase.written;
        const Transcript transcript = transcriptOf({phrase(p(1), 0, 1, testCase.written)}, People{person(1, 1, testCase.written)});
        const std::string inLine = testCase.inLine;
        const std::string atLineStart = testCase.atLineStart ? testCase.atLineStart : testCase.inLine;
        const std::string details = startedText + " \u00B7 1:02:05 \u00B7 Whisper";
        const std::string markdown = TranscriptExport::render(transcript, h, Format::markdown, {}, usEnglishUtc);
        EXPECT_EQ(markdown, "# " + inLine + "\n\n" + details + "\n\nParticipants:\n- " + atLineStart + "\n\n**[0:00] " +
                                inLine + ":** " + inLine + "\n");

        // A Markdown reader (Qt's, GitHub's dialect) shows the words and makes nothing of them.
        QTextDocument document;
        document.setMarkdown(QString::fromStdString(markdown), QTextDocument::MarkdownDialectGitHub);
        const std::string shown = TranscriptExport::clean(testCase.written);
        EXPECT_EQ(document.toPlainText().toStdString(),
                  shown + "\n" + details + "\nParticipants:\n" + shown + "\n[0:00] " + shown + ": " + shown);
        EXPECT_EQ(document.firstBlock().blockFormat().headingLevel(), 1);
    }
}

// A date that begins with a number ("3. März") does not make the details line a list.
TEST(TranscriptExport, MarkdownDetailsStayAParagraph) {
    ensureGuiApplication();
    auto h = header(59.6);
    h.engine = "<i>x</i>";
    const TranscriptExport::Presentation german{.locale = "de_DE", .timeZone = *platform::TimeZone::named("Europe/Berlin")};
    const std::string markdown = TranscriptExport::render(transcriptOf({}), h, Format::markdown, {}, german);
    EXPECT_NE(markdown.find("\n\n3\\. M\u00E4rz 2026 um 08:05 \u00B7 1:00 \u00B7 \\<i>x\\</i>\n\n"), std::string::npos) << markdown;
    QTextDocument document;
    document.setMarkdown(QString::fromStdString(markdown), QTextDocument::MarkdownDialectGitHub);
    EXPECT_EQ(document.firstBlock().next().text().toStdString(), "3. M\u00E4rz 2026 um 08:05 \u00B7 1:00 \u00B7 <i>x</i>");
    EXPECT_EQ(document.firstBlock().next().textList(), nullptr);
}

struct FileNameCase {
    const char* title;
    Format format;
    const char* name;
};

class ExportFileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(ExportFileName, IsTheTitleMadeSafe) {
    EXPECT_EQ(TranscriptExport::fileName(GetParam().title, GetParam().format), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportFileName,
    testing::Values(FileNameCase{"Weekly sync 10:30 / review", Format::markdown, "Weekly sync 10-30 - review.md"},
                    FileNameCase{"   ", Format::text, "Transcript.txt"},
                    FileNameCase{"   ", Format::srt, "Transcript.srt"},
                    FileNameCase{"", Format::markdown, "Transcript.md"},
                    FileNameCase{"\t Plan\u00A0\u3000", Format::text, "Plan.txt"},
                    FileNameCase{" / ", Format::text, "-.txt"},
                    FileNameCase{"../x", Format::srt, "..-x.srt"},
                    FileNameCase{"Caf\u00E9 call", Format::srt, "Caf\u00E9 call.srt"}));

// A folder takes names of at most 255 bytes; the suggested name of a longer title is cut
// between two user-perceived characters, its extension kept.
TEST(TranscriptExport, ALongTitleIsCutToAFileNameAFolderTakes) {
    const auto times = [](std::string_view piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += piece;
        return text;
    };
    struct Case {
        std::string title;
        Format format;
        std::string name;
    };
    const Case cases[] = {
        {std::string(252, 'a'), Format::markdown, std::string(252, 'a') + ".md"},
        {std::string(253, 'a'), Format::markdown, std::string(252, 'a') + ".md"},
        {std::string(300, 'a'), Format::text, std::string(251, 'a') + ".txt"},
        {times("会", 100), Format::text, times("会", 83) + ".txt"},
        {times("é", 100), Format::srt, times("é", 83) + ".srt"},
        {times("👨‍👩‍👧", 20), Format::markdown,
         times("👨‍👩‍👧", 14) + ".md"},
        {std::string(251, 'a') + " " + std::string(50, 'b'), Format::markdown, std::string(251, 'a') + ".md"},
        {std::string(120, 'a') + "/:" + std::string(200, 'b'), Format::markdown,
         std::string(120, 'a') + "--" + std::string(130, 'b') + ".md"},
        {"e" + times("́", 300), Format::markdown, "Transcript.md"},
    };
    for (const auto& c : cases) {
        const std::string name = TranscriptExport::fileName(c.title, c.format);
        EXPECT_EQ(name, c.name) << c.title.size() << " bytes: " << c.title.substr(0, 12);
        EXPECT_LE(name.size(), 255u);
    }
}

struct TimeCase {
    double seconds;
    const char* text;
};

class SrtTime : public testing::TestWithParam<TimeCase> {};

TEST_P(SrtTime, FormatsLikeSubtitlePlayersExpect) {
    EXPECT_EQ(TranscriptExport::srtTime(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Table, SrtTime,
                         testing::Values(TimeCase{3725.4, "01:02:05,400"}, TimeCase{59.9996, "00:01:00,000"},
                                         TimeCase{360000, "100:00:00,000"}, TimeCase{0.0005, "00:00:00,001"},
                                         TimeCase{0.0004, "00:00:00,000"}, TimeCase{-3, "00:00:00,000"},
                                         TimeCase{86399.9994, "23:59:59,999"}, TimeCase{std::nan(""), "00:00:00,000"}));

class ClockTime : public testing::TestWithParam<TimeCase> {};

TEST_P(ClockTime, UsesMinutesBelowAnHourAndHoursFromThen) {
    EXPECT_EQ(TranscriptExport::clockTime(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Table, ClockTime,
                         testing::Values(TimeCase{0, "0:00"}, TimeCase{5, "0:05"}, TimeCase{727, "12:07"},
                                         TimeCase{59.6, "1:00"}, TimeCase{3599.4, "59:59"},
                                         TimeCase{3600, "1:00:00"}, TimeCase{3723, "1:02:03"},
                                         TimeCase{3725.4, "1:02:05"}, TimeCase{360000, "100:00:00"}));

struct CleanCase {
    const char* text;
    const char* cleaned;
};

class CleanText : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanText, PutsAPhraseOnOneLine) {
    EXPECT_EQ(TranscriptExport::clean(GetParam().text), GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanText,
    testing::Values(CleanCase{"  First line\nsecond line  ", "First line second line"},
                    CleanCase{"a\r\nb", "a b"}, CleanCase{"a\n\n\nb", "a b"},
                    CleanCase{"a\vb\fc\rd\u0085e\u2028f\u2029g", "a b c d e f g"},
                    CleanCase{"\n\t x \n", "x"}, CleanCase{"a \n b", "a   b"},
                    CleanCase{"tab\tinside", "tab\tinside"}, CleanCase{"", ""}));

}  // namespace
}  // namespace quorvane::storage
