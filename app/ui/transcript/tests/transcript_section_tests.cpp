#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "app/library_model/library.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_queue.hpp"
#include "app/ui/transcript/transcript_body.hpp"
#include "app/ui/transcript/transcript_choice.hpp"
#include "app/ui/transcript/transcript_content.hpp"
#include "app/ui/transcript/transcript_section.hpp"
#include "app/ui/common/view_text.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/ui/transcript/tests/menu_input.hpp"
#include "test_support/paths/small_tmpfs.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using storage::Transcript;
using transcription::EngineKind;
using transcription::TranscriptionQueue;
using namespace test_support::widgets;

RecordingMeta::TranscriptRef reference(std::string engine, std::optional<std::string> locale = std::nullopt) {
    RecordingMeta::TranscriptRef ref;
    ref.id = platform::Uuid::random();
    ref.engine = std::move(engine);
    ref.createdAt = platform::Date(std::chrono::seconds(1772532000));  // 2026-03-03 10:00 UTC
    ref.status = RecordingMeta::TranscriptRef::Status::done;
    ref.locale = std::move(locale);
    return ref;
}

QToolButton* toolButton(const QWidget& root, const QString& text) {
    return qobject_cast<QToolButton*>(findButton(root, text));
}

QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    return nullptr;
}

// A finished recording with both tracks, a library over a real database, a
// transcription queue whose jobs wait until cancelled, and private preferences.
class TranscriptSectionTest : public testing::Test {
protected:
    TranscriptSectionTest() {
        fs::create_directories(entry.folder);
        for (const char* track : {"mic.m4a", "system.m4a"}) std::ofstream(entry.folder / track) << "audio";
        entry.meta.id = platform::Uuid::random();
        entry.meta.title = "Call 10:30 / Team";
        entry.meta.status = RecordingMeta::Status::done;
        entry.meta.durationSec = 60;
        library = std::make_unique<library::Library>(
            storage::RecordingStore(temporary.path() / "Recordings"), preferences,
            library::LibraryDatabase::open(temporary.path() / "Library.sqlite"), false);
        TranscriptionQueue::Services services;
        services.isModelDownloaded = [this] { return whisperDownloaded; };
        services.whisperLanguage = [] { return std::optional<std::string>("en"); };
        services.makeEngine = [](const TranscriptionQueue::Job&) { return std::unique_ptr<transcription::TranscriptionEngine>(); };
        services.loadAudio = [](const fs::path&, std::stop_token stop) -> std::vector<float> {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait(lock, stop, [] { return false; });
            throw transcription::CancellationError();
        };
        queue = std::make_unique<TranscriptionQueue>(services);
    }

    // A transcript document of this recording and its reference.
    RecordingMeta::TranscriptRef addTranscript(std::string engine, std::optional<std::string> locale = std::nullopt) {
        RecordingMeta::TranscriptRef ref = reference(std::move(engine), std::move(locale));
        Transcript transcript;
        transcript.id = ref.id;
        transcript.engine = ref.engine;
        Transcript::Segment segment;
        segment.speaker = Transcript::Speaker::me();
        segment.start = 1;
        segment.end = 3;
        segment.text = "Hello team";
        transcript.segments = {segment};
        transcript.write(entry.folder);
        if (!entry.meta.transcripts) entry.meta.transcripts.emplace();
        entry.meta.transcripts->push_back(ref);
        return ref;
    }

    std::unique_ptr<TranscriptSection> makeSection() {
        TranscriptSection::Services services{*library, *queue, [this] { return whisperDownloaded; }, preferences,
                                             [this] { ++settingsOpened; }, picker};
        auto section = std::make_unique<TranscriptSection>(services, entry, nullptr);
        section->resize(700, 500);
        section->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(section.get()));
        return section;
    }

    platform::TemporaryFolder temporary;
    storage::RecordingStore::Entry entry{temporary.path() / "Recordings" / "call", {}};
    std::shared_ptr<platform::Preferences> preferences =
        std::make_shared<platform::Preferences>(temporary.path() / "preferences.json");
    bool whisperDownloaded = false;
    int settingsOpened = 0;
    SaveFilePicker picker;
    std::unique_ptr<library::Library> library;
    std::unique_ptr<TranscriptionQueue> queue;
};

