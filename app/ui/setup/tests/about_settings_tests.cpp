#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "app/app/updater.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/setup/about_settings.hpp"
#include "app/ui/setup/inline_markdown.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/hub/hub_test_support.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using namespace test_support::widgets;

TEST(InlineMarkdown, InlineSpansBecomeMarkupAndEverythingElseStaysText) {
    const std::pair<const char*, const char*> cases[] = {
        {"*em* and **strong**", "<i>em</i> and <b>strong</b>"},
        {"_em_ and __strong__", "<i>em</i> and <b>strong</b>"},
        {"`a <b>` code", "<code>a &lt;b&gt;</code> code"},
        {"[Qt](https://www.qt.io/) site", "<a href=\"https://www.qt.io/\">Qt</a> site"},
        {"**[bold link](x)**", "<b><a href=\"x\">bold link</a></b>"},
        {"# Note\n- item", "# Note<br>- item"},
        {"a * b * c", "a * b * c"},
        {"unclosed **strong", "unclosed **strong"},
        {"<script>&", "&lt;script&gt;&amp;"},
        {"[x](\"onmouseover=1)", "<a href=\"&quot;onmouseover=1\">x</a>"},
        {"a\n\nb", "a<br><br>b"},
    };
    for (const auto& [markdown, html] : cases) EXPECT_EQ(inlineMarkdownToHtml(markdown), html) << markdown;
}

TEST(InlineMarkdown, TheAcknowledgementsDropTheirHeadingAndBulletLaterItems) {
    EXPECT_EQ(acknowledgementsHtml("# Acknowledgements\n\n- a\n- b"), QString::fromUtf8("- a<br>\u2022 b"));
    EXPECT_EQ(acknowledgementsHtml("Intro\n- a\n\n# Note"), QString::fromUtf8("Intro<br>\u2022 a<br><br># Note"));
    EXPECT_EQ(acknowledgementsHtml(std::nullopt), std::nullopt);
}

TEST(AboutSettings, ShowsTheVersionAndOpensTheLegalPagesFromAnywhereInTheirRows) {
    std::vector<QUrl> opened;
    AboutSettings page([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_NE(findLabel(page, QStringLiteral("Version ") + QString::fromStdString(app::Updater::currentVersion())), nullptr);
    EXPECT_EQ(page.width(), 480);
    auto* terms = findButton(page, "Terms of Use");
    ASSERT_NE(terms, nullptr);
    QTest::mouseClick(terms, Qt::LeftButton, Qt::NoModifier, QPoint(terms->width() / 2, terms->height() / 2));
    test_support::widgets::clickButton(page, "Privacy Policy");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], AboutSettings::site().resolved(QUrl("terms/")));
    EXPECT_TRUE(opened[0].toString().endsWith("/terms/")) << opened[0].toString().toStdString();
    EXPECT_TRUE(opened[1].toString().endsWith("/privacy/"));
    EXPECT_EQ(AboutSettings::page("terms/").toString(), AboutSettings::site().toString() + "terms/");
    test_support::widgets::saveGrab(page, "about");
}

// A page's address keeps every component of the site's, with or without its final "/".
TEST(AboutSettings, LegalPagesAppendTheirPathToTheWholeSiteAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://quorvane.app/", "https://quorvane.app/terms/"},
        {"https://quorvane.app", "https://quorvane.app/terms/"},
        {"https://example.org/quorvane", "https://example.org/quorvane/terms/"},
        {"https://example.org/apps/quorvane/", "https://example.org/apps/quorvane/terms/"},
    };
    for (const auto& [site, expected] : cases) {
        EXPECT_EQ(AboutSettings::page(QStringLiteral("terms/"), QUrl(QString::fromLatin1(site))).toString(),
                  QString::fromLatin1(expected))
            << site;
    }
}

// Without xdg-open on PATH nothing can open a legal page; an xdg-open that starts and then
// fails (no browser) has its exit read. Either way the page tells the user why.
TEST(AboutSettings, ALinkThatCannotBeOpenedIsReported) {
    const platform::TemporaryFolder empty, bin;
    platform::writeFileAtomically(bin.path() / "xdg-open",
                                  "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", 0700);
    const QString terms = AboutSettings::page(QStringLiteral("terms/")).toString(QUrl::FullyEncoded);
    const struct {
        const char* name;
        std::string path;
        QString told;
    } cases[] = {
        {"nothing to open it", empty.path().string(), qstr(diagnostics::noOpenerText)},
        {"an opener that fails after starting", bin.path().string() + ":/usr/bin:/bin",
         "xdg-open couldn't open " + terms + ": xdg-open: no method available for opening '" + terms + "'."},
    };
    for (const auto& c : cases) {
        const tarvenic::hub::testing_support::ScopedEnvironment path("PATH", c.path);
        AboutSettings page;  // the desktop's browser
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page)) << c.name;
        ASSERT_TRUE(test_support::widgets::clickButton(page, "Terms of Use")) << c.name;
        QWidget* alert = nullptr;
        ASSERT_TRUE(test_support::qt::processEventsUntil(
            [&] { return (alert = test_support::widgets::topLevel("Couldn't Open the Page")) != nullptr; }))
            << c.name;
        EXPECT_EQ(test_support::widgets::renderedInformativeText(*alert), c.told) << c.name;
        EXPECT_TRUE(test_support::widgets::clickButton(*alert, "OK")) << c.name;
    }
}

TEST(AboutSettings, TheAcknowledgementsSheetReadsTheFileAndReturnCloses) {
    AboutSettings page([](const QUrl&) { return true; });
    page.show();
    QString shown;
    DialogAnswerer answer([&](QWidget& dialog) {
        auto* text = dialog.findChild<QLabel*>("acknowledgementsText");
        shown = text != nullptr ? text->text() : QString();
        test_support::widgets::saveGrab(dialog, "acknowledgements");
        test_support::widgets::press(dialog, Qt::Key_Return);
        return true;
    });
    test_support::widgets::clickButton(page, "Acknowledgements");
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return answer.answered() == 1; }));
    EXPECT_TRUE(shown.contains("<b>SQLite</b>")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("# Acknowledgements"));
    // Each library is named once.
    QStringList seen;
    for (const QString& line : shown.split(QStringLiteral("<br>"), Qt::SkipEmptyParts)) {
        EXPECT_FALSE(seen.contains(line)) << line.toStdString();
        seen << line;
    }
    EXPECT_TRUE(shown.contains("<b>JSON for Modern C++</b>")) << shown.toStdString();
    EXPECT_TRUE(test_support::qt::processEventsUntil([&] { return page.findChild<QDialog*>() == nullptr; }));

    // A build without the file.
    AcknowledgementsView missing(":/about/none.md");
    missing.show();
    EXPECT_NE(findLabel(missing, AcknowledgementsView::unavailableText), nullptr);
}

}  // namespace
}  // namespace quorvane::ui
