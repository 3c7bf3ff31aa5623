#include "app/ui/menu_bar/menu_buttons.hpp"

#include <QApplication>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"

namespace quorvane::ui {
namespace {

constexpr int iconSpacing = 8;
constexpr double symbolPoints = 13;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

// A uniform change of lightness by `amount` (−1 to 1).
QColor brightened(const QColor& colour, double amount) {
    if (amount == 0) return colour;
    QColor hsl = colour.toHsl();
    hsl.setHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() + amount, 0.0, 1.0), hsl.alphaF());
    return hsl.toRgb();
}

constexpr int hintGap = 6;
constexpr int smallestHintPixels = 8;

// Where the title and the hint go in what the icon leaves of the label: the title whole first
// (elided only when it alone is too wide), then the hint at the far end in the caption size,
// made smaller (down to 8 pixels) and at last elided when the rest is too narrow for it.
struct LabelLayout {
    QRect title;
    QString titleText;
    QRect hint;
    QFont hintFont;
    QString hintText;
};

LabelLayout layOut(const QRect& content, int iconSpace, const QString& title, const QFont& titleFont,
                   const QString& hint) {
    LabelLayout layout;
    const int left = content.left() + iconSpace;
    const int width = std::max(0, content.right() + 1 - left);
    const QFontMetrics titleMetrics(titleFont);
    layout.titleText = titleMetrics.elidedText(title, Qt::ElideRight, width);
    const int titleWidth = std::min(width, titleMetrics.horizontalAdvance(layout.titleText));
    layout.title = QRect(left, content.top(), titleWidth, content.height());
    if (hint.isEmpty()) return layout;
    const int room = std::max(0, width - titleWidth - hintGap);
    layout.hintFont = titleFont;
    layout.hintFont.setWeight(QFont::Normal);
    int pixels = textFont(TextStyle::caption).pixelSize();
    layout.hintFont.setPixelSize(pixels);
    while (pixels > smallestHintPixels && QFontMetrics(layout.hintFont).horizontalAdvance(hint) > room) {
        layout.hintFont.setPixelSize(--pixels);
    }
    const QFontMetrics hintMetrics(layout.hintFont);
    layout.hintText = hintMetrics.elidedText(hint, Qt::ElideRight, room);
    const int hintWidth = std::min(room, hintMetrics.horizontalAdvance(layout.hintText));
    layout.hint = QRect(content.right() + 1 - hintWidth, content.top(), hintWidth, content.height());
    return layout;
}

// The icon centred in its 18-point column (or at its own width), then the title, then the hint at the far right.
void paintLabel(QPainter& painter, const QRect& content, const std::string& symbol, const QString& title,
                const QString& hint, const QColor& ink, const QColor& hintInk, bool iconColumn) {
    const QImage icon = symbolImage(symbol, symbolPoints, ink, painter.device()->devicePixelRatioF());
    int iconSpace = 0;
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        const double column = iconColumn ? MenuRowButton::iconColumn : size.width();
        painter.drawImage(QPointF(content.left() + (column - size.width()) / 2,
                                  content.center().y() - size.height() / 2 + 0.5),
                          icon);
        iconSpace = static_cast<int>(column) + iconSpacing;
    } else if (iconColumn) {
        iconSpace = MenuRowButton::iconColumn + iconSpacing;
    }
    const LabelLayout layout = layOut(content, iconSpace, title, painter.font(), hint);
    if (!layout.hintText.isEmpty()) {
        const QFont titleFont = painter.font();
        painter.setFont(layout.hintFont);
        painter.setPen(hintInk);
        painter.drawText(layout.hint, Qt::AlignRight | Qt::AlignVCenter, layout.hintText);
        painter.setFont(titleFont);
    }
    painter.setPen(ink);
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter, layout.titleText);
}

QRect rowContent(const QRect& rect) { return rect.adjusted(8, 5, -8, -5); }

}  // namespace

PanelButton::PanelButton(std::string symbol, const QString& title, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), hint_(hint), fade_(new QVariantAnimation(this)) {
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    fade_->setDuration(120);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverProgress_ = value.toDouble();
        update();
    });
}

// Only an enabled button that the pointer enters lights up; one enabled
// under a resting pointer waits for the next entry.
void PanelButton::enterEvent(QEnterEvent* event) {
    setHovering(isEnabled());
    QAbstractButton::enterEvent(event);
}

// A double click on Start Recording would otherwise stop what its first click started.
void PanelButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void PanelButton::leaveEvent(QEvent* event) {
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void PanelButton::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    fade_->stop();
    fade_->setStartValue(hoverProgress_);
    fade_->setEndValue(hovering ? 1.0 : 0.0);
    fade_->start();
    update();
}

MenuRowButton::MenuRowButton(std::string symbol, const QString& title, const QString& hint, QWidget* parent)
    : PanelButton(std::move(symbol), title, hint, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(textFont(TextStyle::body));
}

double MenuRowButton::highlightOpacity() const {
    if (!isHovering()) return 0;
    return isDown() ? 0.8 : 1.0;
}

int MenuRowButton::titleOffset() const { return 8 + iconColumn + iconSpacing; }

QString MenuRowButton::shownTitle() const {
    return layOut(rowContent(rect()), iconColumn + iconSpacing, text(), font(), hint_).titleText;
}

QString MenuRowButton::shownHint() const {
    return layOut(rowContent(rect()), iconColumn + iconSpacing, text(), font(), hint_).hintText;
}

QSize MenuRowButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int hintWidth = hint_.isEmpty() ? 0 : metrics.horizontalAdvance(hint_) + 12;
    return {titleOffset() + metrics.horizontalAdvance(text()) + hintWidth + 8,
            std::max(metrics.height(), symbolSide(symbolPoints)) + 10};
}

void MenuRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Pressed shows at once; the hover fade eases the rest.
    const double opacity = isHovering() && isDown() ? 0.8 : hoverProgress();
    if (opacity > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, withAlpha(systemColour(SystemColour::highlight), opacity));
    }
    const QColor ink = isHovering() ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    paintLabel(painter, rowContent(rect()), symbol_, text(), hint_, ink, withAlpha(ink, 0.6), true);
}

PrimaryMenuButton::PrimaryMenuButton(std::string symbol, const QString& title, const QString& hint,
                                     const QColor& colour, QWidget* parent)
    : PanelButton(std::move(symbol), title, hint, parent), colour_(colour) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(textFont(TextStyle::body));
}

QColor PrimaryMenuButton::fill() const {
    if (isDown()) return brightened(colour_, -0.08);
    return brightened(colour_, 0.08 * hoverProgress());
}

QSize PrimaryMenuButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int hintWidth = hint_.isEmpty() ? 0 : metrics.horizontalAdvance(hint_) + 12;
    return {12 + symbolSide(symbolPoints) + iconSpacing + metrics.horizontalAdvance(text()) + hintWidth + 12,
            std::max(metrics.height(), symbolSide(symbolPoints)) + 16};
}

bool PrimaryMenuButton::hitButton(const QPoint& position) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(position);
}

void PrimaryMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, fill());
    paintLabel(painter, rect().adjusted(12, 8, -12, -8), symbol_, text(), hint_, Qt::white, withAlpha(Qt::white, 0.7),
               false);
}

}  // namespace quorvane::ui
