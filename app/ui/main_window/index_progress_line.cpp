#include "app/ui/main_window/index_progress_line.hpp"

#include <QLocale>

#include "app/ui/common/view_style.hpp"

namespace quorvane::ui {

IndexProgressLine::IndexProgressLine(library::Library& library, QWidget* parent) : QLabel(parent), library_(library) {
    setObjectName(QStringLiteral("indexProgress"));
    setTextFormat(Qt::PlainText);
    setFont(textFont(TextStyle::callout));
    setContentsMargins(10, 4, 10, 4);
    setTextColour(*this, SystemColour::secondary);
    connect(&library_, &library::Library::indexProgressChanged, this, [this] { refresh(); });
    refresh();
}

QString IndexProgressLine::text(const library::Library::IndexProgress& progress) {
    const QLocale locale;
    return QStringLiteral("Indexing recordings\u2026 %1 of %2")
        .arg(locale.toString(progress.done), locale.toString(progress.total));
}

void IndexProgressLine::refresh() {
    const auto& progress = library_.indexProgress();
    setText(progress ? text(*progress) : QString());
    setVisible(progress.has_value());
}

}  // namespace quorvane::ui
