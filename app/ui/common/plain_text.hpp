#pragma once

// Texts that hold user or file data (a recording's title, a group's or a
// person's name, an error's text) shown exactly as they are. Qt reads a text
// that looks like markup as markup in labels, message boxes and tooltips, so
// "<b>Weekly</b>" would be bold and an <img> would load a local file.
// Main thread only, as every widget.

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace quorvane::ui {

// A label that shows `text` literally: its format is plain before the text is set, so the
// text is never read as markup, not even for a moment.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// The tooltip that shows `text` literally (a tooltip has no format of its own).
QString plainToolTip(const QString& text);

// Sets the box's text and informative text (none when empty), both shown literally.
void setPlainTexts(QMessageBox& box, const QString& text, const QString& informative = {});

}  // namespace quorvane::ui