TEST_F(TranscriptSectionTest, TranscribingQueuesAJobWhoseRowCancelsIt) {
    auto section = makeSection();
    EXPECT_NE(findLabel(*section, "Not transcribed yet."), nullptr);
    QAbstractButton* transcribe = findButton(*section, "Transcribe with PocketSphinx");
    ASSERT_NE(transcribe, nullptr) << "Whisper is preferred, but its model is missing";
    EXPECT_EQ(transcribe->toolTip(),
              "Until the Whisper model is downloaded in Settings, recordings are transcribed with PocketSphinx.");

    click(*transcribe);
    ASSERT_EQ(queue->jobs().size(), 1u);
    EXPECT_EQ(queue->jobs().front().engine, EngineKind::apple);
    QApplication::processEvents();
    EXPECT_EQ(findLabel(*section, "Not transcribed yet."), nullptr) << "the job row takes its place";
    EXPECT_FALSE(findButton(*section, "Transcribe with PocketSphinx")->isEnabled()) << "already queued";

    ASSERT_TRUE(clickButton(*section, "Cancel"));
    // The running job leaves the list when its thread has stopped.
    EXPECT_TRUE(test_support::qt::processEventsUntil([&] { return queue->jobs().empty(); }));
    QApplication::processEvents();
    EXPECT_EQ(findButton(*section, "Cancel"), nullptr);
    EXPECT_NE(findLabel(*section, "Not transcribed yet."), nullptr);
}

TEST_F(TranscriptSectionTest, TheLanguageDecidesWhatCanTranscribe) {
    whisperDownloaded = true;
    preferences->set(transcription::WhisperLanguage::languageKey, "auto");
    preferences->set(transcription::WhisperLanguage::enabledKey, "en,de");
    auto section = makeSection();
    QAbstractButton* transcribe = findButton(*section, "Transcribe with Whisper");
    ASSERT_NE(transcribe, nullptr);
    EXPECT_TRUE(transcribe->isEnabled());
    EXPECT_EQ(transcribe->toolTip(), "The engine is chosen in Settings.");
    QToolButton* language = toolButton(*section, "Auto-detect");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->toolTip(),
              "Language of the call. Auto-detect suits calls that mix languages, but can mistake the language.");
    emit queue->jobsChanged();  // a job's progress, say
    QApplication::processEvents();
    EXPECT_EQ(toolButton(*section, "Auto-detect"), language) << "the header stays, and an open menu with it";

    // The user picks German from the menu; the system engine then cannot run.
    item(*language->menu(), "German")->trigger();
    EXPECT_EQ(preferences->string(transcription::WhisperLanguage::languageKey), "de");
    preferences->set(transcription::defaultEngineKey, "apple");
    QApplication::processEvents();
    EXPECT_NE(findLabel(*section, "PocketSphinx transcribes English only."), nullptr);
    EXPECT_FALSE(findButton(*section, "Transcribe with PocketSphinx")->isEnabled());
    ASSERT_TRUE(clickButton(*section, "Switch to Whisper in Settings"));
    EXPECT_EQ(settingsOpened, 1);

    preferences->set(transcription::WhisperLanguage::enabledKey, "de");
    QApplication::processEvents();
    language = toolButton(*section, "German");
    ASSERT_NE(language, nullptr) << "auto with one language shows that language";
    EXPECT_EQ(language->toolTip(), "Language of the call. Add more languages in Settings.");
    EXPECT_EQ(item(*language->menu(), "Auto-detect"), nullptr);
}

