#include "app/diagnostics/file_browser.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace quorvane::diagnostics {
namespace {

QString opener() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

// Whether a file manager on the session bus showed the file.
bool fileManagerShowed(const std::filesystem::path& file) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool openWithDesktop(const std::string& target) {
    const QString program = opener();
    return !program.isEmpty() && QProcess::startDetached(program, {QString::fromStdString(target)});
}

bool openWithDesktop(const std::string& target, OpenFailed failed, std::function<void()> opened) {
    const QString program = opener();
    if (program.isEmpty()) return false;
    // No parent: a program that quits while xdg-open still runs (some wait for the
    // opened program) must not kill it with the QProcess.
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments({QString::fromStdString(target)});
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, target, failed = std::move(failed), opened = std::move(opened)](
                         int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             if (opened) opened();
                             return;
                         }
                         const std::string errors = process->readAllStandardError().toStdString();
                         if (failed) failed(openerFailureText(target, status == QProcess::NormalExit ? exitCode : -1, errors));
                     });
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    return true;
}

bool showInFileBrowser(const std::filesystem::path& file) {
    return fileManagerShowed(file) || openWithDesktop(file.parent_path().string());
}

bool showInFileBrowser(const std::filesystem::path& file, OpenFailed failed) {
    return fileManagerShowed(file) || openWithDesktop(file.parent_path().string(), std::move(failed));
}

std::string openerFailureText(const std::string& target, int exitCode, const std::string& errorOutput) {
    std::string line;
    if (const size_t end = errorOutput.find_last_not_of(" \t\r\n."); end != std::string::npos) {
        const size_t newline = errorOutput.find_last_of('\n', end);
        const size_t start = newline == std::string::npos ? 0 : newline + 1;
        line = errorOutput.substr(start, end + 1 - start);
    }
    if (line.empty()) {
        switch (exitCode) {
            case 1: line = "it was called wrongly"; break;
            case 2: line = "the file doesn't exist"; break;
            case 3: line = "a program it needs is not installed"; break;
            case 4: line = "no program could open it"; break;
            case -1: line = "it crashed"; break;
            default: line = "it failed with exit status " + std::to_string(exitCode); break;
        }
    }
    return "xdg-open couldn't open " + target + ": " + line + ".";
}

}  // namespace quorvane::diagnostics
