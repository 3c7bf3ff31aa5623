#include "app/ui/transcript/participants_bar.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include "app/ui/common/plain_text.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/transcript/flow_layout.hpp"
#include "app/ui/transcript/speaker_color.hpp"

namespace quorvane::ui {

namespace {

using storage::Transcript;

// A speaker's dot, label and talk time, painted as one piece so it can sit in
// a plain widget ("Me") and inside a button alike.
struct ChipContent {
    QColor color;
    QString label;
    bool italic = false;
    QString talkTime;

    static constexpr int gap = 4;
    static constexpr int dotSide = 8;

    QFont labelFont() const {
        QFont font = textFont(TextStyle::callout);
        font.setItalic(italic);
        return font;
    }

    QSize size() const {
        const QFontMetrics label(labelFont()), time(monospacedDigits(textFont(TextStyle::callout)));
        const int height = std::max({dotSide, label.height(), time.height()});
        return {dotSide + gap + label.horizontalAdvance(this->label) + gap + time.horizontalAdvance(talkTime), height};
    }

    void paint(QPainter& painter, const QRect& rect, const QColor& text) const {
        const int middle = rect.center().y();
        int x = rect.left();
        painter.drawPixmap(QPoint(x, middle - dotSide / 2 + 1), SpeakerColor::dot(color, painter.device()->devicePixelRatioF()));
        x += dotSide + gap;
        painter.setFont(labelFont());
        painter.setPen(text);
        const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(label);
        painter.drawText(QRect(x, rect.top(), labelWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        x += labelWidth + gap;
        painter.setFont(monospacedDigits(textFont(TextStyle::callout)));
        painter.setPen(systemColour(SystemColour::tertiary));
        painter.drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         talkTime);
    }
};

// The user's own chip: not a control, on a rounded tinted ground.
class MeChip : public QWidget {
public:
    MeChip(ChipContent content, QWidget* parent) : QWidget(parent), content_(std::move(content)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(content_.label);
    }
    QSize sizeHint() const override { return content_.size() + QSize(2 * insetX, 2 * insetY); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.08);
        fillRoundedRect(painter, QRectF(rect()), 5, fill);
        content_.paint(painter, rect().adjusted(insetX, insetY, -insetX, -insetY), palette().color(QPalette::WindowText));
    }

private:
    static constexpr int insetX = 7;
    static constexpr int insetY = 3;
    ChipContent content_;
};

// A participant's control: a tool button whose face is the chip. Its text is
// the label, for accessibility and tests; the chip is painted in its place.
class ChipButton : public QToolButton {
public:
    ChipButton(ChipContent content, QWidget* parent) : QToolButton(parent), content_(std::move(content)) {
        setText(buttonText(content_.label));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QSize size = style()->sizeFromContents(QStyle::CT_ToolButton, &option, content_.size() + QSize(8, 4), this);
        if (popupMode() == MenuButtonPopup)
            size.rwidth() += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
        return size;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const QRect face = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
        const QSize chip = content_.size();
        const QRect area(face.left() + (face.width() - chip.width()) / 2, face.top() + (face.height() - chip.height()) / 2,
                         chip.width(), chip.height());
        content_.paint(painter, area, palette().color(QPalette::ButtonText));
    }

private:
    ChipContent content_;
};

}  // namespace

ParticipantsBar::ParticipantsBar(const Transcript& transcript, std::vector<Transcript::Participant> participants,
                                 std::optional<double> mySpeech, ParticipantTags tags, Actions actions,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* flow = new FlowLayout(10, 6, this);
    const auto shared = std::make_shared<Actions>(std::move(actions));

    // One item of the flow per speaker, so a play button never parts from its chip.
    auto group = [&](const Transcript::Speaker& speaker, const QString& help, QWidget* chip) {
        auto* item = new QWidget(this);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        if (shared->play) {
            auto* play = new QToolButton(item);
            play->setAutoRaise(true);
            play->setIcon(symbolIcon("play.circle", systemColour(SystemColour::secondary)));
            play->setAccessibleName("Play " + qstr(transcript.label(speaker)));
            play->setToolTip(plainToolTip(help));
            connect(play, &QToolButton::clicked, item, [shared, speaker] { shared->play(speaker); });
            row->addWidget(play);
        }
        chip->setParent(item);
        row->addWidget(chip);
        flow->addWidget(item);
    };

    if (mySpeech) {
        ChipContent me{SpeakerColor::of(Transcript::Speaker::me()), "Me", false, durationText(*mySpeech)};
        group(Transcript::Speaker::me(), "Play from your first phrase", new MeChip(me, nullptr));
    }

    for (const Transcript::Participant& participant : participants) {
        const std::int64_t number = participant.number;
        const Transcript::Speaker speaker = Transcript::Speaker::participant(number);
        const ParticipantControl control = ParticipantControl::make(participant, participants.size(), tags);
        ChipContent content{SpeakerColor::of(speaker), qstr(transcript.label(speaker)),
                            !participant.hasName() && participant.suggestion.has_value(),
                            durationText(participant.speechSec)};
        auto* button = new ChipButton(content, nullptr);
        button->setToolTip(plainToolTip(qstr(control.help)));

        auto* menu = control.kind == ParticipantControl::Kind::button ? nullptr : new QMenu(button);
        if (control.kind == ParticipantControl::Kind::suggestion) {
            connect(menu->addAction(buttonText(qstr(control.acceptText))), &QAction::triggered, button,
                    [shared, number] { shared->accept(number); });
            connect(menu->addAction(buttonText(qstr(control.rejectText))), &QAction::triggered, button,
                    [shared, number] { shared->reject(number); });
            menu->addSeparator();
        }
        if (menu) {
            connect(menu->addAction(QStringLiteral("Rename…")), &QAction::triggered, button,
                    [shared, number] { shared->rename(number); });
            std::vector<const Transcript::Participant*> others;
            for (const auto& other : participants)
                if (other.number != number) others.push_back(&other);
            if (!others.empty()) {
                QMenu* merge = menu->addMenu(QStringLiteral("Merge Into"));
                for (const Transcript::Participant* other : others) {
                    const std::int64_t into = other->number;
                    connect(merge->addAction(buttonText(qstr(transcript.label(Transcript::Speaker::participant(into))))),
                            &QAction::triggered, button, [shared, number, into] { shared->merge(number, into); });
                }
            }
            button->setMenu(menu);
        }
        switch (control.kind) {
        case ParticipantControl::Kind::suggestion:
            button->setPopupMode(QToolButton::InstantPopup);
            break;
        case ParticipantControl::Kind::menu:
            button->setPopupMode(QToolButton::MenuButtonPopup);
            [[fallthrough]];
        case ParticipantControl::Kind::button:
            connect(button, &QToolButton::clicked, button, [shared, number] { shared->rename(number); });
            break;
        }
        group(speaker, "Play from " + qstr(transcript.label(speaker)) + "'s first phrase", button);
    }
}

}  // namespace quorvane::ui
