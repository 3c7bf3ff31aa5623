#include "app/ui/people/person_detail.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/people/call_row.hpp"
#include "app/ui/people/people_text.hpp"

namespace quorvane::ui {

namespace {

// A titled part of the page.
QVBoxLayout* addSection(QVBoxLayout& page, const QString& title, QWidget* parent) {
    auto* section = new QVBoxLayout;
    section->setSpacing(8);
    auto* heading = plainLabel(title, parent);
    heading->setFont(textFont(TextStyle::headline));
    section->addWidget(heading);
    page.addLayout(section);
    return section;
}

}  // namespace

PersonDetail::PersonDetail(Fields fields, ChartCalendar calendar, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(20);

    // Header: name and its three buttons, then the tags row.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    auto* name = plainLabel(qstr(fields_.person.name), content);
    name->setFont(textFont(TextStyle::title2, QFont::DemiBold));
    nameRow->addWidget(name);
    nameRow->addStretch(1);
    struct Control {
        const char* title;
        const char* symbol;
        const char* toolTip;
        std::function<void()> action;
    };
    for (const auto& control : {
             Control{"Rename\u2026", "pencil", "Rename, or merge with another person by using their name", fields_.rename},
             Control{"Tags\u2026", "tag", "Tags tell people with the same name apart, like \u201CEnglish classes\u201D",
                     fields_.editTags},
             Control{"Forget\u2026", "trash", "Stop recognizing this voice", fields_.forget}}) {
        auto* button = new QToolButton(content);
        button->setText(QString::fromUtf8(control.title));
        button->setIcon(symbolIcon(control.symbol));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setToolTip(QString::fromUtf8(control.toolTip));
        connect(button, &QToolButton::clicked, this, [action = control.action] {
            if (action) action();
        });
        nameRow->addWidget(button);
    }
    header->addLayout(nameRow);
    if (!fields_.person.tags.empty() || !fields_.suggestedTags.empty()) {
        auto* tagsRow = new QHBoxLayout;
        tagsRow->setSpacing(6);
        if (!fields_.person.tags.empty()) {
            auto* tags = plainLabel(tagsText(fields_.person.tags), content);
            setTextColour(*tags, SystemColour::secondary);
            tagsRow->addWidget(tags);
        }
        for (const auto& tag : fields_.suggestedTags) {
            auto* add = new QPushButton(symbolIcon("plus"), buttonText(QStringLiteral("Add Tag ") + qstr(tag)), content);
            add->setToolTip(
                plainToolTip(QStringLiteral("Their calls are in the group \u201C") + qstr(tag) + QStringLiteral("\u201D")));
            connect(add, &QPushButton::clicked, this, [this, tag] {
                if (fields_.addTag) fields_.addTag(tag);
            });
            tagsRow->addWidget(add);
        }
        tagsRow->addStretch(1);
        header->addLayout(tagsRow);
    }
    page->addLayout(header);

    // Statistics, from the calls themselves.
    const auto& calls = fields_.appearances;
    double talk = 0;
    // A stored length of talk below 0 (a damaged library) is no talk, as in the share.
    for (const auto& call : calls) talk += std::max(call.speechSec, 0.0);
    statistics_ = {QString::number(calls.size()), durationText(talk), shareText(averageShare(calls)),
                   calls.empty() ? QStringLiteral("\u2014") : dateText(calls.back().startedAt, "yMMMd"),
                   calls.empty() ? QStringLiteral("\u2014") : dateText(calls.front().startedAt, "yMMMd")};
    const char* labels[] = {"Calls", "Talk time", "Share of a call", "First call", "Last call"};
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 5; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->setContentsMargins(0, 0, 0, 8);
        auto* label = plainLabel(QString::fromUtf8(labels[i]), content);
        label->setFont(textFont(TextStyle::caption));
        setTextColour(*label, SystemColour::secondary);
        auto* value = plainLabel(statistics_[static_cast<std::size_t>(i)], content);
        value->setFont(monospacedDigits(textFont(TextStyle::title3)));
        cell->addWidget(label);
        cell->addWidget(value);
        grid->addLayout(cell, i / 3, i % 3, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    const auto openCall = [this](const platform::Uuid& recording, const platform::Uuid& transcript,
                                 std::optional<double> startSec) {
        return [this, recording, transcript, startSec] {
            if (fields_.open) fields_.open(recording, transcript, startSec);
        };
    };
    if (!fields_.pending.empty()) {
        auto* section = addSection(*page, QStringLiteral("Suggested, Not Confirmed"), content);
        for (const auto& suggestion : fields_.pending) {
            section->addWidget(new CallRow(qstr(suggestion.title), suggestion.startedAt,
                                           likenessText(suggestion.similarity),
                                           openCall(suggestion.recordingID, suggestion.transcriptID, suggestion.firstSec),
                                           content));
        }
    }
    if (!calls.empty()) {
        std::vector<platform::Date> dates;
        for (const auto& call : calls) dates.push_back(call.startedAt);
        addSection(*page, QStringLiteral("Calls per Week"), content)
            ->addWidget(new WeeklyCallsChart(std::move(dates), std::move(calendar), content));
        auto* section = addSection(*page, QStringLiteral("Calls"), content);
        for (const auto& call : calls) {
            section->addWidget(new CallRow(qstr(call.title), call.startedAt, durationText(call.speechSec),
                                           openCall(call.recordingID, call.transcriptID, call.firstSec), content));
        }
    } else {
        auto* none = plainLabel(QString::fromUtf8(noCallsText), content);
        setTextColour(*none, SystemColour::secondary);
        page->addWidget(none);
    }
    if (!fields_.companions.empty()) {
        auto* section = addSection(*page, QStringLiteral("Often Together With"), content);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const auto& companion : fields_.companions) {
            auto* button = new QPushButton(content);
            button->setAccessibleName(qstr(companion.name));
            button->setToolTip(companionToolTip(companion.calls));
            auto* inside = new QHBoxLayout(button);
            inside->setContentsMargins(8, 2, 8, 2);
            inside->setSpacing(4);
            inside->addWidget(plainLabel(qstr(companion.name), button));
            auto* count = plainLabel(QString::number(companion.calls), button);
            setTextColour(*count, SystemColour::tertiary);
            inside->addWidget(count);
            button->setMinimumSize(inside->sizeHint());
            connect(button, &QPushButton::clicked, this, [this, id = companion.id] {
                if (fields_.select) fields_.select(id);
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        section->addLayout(row);
    }
    page->addStretch(1);
}

std::vector<QString> PersonDetail::statistics() const { return statistics_; }

}  // namespace quorvane::ui
