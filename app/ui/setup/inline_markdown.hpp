#pragma once

// Inline Markdown to the rich text a QLabel shows: emphasis (*a*, _a_),
// strong (**a**, __a__), code spans (`a`) and links ([a](url)); no block
// syntax (a "#" or "- " stays literal), every line break kept. Everything
// else is escaped, so the text can never become markup of its own. Qt's own
// Markdown reader parses blocks, hence this one.

#include <optional>
#include <string>

#include <QString>

namespace quorvane::ui {

QString inlineMarkdownToHtml(const QString& markdown);

// The acknowledgements as the sheet shows them: the file's own heading
// "# Acknowledgements" and its blank line removed, each "- " that starts a
// line after the first shown as "• ", then the inline Markdown; none
// without a file.
std::optional<QString> acknowledgementsHtml(const std::optional<std::string>& file);

}  // namespace quorvane::ui
