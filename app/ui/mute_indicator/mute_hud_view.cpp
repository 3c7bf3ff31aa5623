#include "app/ui/mute_indicator/mute_hud_view.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/ui/common/view_style.hpp"

namespace quorvane::ui {
namespace {

constexpr int outerMargin = 12;   // around the plate
constexpr int innerPadding = 28;  // inside the plate
constexpr int spacing = 12;
constexpr int symbolSize = 56;
constexpr QSize minimumPlate(180, 160);
constexpr qreal plateRadius = 24;
const QColor mutedColour(0xE5, 0x39, 0x35);

// A microphone drawn to scale (no icon theme needed), struck through when muted.
class MicrophoneSymbol : public QWidget {
public:
    MicrophoneSymbol(bool muted, QWidget* parent) : QWidget(parent), muted_(muted) {
        setFixedSize(symbolSize, symbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = muted_ ? mutedColour : palette().color(QPalette::WindowText);
        const qreal s = symbolSize;
        // Capsule, cradle and stand, filled.
        fillRoundedRect(painter, QRectF(s * 0.34, s * 0.06, s * 0.32, s * 0.52), s * 0.16, colour);
        QPen line(colour, s * 0.07, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.5), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(s * 0.5, s * 0.72), QPointF(s * 0.5, s * 0.88));
        painter.drawLine(QPointF(s * 0.36, s * 0.9), QPointF(s * 0.64, s * 0.9));
        if (muted_) {
            painter.drawLine(QPointF(s * 0.14, s * 0.08), QPointF(s * 0.86, s * 0.92));
        }
    }

private:
    bool muted_;
};

}  // namespace

MuteHUDView::MuteHUDView(bool muted, bool partial, QWidget* parent)
    : QWidget(parent), muted_(muted), partial_(partial) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    const int margin = outerMargin + innerPadding;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(new MicrophoneSymbol(muted, this), 0, Qt::AlignHCenter);

    title_ = new QLabel(muted ? "Microphone Off" : "Microphone On", this);
    QFont headline = title_->font();
    headline.setWeight(QFont::DemiBold);
    title_->setFont(headline);
    layout->addWidget(title_, 0, Qt::AlignHCenter);

    if (partial) {
        note_ = new QLabel("Some microphones can't be muted", this);
        QFont caption = note_->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        note_->setFont(caption);
        QPalette secondary = note_->palette();
        QColor text = secondary.color(QPalette::WindowText);
        text.setAlphaF(0.6f);
        secondary.setColor(QPalette::WindowText, text);
        note_->setPalette(secondary);
        layout->addWidget(note_, 0, Qt::AlignHCenter);
    }
    setMinimumSize(minimumPlate + QSize(2 * outerMargin, 2 * outerMargin));
}

QString MuteHUDView::symbolName() const { return muted_ ? "mic.slash.fill" : "mic.fill"; }

QString MuteHUDView::title() const { return title_->text(); }

QString MuteHUDView::note() const { return note_ ? note_->text() : QString(); }

void MuteHUDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor plate = palette().color(QPalette::Window);
    plate.setAlphaF(0.85f);
    const QRectF area = QRectF(rect()).adjusted(outerMargin, outerMargin, -outerMargin, -outerMargin);
    fillRoundedRect(painter, area, plateRadius, plate);
}

}  // namespace quorvane::ui