TEST_F(TranscriptSectionTest, RunsAreTitledAndTheNewestIsShownUnlessChosen) {
    const auto older = addTranscript("osmilune:large-v3-v20240930_turbo_632MB", "pt_BR");
    const auto newer = addTranscript("X");
    EXPECT_TRUE(TranscriptChoice::runTitle(older).starts_with("Whisper · Portuguese · "));
    EXPECT_TRUE(TranscriptChoice::runTitle(newer).starts_with("X · "));

    auto section = makeSection();
    auto* picker = section->findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->itemText(0), qstr(TranscriptChoice::runTitle(newer))) << "newest first";
    EXPECT_EQ(section->body()->content()->transcript().id, newer.id);

    press(*picker, Qt::Key_Down);  // the user chooses the older run
    QApplication::processEvents();
    EXPECT_EQ(section->body()->content()->transcript().id, older.id);
    section->findChild<QComboBox*>()->setFocus();
    press(*section->findChild<QComboBox*>(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(section->body()->content()->transcript().id, newer.id);

    section->setFocusRequest(app::TranscriptFocus::make(entry.meta.id, older.id, 1.0));
    EXPECT_EQ(section->body()->content()->transcript().id, older.id) << "a focus shows its transcript";

    addTranscript("apple-speechtranscriber", "en-US");
    section->setEntry(entry);
    EXPECT_EQ(section->body()->content()->transcript().id, entry.meta.transcripts->back().id)
        << "a run that finishes replaces the chosen one";
}

TEST_F(TranscriptSectionTest, ExportWritesThePickedFileOnlyAfterThePickerClosed) {
    const auto ref = addTranscript("apple-speechtranscriber");
    std::vector<std::string> asked;
    std::optional<fs::path> answer = temporary.path() / "out.md";
    picker = [&](const std::string& filter, const std::string& suffix, const std::string& name) {
        asked.push_back(filter + "|" + suffix + "|" + name);
        return answer;
    };
    auto section = makeSection();
    QToolButton* exportButton = toolButton(*section, "Export");
    ASSERT_NE(exportButton, nullptr);
    EXPECT_EQ(exportButton->toolTip(), "Save the transcript as a file or copy it");
    QStringList titles;
    for (const QAction* action : exportButton->menu()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Markdown…", "Plain Text…", "Subtitles (SRT)…", "", "Copy as Text"}));

    // The user opens the menu and picks "Markdown…"; the picker answers with a place.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        testing_support::choose(*menu, "Markdown…");
    });
    click(*exportButton);
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Markdown (*.md)|md|Call 10-30 - Team.md");
    EXPECT_NE(platform::readFile(temporary.path() / "out.md").find("Hello team"), std::string::npos);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(temporary.path() / "out.md").permissions()), 0666 & ~mask)
        << "an export is an ordinary file to share, not private data";

    answer.reset();  // cancelled
    fs::remove(entry.folder / Transcript::fileName(ref.id));
    item(*exportButton->menu(), "Plain Text…")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(section->exportError(), std::nullopt) << "a cancelled picker reads nothing";

    answer = temporary.path() / "gone.txt";
    item(*exportButton->menu(), "Plain Text…")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(temporary.path() / "gone.txt"));
    ASSERT_TRUE(section->exportError().has_value());
    QWidget* alert = topLevel("Couldn't Export the Transcript");
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(clickButton(*alert, "OK"));
    EXPECT_EQ(section->exportError(), std::nullopt);

    QApplication::clipboard()->setText("kept");
    item(*exportButton->menu(), "Copy as Text")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(section->exportError().has_value());
    item(*exportButton->menu(), "Copy as Text")->trigger();
    EXPECT_TRUE(section->exportError().has_value()) << "a later failure replaces the alert and keeps its text";
    QApplication::processEvents();
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == "Couldn't Export the Transcript") ++shown;
    EXPECT_EQ(shown, 1);
}

// An engine that hears one phrase on each track.
class OnePhraseEngine : public transcription::TranscriptionEngine {
public:
    std::string id() const override { return "apple-speechtranscriber"; }
    std::vector<transcription::RawSegment> transcribe(const std::vector<float>&, const std::function<void(double)>&,
                                                      std::stop_token) override {
        transcription::RawSegment segment;
        segment.start = 0;
        segment.end = 1;
        segment.text = "hello";
        return {segment};
    }
};

