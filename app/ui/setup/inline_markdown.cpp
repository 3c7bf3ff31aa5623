#include "app/ui/setup/inline_markdown.hpp"

namespace quorvane::ui {
namespace {

QString escaped(QStringView text) { return text.toString().toHtmlEscaped(); }

// Index of the closing `marker` after `from` on the same text, or -1.
qsizetype closing(const QString& text, qsizetype from, const QString& marker) {
    const qsizetype found = text.indexOf(marker, from);
    return found > from ? found : -1;
}

QString parse(const QString& text);

// One span opened by `marker` at `at`: its HTML and where parsing goes on; none when it does not close.
bool span(const QString& text, qsizetype& at, QString& out) {
    static const std::pair<const char*, const char*> emphasis[] = {
        {"**", "b"}, {"__", "b"}, {"*", "i"}, {"_", "i"},
    };
    if (text[at] == '`') {
        const qsizetype end = closing(text, at + 1, QStringLiteral("`"));
        if (end < 0) return false;
        out += QStringLiteral("<code>") + escaped(QStringView(text).mid(at + 1, end - at - 1)) + QStringLiteral("</code>");
        at = end + 1;
        return true;
    }
    if (text[at] == '[') {
        const qsizetype close = text.indexOf(']', at + 1);
        if (close < 0 || close + 1 >= text.size() || text[close + 1] != '(') return false;
        const qsizetype end = text.indexOf(')', close + 2);
        if (end < 0) return false;
        const QString url = text.mid(close + 2, end - close - 2);
        out += QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") +
               parse(text.mid(at + 1, close - at - 1)) + QStringLiteral("</a>");
        at = end + 1;
        return true;
    }
    for (const auto& [marker, tag] : emphasis) {
        const QString open = QString::fromLatin1(marker);
        if (!QStringView(text).mid(at).startsWith(open)) continue;
        // An opening marker is followed by a non-space, as in "*word*" but not "a * b".
        if (at + open.size() >= text.size() || text[at + open.size()].isSpace()) return false;
        const qsizetype end = closing(text, at + open.size(), open);
        if (end < 0) return false;
        out += QStringLiteral("<%1>").arg(QLatin1String(tag)) + parse(text.mid(at + open.size(), end - at - open.size())) +
               QStringLiteral("</%1>").arg(QLatin1String(tag));
        at = end + open.size();
        return true;
    }
    return false;
}

QString parse(const QString& text) {
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        const QChar c = text[at];
        if ((c == '*' || c == '_' || c == '`' || c == '[') && span(text, at, out)) continue;
        if (c == '\n') {
            out += QStringLiteral("<br>");
        } else if (c == ' ' && at + 1 < text.size() && text[at + 1] == ' ') {
            out += QStringLiteral("&nbsp;");  // spaces kept as written
        } else {
            out += escaped(QStringView(text).mid(at, 1));
        }
        ++at;
    }
    return out;
}

}  // namespace

QString inlineMarkdownToHtml(const QString& markdown) { return parse(markdown); }

std::optional<QString> acknowledgementsHtml(const std::optional<std::string>& file) {
    if (!file) return std::nullopt;
    QString text = QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
    text.replace(QStringLiteral("# Acknowledgements\n\n"), QString());
    text.replace(QStringLiteral("\n- "), QStringLiteral("\n\u2022 "));
    return inlineMarkdownToHtml(text);
}

}  // namespace quorvane::ui
