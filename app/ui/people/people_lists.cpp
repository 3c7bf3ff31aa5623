#include "app/ui/people/people_lists.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/ui/common/content_unavailable_view.hpp"
#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/people/people_text.hpp"

namespace quorvane::ui {

namespace {

constexpr int idRole = Qt::UserRole;

QLabel* label(const QString& text, QWidget* parent, std::optional<TextStyle> style = {},
              std::optional<SystemColour> colour = {}) {
    auto* made = plainLabel(text, parent);
    if (style) made->setFont(textFont(*style));
    if (colour) setTextColour(*made, *colour);
    return made;
}

QWidget* personRow(const library::LibraryDatabase::Person& person) {
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(6, 2, 6, 2);
    lines->setSpacing(2);
    lines->addWidget(label(qstr(person.name), row));
    if (!person.tags.empty()) lines->addWidget(label(tagsText(person.tags), row, {}, SystemColour::secondary));
    auto* facts = new QHBoxLayout;
    facts->setSpacing(6);
    facts->addWidget(label(callsText(person.calls), row, TextStyle::caption, SystemColour::secondary));
    if (person.talkSec > 0) {
        facts->addWidget(label(QStringLiteral("\u00B7"), row, TextStyle::caption, SystemColour::secondary));
        auto* talk = label(durationText(person.talkSec), row, TextStyle::caption, SystemColour::secondary);
        talk->setFont(monospacedDigits(talk->font()));
        facts->addWidget(talk);
    }
    facts->addStretch(1);
    if (person.lastCall) {
        facts->addWidget(label(dateText(*person.lastCall, "MMMd"), row, TextStyle::caption, SystemColour::secondary));
    }
    lines->addLayout(facts);
    return row;
}

QWidget* pendingRow(const library::LibraryDatabase::PendingSuggestion& suggestion) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 2, 6, 2);
    line->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = label(qstr(suggestion.name) + QStringLiteral("?"), row);
    QFont italic = name->font();
    italic.setItalic(true);
    name->setFont(italic);
    texts->addWidget(name);
    texts->addWidget(label(qstr(suggestion.title), row));
    texts->addWidget(label(dateText(suggestion.startedAt, "yMMMdjm"), row, TextStyle::caption, SystemColour::secondary));
    line->addLayout(texts);
    line->addStretch(1);
    line->addWidget(label(likenessText(suggestion.similarity), row, TextStyle::caption, SystemColour::secondary));
    return row;
}

void addRow(QListWidget& list, QWidget* row, const QString& id) {
    auto* item = new QListWidgetItem(&list);
    item->setData(idRole, id);
    item->setSizeHint(row->sizeHint());
    list.setItemWidget(item, row);
}

}  // namespace

PeopleList::PeopleList(library::Library& library, app::PeopleBrowser& browser, QWidget* parent)
    : QWidget(parent), library_(library), browser_(browser) {
    setMinimumWidth(220);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    placeholder_ = new ContentUnavailableView(
        "person.2", QStringLiteral("No People Yet"),
        QStringLiteral("Name a speaker in a transcript, and they show up here with their calls."), this);
    stack_ = new QStackedLayout;
    stack_->addWidget(list_);
    stack_->addWidget(placeholder_);
    auto* footer = label(QString::fromUtf8(footerText), this, TextStyle::caption, SystemColour::secondary);
    footer->setWordWrap(true);
    footer->setContentsMargins(10, 10, 10, 10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(stack_, 1);
    column->addWidget(footer);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        const auto selected = list_->selectedItems();
        browser_.setSelection(selected.isEmpty()
                                  ? std::nullopt
                                  : platform::Uuid::parse(selected.front()->data(idRole).toString().toStdString()));
    });
    connect(&browser_, &app::PeopleBrowser::peopleChanged, this, [this] { rebuild(); });
    connect(&browser_, &app::PeopleBrowser::selectionChanged, this, [this] {
        showSelection();
        browser_.reloadSelected(library_.database());
    });
    rebuild();
}

ContentUnavailableView* PeopleList::placeholder() const {
    return stack_->currentWidget() == placeholder_ ? placeholder_ : nullptr;
}

void PeopleList::rebuild() {
    syncing_ = true;
    list_->clear();
    for (const auto& person : browser_.people()) addRow(*list_, personRow(person), qstr(person.id.toString()));
    syncing_ = false;
    stack_->setCurrentWidget(browser_.people().empty() ? static_cast<QWidget*>(placeholder_) : list_);
    showSelection();
}

void PeopleList::showSelection() {
    syncing_ = true;
    list_->clearSelection();
    for (int row = 0; row < list_->count(); ++row) {
        auto* item = list_->item(row);
        if (browser_.selection() && item->data(idRole).toString() == qstr(browser_.selection()->toString())) {
            item->setSelected(true);
            list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    syncing_ = false;
}

PendingList::PendingList(app::PeopleBrowser& browser, QWidget* parent) : QWidget(parent), browser_(browser) {
    setMinimumWidth(240);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    placeholder_ = new ContentUnavailableView("checkmark.bubble", QStringLiteral("Nothing to Confirm"), {}, this);
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = label(QString::fromUtf8(headerText), page, TextStyle::caption, SystemColour::secondary);
    header->setWordWrap(true);
    header->setContentsMargins(8, 8, 8, 4);
    pageLayout->addWidget(header);
    pageLayout->addWidget(list_, 1);
    stack_ = new QStackedLayout(this);
    stack_->addWidget(page);
    stack_->addWidget(placeholder_);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (syncing_) return;
        const auto selected = list_->selectedItems();
        if (!selected.isEmpty()) browser_.setPendingSelection(selected.front()->data(idRole).toString().toStdString());
    });
    connect(&browser_, &app::PeopleBrowser::pendingChanged, this, [this] { rebuild(); });
    connect(&browser_, &app::PeopleBrowser::pendingSelectionValueChanged, this, [this] {
        showSelection();
        if (!appearing_) browser_.pendingSelectionChanged();
    });
    rebuild();
}

ContentUnavailableView* PendingList::placeholder() const {
    return stack_->currentWidget() == placeholder_ ? placeholder_ : nullptr;
}

void PendingList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!browser_.pendingSelection() && !browser_.pending().empty()) {
        appearing_ = true;
        browser_.setPendingSelection(browser_.pending().front().id());
        appearing_ = false;
    }
    // A suggestion chosen earlier comes into view again on return.
    browser_.pendingSelectionChanged();
}

void PendingList::rebuild() {
    syncing_ = true;
    list_->clear();
    for (const auto& suggestion : browser_.pending()) addRow(*list_, pendingRow(suggestion), qstr(suggestion.id()));
    syncing_ = false;
    stack_->setCurrentIndex(browser_.pending().empty() ? 1 : 0);
    showSelection();
}

void PendingList::showSelection() {
    syncing_ = true;
    list_->clearSelection();
    for (int row = 0; row < list_->count(); ++row) {
        auto* item = list_->item(row);
        if (browser_.pendingSelection() && item->data(idRole).toString() == qstr(*browser_.pendingSelection())) {
            item->setSelected(true);
        }
    }
    syncing_ = false;
}

}  // namespace quorvane::ui