// A run on a full disk, or on one with room for the transcript alone: meta.json can't take its
// reference, so the section tells what became of the run where "Not transcribed yet." stood.
TEST_F(TranscriptSectionTest, ARunThatMetaJsonCannotTakeIsToldWhereItWasAskedFor) {
    const struct {
        const char* name;
        bool transcribes;  // else the audio can't be read
        const char* told;
    } cases[] = {
        {"failed", false, " couldn't transcribe this recording: Can't convert "},
        {"transcribed", true, "The transcript was made, but meta.json couldn't be written, so it is shown after the next start: couldn't write "},
    };
    for (const auto& c : cases) {
        test_support::SmallTmpfs disk(512 * 1024, entry.folder);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        entry.meta.write(entry.folder);
        for (const char* track : {"mic.m4a", "system.m4a"}) std::ofstream(entry.folder / track) << "audio";
        // One page of the disk, given back once the rest is full: a transcript fits, its reference not.
        platform::writeFileAtomically(entry.folder / "spare", std::string(4096, 'x'));
        {
            std::ofstream filler(entry.folder / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        }
        if (c.transcribes) fs::remove(entry.folder / "spare");
        TranscriptionQueue::Services services;
        services.isModelDownloaded = [] { return false; };
        services.whisperLanguage = [] { return std::optional<std::string>("en"); };
        services.makeEngine = [](const TranscriptionQueue::Job&) -> std::unique_ptr<transcription::TranscriptionEngine> {
            return std::make_unique<OnePhraseEngine>();
        };
        services.loadAudio = [&c](const fs::path& file, std::stop_token) -> std::vector<float> {
            if (!c.transcribes) throw std::runtime_error("Can't convert " + file.filename().string() + " to 16 kHz.");
            return std::vector<float>(16000, 0.0f);
        };
        queue = std::make_unique<TranscriptionQueue>(services);
        auto section = makeSection();
        ASSERT_NE(findLabel(*section, "Not transcribed yet."), nullptr) << c.name;
        queue->enqueue(entry, EngineKind::apple);
        ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return queue->jobs().empty() && !queue->isWorking(); }))
            << c.name;

        EXPECT_EQ(findLabel(*section, "Not transcribed yet."), nullptr) << c.name;
        QString told;
        for (const QLabel* label : section->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(c.told)) told = label->text();
        EXPECT_TRUE(told.endsWith("meta.json: No space left on device")) << c.name << ": " << told.toStdString();
        if (!c.transcribes) {
            EXPECT_TRUE(told.contains(" to 16 kHz. Its meta.json couldn't be written either: couldn't write "))
                << told.toStdString();
        }
        section.reset();
        queue.reset();
    }
}

// Titles as long as a user may type or paste: saved under the suggested name as the picker
// offers it, with no alert.
TEST_F(TranscriptSectionTest, ALongTitleIsSavedUnderTheSuggestedName) {
    addTranscript("apple-speechtranscriber");
    std::string kanji;
    for (int i = 0; i < 90; ++i) kanji += "\u4F1A";
    for (const std::string& title : {std::string(248, 'a'), std::string(400, 'b'), kanji}) {
        entry.meta.title = title;
        std::optional<fs::path> saved;
        picker = [&](const std::string&, const std::string&, const std::string& name) {
            saved = temporary.path() / name;
            return saved;
        };
        auto section = makeSection();
        item(*toolButton(*section, "Export")->menu(), "Markdown…")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(saved.has_value()) << title.size();
        EXPECT_EQ(section->exportError(), std::nullopt) << title.size() << " bytes: " << section->exportError().value_or("");
        std::error_code missing;
        EXPECT_TRUE(fs::exists(*saved, missing)) << title.size() << ": " << missing.message();
        if (QWidget* alert = topLevel("Couldn't Export the Transcript")) clickButton(*alert, "OK");
    }
}

}  // namespace
}  // namespace quorvane::ui
