#pragma once

// The About page of the settings: the icon, name and version, links to the
// legal pages on the product's site, and the acknowledgements sheet.
//
//     new AboutSettings(AboutSettings::openInBrowser);

#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QUrl>
#include <QWidget>

namespace quorvane::ui {

class AboutSettings : public QWidget {
    Q_OBJECT

public:
    using OpenUrl = std::function<void(const QUrl&)>;

    static constexpr int formWidth = 480;

    // The product's site (QUORVANE_SITE), an absolute address ending in "/".
    static QUrl site();
    // site() with a relative path appended: "terms/" gives <site>terms/.
    static QUrl page(const QString& path);
    static void openInBrowser(const QUrl& url);

    explicit AboutSettings(OpenUrl openUrl = openInBrowser, QWidget* parent = nullptr);

private:
    OpenUrl openUrl_;
};

// The acknowledgements, read from the file each time it opens.
class AcknowledgementsView : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* unavailableText = "Acknowledgements aren't available in this build.";
    // The file the build carries as a resource.
    static QString defaultFile();

    explicit AcknowledgementsView(const QString& file = defaultFile(), QWidget* parent = nullptr);
};

}  // namespace quorvane::ui
