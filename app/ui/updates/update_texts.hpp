#pragma once

#include <QString>
#include <string>

// Every text of the update window, in one place.
namespace quorvane::ui::updateTexts {

inline QString windowTitle() { return QStringLiteral("Software Update"); }

inline QString checking() { return QString::fromUtf8("Checking for updates…"); }

inline QString updateAvailable() { return QStringLiteral("A new version of Quorvane is available!"); }
inline QString updateAvailableDetail(const std::string& displayVersion, const std::string& currentVersion) {
    return QString::fromUtf8("Quorvane %1 is now available—you have %2. Would you like to download it now?")
        .arg(QString::fromStdString(displayVersion), QString::fromStdString(currentVersion));
}
inline QString skipThisVersion() { return QStringLiteral("Skip This Version"); }
inline QString remindMeLater() { return QStringLiteral("Remind Me Later"); }
inline QString installUpdate() { return QStringLiteral("Install Update"); }

inline QString downloading() { return QString::fromUtf8("Downloading update…"); }
inline QString downloadingDetail(const std::string& displayVersion) {
    return QStringLiteral("Quorvane %1").arg(QString::fromStdString(displayVersion));
}
inline QString cancel() { return QStringLiteral("Cancel"); }

inline QString readyToInstall() { return QStringLiteral("Ready to Install"); }
inline QString readyToInstallDetail(const std::string& displayVersion) {
    return QStringLiteral("Quorvane %1 is downloaded and verified. Install it and relaunch Quorvane now?")
        .arg(QString::fromStdString(displayVersion));
}
inline QString installAndRelaunch() { return QStringLiteral("Install and Relaunch"); }
inline QString later() { return QStringLiteral("Later"); }

inline QString upToDate() { return QStringLiteral("You're up to date!"); }
inline QString upToDateDetail(const std::string& currentVersion) {
    return QStringLiteral("Quorvane %1 is currently the newest version available.")
        .arg(QString::fromStdString(currentVersion));
}

inline QString updateError() { return QStringLiteral("Update Error!"); }

inline QString ok() { return QStringLiteral("OK"); }

}  // namespace quorvane::ui::updateTexts
