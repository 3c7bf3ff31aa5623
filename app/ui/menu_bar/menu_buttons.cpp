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

// The icon centred in its 18-point column, then the title, then the hint at the far right.
void paintLabel(QPainter& painter, const QRect& content, const std::string& symbol, const QString& title,
                const QString& hint, const QColor& ink, const QColor& hintInk, bool iconColumn) {
    const QImage icon = symbolImage(symbol, symbolPoints, ink, painter.device()->devicePixelRatioF());
    int x = content.left();
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        const double column = iconColumn ? MenuRowButton::iconColumn : size.width();
        painter.drawImage(QPointF(x + (column - size.width()) / 2, content.center().y() - size.height() / 2 + 0.5), icon);
        x += static_cast<int>(column) + iconSpacing;
    } else if (iconColumn) {
        x += MenuRowButton::iconColumn + iconSpacing;
    }
    int titleRight = content.right();
    if (!hint.isEmpty()) {
        // The hint in the caption size at the far end; the title takes what is left.
        const QFont titleFont = painter.font();
        QFont hintFont = titleFont;
        hintFont.setPixelSize(textFont(TextStyle::caption).pixelSize());
        hintFont.setWeight(QFont::Normal);
        painter.setFont(hintFont);
        painter.setPen(hintInk);
        painter.drawText(content, Qt::AlignRight | Qt::AlignVCenter, hint);
        titleRight -= QFontMetrics(hintFont).horizontalAdvance(hint) + 8;
        painter.setFont(titleFont);
    }
    painter.setPen(ink);
    const QRect titleRect(x, content.top(), std::max(0, titleRight - x), content.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, titleRect.width()));
}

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
    paintLabel(painter, rect().adjusted(8, 5, -8, -5), symbol_, text(), hint_, ink, withAlpha(ink, 0.6), true);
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
