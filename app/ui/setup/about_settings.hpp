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
    // Opens a web page; false when nothing could open it.
    using OpenUrl = std::function<bool(const QUrl&)>;

    static constexpr int formWidth = 480;
    static constexpr const char* openFailedTitle = "Couldn't Open the Page";

    // The product's site (QUORVANE_SITE), an absolute address.
    static QUrl site();
    // The site's address with the path's components appended after its own, whether it ends
    // in "/" or not: "terms/" gives <site>/terms/.
    static QUrl page(const QString& path, const QUrl& base = site());
    // The desktop's browser; false (nothing opened) without xdg-open. When
    // xdg-open starts and then fails, an alert of its own says why.
    static bool openInBrowser(const QUrl& url);
    // Opens the page with `openUrl`, and tells the user, in an alert over
    // `parent`, when nothing could open it.
    static void openPage(const OpenUrl& openUrl, const QUrl& url, QWidget* parent);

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
