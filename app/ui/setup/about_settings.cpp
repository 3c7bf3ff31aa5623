#include "app/ui/setup/about_settings.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app/updater.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/symbols.hpp"
#include "app/ui/common/view_style.hpp"
#include "app/ui/common/view_text.hpp"
#include "app/ui/setup/inline_markdown.hpp"

static void registerAboutResources() { Q_INIT_RESOURCE(about); }

namespace quorvane::ui {
namespace {

// A link row: its title, empty space and a symbol; a click anywhere in it counts.
class LinkRow : public QAbstractButton {
public:
    LinkRow(const QString& title, std::string symbol, QWidget* parent) : QAbstractButton(parent), symbol_(std::move(symbol)) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, fontMetrics().height() + 12}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect content = rect().adjusted(4, 0, -4, 0);
        painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, text());
        const QImage icon = symbolImage(symbol_, 11, systemColour(SystemColour::secondary), devicePixelRatioF());
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawImage(QPointF(content.right() - size.width(), content.center().y() - size.height() / 2 + 0.5), icon);
    }

private:
    std::string symbol_;
};

QFrame* framedPanel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

QUrl AboutSettings::site() { return QUrl(QStringLiteral(QUORVANE_SITE)); }

QUrl AboutSettings::page(const QString& path, const QUrl& base) {
    // Resolving would drop the last component of a site configured without the final "/".
    QUrl url = base;
    QString joined = url.path();
    if (!joined.endsWith(QLatin1Char('/'))) joined += QLatin1Char('/');
    joined += path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    url.setPath(joined);
    return url;
}

bool AboutSettings::openInBrowser(const QUrl& url) {
    // xdg-open exits when the browser has taken the page, or fails: that failure is told too.
    return diagnostics::openWithDesktop(url.toString(QUrl::FullyEncoded).toStdString(), [](const std::string& why) {
        showFailureAlert(nullptr, QString::fromUtf8(openFailedTitle), qstr(why));
    });
}

void AboutSettings::openPage(const OpenUrl& openUrl, const QUrl& url, QWidget* parent) {
    if ((openUrl ? openUrl : openInBrowser)(url)) return;
    showFailureAlert(parent, QString::fromUtf8(openFailedTitle), qstr(diagnostics::noOpenerText));
}

AboutSettings::AboutSettings(OpenUrl openUrl, QWidget* parent) : QWidget(parent), openUrl_(std::move(openUrl)) {
    setFixedWidth(formWidth);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(12);

    auto* identity = framedPanel(this);
    auto* stack = new QVBoxLayout(identity);
    stack->setSpacing(4);
    stack->setContentsMargins(8, 8, 8, 8);
    auto* icon = new QLabel(identity);
    const QIcon appIcon = QApplication::windowIcon();
    icon->setPixmap(appIcon.isNull() ? QPixmap::fromImage(symbolImage("waveform", 51, palette().color(QPalette::WindowText)))
                                     : appIcon.pixmap(64, 64));
    icon->setFixedSize(64, 64);
    icon->setAlignment(Qt::AlignCenter);
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Quorvane"), identity);
    name->setFont(textFont(TextStyle::title3, QFont::DemiBold));
    stack->addWidget(name, 0, Qt::AlignHCenter);
    auto* version = new QLabel(QStringLiteral("Version ") + qstr(app::Updater::currentVersion()), identity);
    version->setTextFormat(Qt::PlainText);
    version->setFont(textFont(TextStyle::callout));
    setTextColour(*version, SystemColour::secondary);
    stack->addWidget(version, 0, Qt::AlignHCenter);
    form->addWidget(identity);

    auto* links = framedPanel(this);
    auto* rows = new QVBoxLayout(links);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(0);
    const auto link = [&](const QString& title, const QString& path) {
        auto* row = new LinkRow(title, "arrow.up.right", links);
        connect(row, &QAbstractButton::clicked, this, [this, path] { openPage(openUrl_, page(path), this); });
        rows->addWidget(row);
    };
    link(QStringLiteral("Terms of Use"), QStringLiteral("terms/"));
    link(QStringLiteral("Privacy Policy"), QStringLiteral("privacy/"));
    auto* acknowledgements = new LinkRow(QStringLiteral("Acknowledgements"), "chevron.right", links);
    connect(acknowledgements, &QAbstractButton::clicked, this, [this] {
        auto* sheet = new AcknowledgementsView(AcknowledgementsView::defaultFile(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();  // window-modal, as a sheet
    });
    rows->addWidget(acknowledgements);
    form->addWidget(links);
}

QString AcknowledgementsView::defaultFile() {
    static const bool registered = (registerAboutResources(), true);
    (void)registered;
    return QStringLiteral(":/about/Acknowledgements.md");
}

AcknowledgementsView::AcknowledgementsView(const QString& file, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Acknowledgements"));
    // Its size where the screen has room for it; on a smaller one the text scrolls
    // and Done stays in view.
    resize(QSize(560, 480).boundedTo(screen()->availableGeometry().size()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Acknowledgements"), content);
    heading->setFont(textFont(TextStyle::title3, QFont::DemiBold));
    stack->addWidget(heading);

    std::optional<std::string> text;
    QFile source(file);
    if (source.open(QIODevice::ReadOnly)) text = source.readAll().toStdString();
    auto* body = new QLabel(content);
    body->setObjectName(QStringLiteral("acknowledgementsText"));
    body->setFont(textFont(TextStyle::callout));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    body->setOpenExternalLinks(true);
    if (const auto html = acknowledgementsHtml(text)) {
        body->setTextFormat(Qt::RichText);
        body->setText(*html);
    } else {
        body->setTextFormat(Qt::PlainText);
        body->setText(QString::fromUtf8(unavailableText));
    }
    stack->addWidget(body);
    stack->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    layout->addLayout(bar);
}

}  // namespace quorvane::ui
