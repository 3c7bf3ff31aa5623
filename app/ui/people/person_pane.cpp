#include "app/ui/people/person_pane.hpp"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

#include <exception>
#include <map>

#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/destructive_confirmation.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/view_text.hpp"
#include "platform/base/text_compare.hpp"
#include "platform/unicode/whitespace.hpp"

namespace quorvane::ui {

namespace {

using Person = library::LibraryDatabase::Person;

std::optional<std::string> failureOf(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::exception& failure) {
        return std::string(failure.what());
    }
    return std::nullopt;
}

// An alert with a text field, as the rename and tags dialogs are.
QInputDialog* fieldDialog(QWidget* parent, const QString& title, const QString& message, const QString& prompt,
                          const QString& text, const QString& action) {
    auto* dialog = new QInputDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText(message);
    dialog->setTextValue(text);
    dialog->setOkButtonText(action);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* field = dialog->findChild<QLineEdit*>()) field->setPlaceholderText(prompt);
    // Its message on one line would make the dialog wider than a small screen.
    if (auto* label = dialog->findChild<QLabel*>()) label->setWordWrap(true);
    return dialog;
}

}  // namespace

PersonPane::PersonPane(library::Library& library, app::PeopleBrowser& browser, PersonDetail::Open open,
                       ChartCalendar calendar, QWidget* parent)
    : QWidget(parent), library_(library), browser_(browser), open_(std::move(open)), calendar_(std::move(calendar)) {
    placeholder_ = new ContentUnavailableView("person", QStringLiteral("Select a Person"), {}, this);
    stack_ = new QStackedLayout(this);
    stack_->addWidget(placeholder_);
    // Several values change in one reload: the page is built once after them.
    const auto queue = [this] {
        if (refreshQueued_) return;
        refreshQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            refreshQueued_ = false;
            refresh();
        });
    };
    for (auto signal : {&app::PeopleBrowser::selectionChanged, &app::PeopleBrowser::peopleChanged,
                        &app::PeopleBrowser::pendingChanged, &app::PeopleBrowser::appearancesChanged,
                        &app::PeopleBrowser::companionsChanged}) {
        connect(&browser_, signal, this, queue);
    }
    connect(&library_, &library::Library::entriesChanged, this, queue);
    refresh();
}

void PersonPane::refresh() {
    if (detail_) {
        stack_->removeWidget(detail_);
        detail_->deleteLater();
        detail_ = nullptr;
    }
    const auto person = browser_.selectedPerson();
    if (!person) {
        stack_->setCurrentWidget(placeholder_);
        return;
    }
    PersonDetail::Fields fields;
    fields.person = *person;
    fields.appearances = browser_.appearances();
    fields.companions = browser_.companions();
    for (const auto& suggestion : browser_.pending()) {
        if (platform::caseInsensitiveEquals(suggestion.name, person->name)) fields.pending.push_back(suggestion);
    }
    fields.open = open_;
    fields.select = [this](const platform::Uuid& id) { browser_.setSelection(id); };
    fields.suggestedTags = suggestedTags(*person);
    fields.rename = [this, person = *person] { openRename(person); };
    fields.editTags = [this, person = *person] { openTags(person); };
    fields.addTag = [this, person = *person](const std::string& tag) { addTag(person, tag); };
    fields.forget = [this, person = *person] { openForget(person); };
    detail_ = new PersonDetail(std::move(fields), calendar_, this);
    stack_->addWidget(detail_);
    stack_->setCurrentWidget(detail_);
}

std::vector<std::string> PersonPane::suggestedTags(const Person& person) const {
    std::map<platform::Uuid, std::optional<std::string>> groups;
    for (const auto& entry : library_.entries()) groups[entry.meta.id] = entry.meta.group;
    std::vector<std::optional<std::string>> ofCalls;
    for (const auto& call : browser_.appearances()) {
        const auto found = groups.find(call.recordingID);
        ofCalls.push_back(found == groups.end() ? std::nullopt : found->second);
    }
    return app::PeopleBrowser::suggestedTags(ofCalls, person.tags, 2);
}

void PersonPane::rename(const Person& person, const std::string& name) {
    const auto& database = library_.database();
    if (database) {
        finishChange(failureOf([&] { library_.renamePerson(person, name); }));
    }
    // After a merge the survivor carries the name: select it.
    for (const auto& each : browser_.people()) {
        if (platform::caseInsensitiveEquals(each.name, name)) {
            browser_.setSelection(each.id);
            browser_.reloadSelected(library_.database());
            break;
        }
    }
}

void PersonPane::saveTags(const Person& person, const std::string& draft) {
    if (!library_.database()) return;
    // Pieces as typed; the database trims and drops duplicates.
    std::vector<std::string> tags;
    std::string piece;
    for (const char each : draft + ",") {
        if (each != ',') {
            piece += each;
        } else if (!piece.empty()) {
            tags.push_back(std::move(piece));
            piece.clear();
        }
    }
    finishChange(failureOf([&] { library_.database()->setTags(tags, person.id); }));
}

void PersonPane::addTag(const Person& person, const std::string& tag) {
    if (!library_.database()) return;
    auto tags = person.tags;
    tags.push_back(tag);
    finishChange(failureOf([&] { library_.database()->setTags(tags, person.id); }));
}

void PersonPane::forget(const Person& person) {
    if (!library_.database()) return;
    finishChange(failureOf([&] { library_.forgetPerson(person); }));
}

void PersonPane::finishChange(const std::optional<std::string>& failure) {
    if (failure) error_ = failure;
    browser_.reload(library_.database());
    library_.increaseIndexVersion();
    if (failure) showError();
}

void PersonPane::openRename(const Person& person) {
    if (dialog_) dialog_->close();
    auto* dialog = fieldDialog(this, QStringLiteral("Rename"),
                               QStringLiteral("Their name changes in the transcripts too. Use another person's name to "
                                              "merge the two."),
                               QStringLiteral("Name"), qstr(person.name), QStringLiteral("Rename"));
    connect(dialog, &QInputDialog::textValueSelected, this, [this, person](const QString& text) {
        const std::string name(platform::unicode::trimmingWhiteSpace(text.toStdString()));
        if (!name.empty()) rename(person, name);
    });
    dialog_ = dialog;
    // Non-modal: the window stays usable while it asks.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void PersonPane::openTags(const Person& person) {
    if (dialog_) dialog_->close();
    QStringList tags;
    for (const auto& tag : person.tags) tags.append(qstr(tag));
    auto* dialog = fieldDialog(this, QStringLiteral("Tags"),
                               QStringLiteral("Separate tags with commas. They tell people with the same name apart: "
                                              "shown next to the name, and in exported transcripts."),
                               QStringLiteral("English classes, Work"), tags.join(QStringLiteral(", ")),
                               QStringLiteral("Save"));
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, person](const QString& text) { saveTags(person, text.toStdString()); });
    dialog_ = dialog;
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void PersonPane::openForget(const Person& person) {
    if (dialog_) dialog_->close();
    const QString title = QStringLiteral("Forget \u201C") + qstr(person.name) + QStringLiteral("\u201D?");
    dialog_ = showDestructiveConfirmation(
        this, title, QStringLiteral("Their voice won't be recognized anymore. Names already in transcripts don't change."),
        QStringLiteral("Forget"), [this, person] { forget(person); });
}

void PersonPane::showError() {
    if (!error_) return;
    if (alert_) alert_->close();
    alert_ = showFailureAlert(this, QString::fromLatin1(errorTitle), qstr(*error_));
    connect(alert_.data(), &QMessageBox::finished, this, [this] { error_.reset(); });
}

}  // namespace quorvane::ui
