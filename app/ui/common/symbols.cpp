#include "app/ui/common/symbols.hpp"

#include <cmath>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include "app/ui/common/painted_icon_engine.hpp"

// The symbols live in this static library's resources, which must be registered once.
static void registerSymbolResources() { Q_INIT_RESOURCE(symbols); }

namespace quorvane::ui {
namespace {

QString resourcePath(std::string_view name) {
    static const bool registered = (registerSymbolResources(), true);
    (void)registered;
    return QStringLiteral(":/symbols/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(".svg");
}

// Paints the tinted symbol into `bounds` of `painter`'s device.
void paintSymbol(QPainter& painter, QSvgRenderer& renderer, const QRectF& bounds, const QColor& colour) {
    QImage layer(bounds.size().toSize() * painter.device()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(painter.device()->devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        QPainter symbol(&layer);
        renderer.render(&symbol, QRectF(QPointF(0, 0), bounds.size()));
        symbol.setCompositionMode(QPainter::CompositionMode_SourceIn);
        symbol.fillRect(QRectF(QPointF(0, 0), bounds.size()), colour);
    }
    painter.drawImage(bounds, layer);
}

class SymbolEngine : public PaintedIconEngine {
public:
    SymbolEngine(QString path, QColor colour) : path_(std::move(path)), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(path_);
        QColor colour = colour_.isValid() ? colour_ : QApplication::palette().color(QPalette::Text);
        if (mode == QIcon::Disabled) colour.setAlphaF(colour.alphaF() * 0.4);
        const int side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side);
        paintSymbol(*painter, renderer, square, colour);
    }
    QIconEngine* clone() const override { return new SymbolEngine(path_, colour_); }

private:
    QString path_;
    QColor colour_;
};

}  // namespace

bool hasSymbol(std::string_view name) { return !name.empty() && QFile::exists(resourcePath(name)); }

int symbolSide(double pointSize) { return static_cast<int>(std::lround(pointSize * 1.25)); }

QImage symbolImage(std::string_view name, double pointSize, const QColor& colour, qreal scale) {
    if (!hasSymbol(name)) return {};
    QSvgRenderer renderer(resourcePath(name));
    const int side = symbolSide(pointSize);
    QImage image(QSize(side, side) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, renderer, QRectF(0, 0, side, side), colour);
    return image;
}

QIcon symbolIcon(std::string_view name, const QColor& colour) {
    if (!hasSymbol(name)) return {};
    return QIcon(new SymbolEngine(resourcePath(name), colour));
}

}  // namespace quorvane::ui
