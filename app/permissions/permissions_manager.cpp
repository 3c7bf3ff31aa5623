#include "app/permissions/permissions_manager.hpp"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <exception>
#include <stdexcept>
#include <string>

#include "app/capture/core_audio_error.hpp"
#include "app/capture/pulse_connection.hpp"
#include "app/permissions/pool_work.hpp"

namespace quorvane::permissions {

PermissionsManager::MicStatus PermissionsManager::micStatus(std::chrono::milliseconds timeout) {
    try {
        capture::PulseConnection connection;
        connection.connect(timeout);
        for (const auto& source : connection.sources()) {
            if (!source.isMonitor) return MicStatus::granted;
        }
    } catch (const std::exception&) {
        // No server to reach: nothing can be recorded.
    }
    return MicStatus::denied;
}

bool PermissionsManager::requestMic() { return micStatus() == MicStatus::granted; }

bool PermissionsManager::requireMic(std::chrono::milliseconds timeout) {
    capture::PulseConnection connection;
    try {
        connection.connect(timeout);
    } catch (const capture::CoreAudioError& error) {
        if (error.status() == PA_ERR_TIMEOUT) throw std::runtime_error(unreachableText(timeout));
        throw std::runtime_error("The PulseAudio sound server couldn't be reached (" +
                                 std::string(pa_strerror(error.status())) + ").");
    }
    try {
        for (const auto& source : connection.sources()) {
            if (!source.isMonitor) return true;
        }
    } catch (const capture::CoreAudioError& error) {
        if (error.status() == PA_ERR_TIMEOUT) throw std::runtime_error(unreachableText(timeout));
        throw;
    }
    return false;
}

std::string PermissionsManager::unreachableText(std::chrono::milliseconds timeout) {
    const auto tenths = (timeout.count() + 50) / 100;
    std::string amount = std::to_string(tenths / 10);
    if (tenths % 10 != 0) amount += "." + std::to_string(tenths % 10);
    return "The PulseAudio sound server didn't answer within " + amount + (tenths == 10 ? " second." : " seconds.");
}

void PermissionsManager::checkMic(QObject* context, std::function<void(MicStatus)> done,
                                  std::chrono::milliseconds timeout) {
    runOnPool<MicStatus>(context, [timeout] { return micStatus(timeout); }, std::move(done));
}

// pavucontrol's tabs: 2 is the programs that record, 4 the input devices.
void PermissionsManager::openMicrophoneSettings() {
    open({{"gnome-control-center", {"sound"}}, {"pavucontrol", {"--tab=4"}}, {"systemsettings", {"kcm_pulseaudio"}}});
}

void PermissionsManager::openSystemAudioSettings() {
    open({{"pavucontrol", {"--tab=2"}}, {"gnome-control-center", {"sound"}}, {"systemsettings", {"kcm_pulseaudio"}}});
}

bool PermissionsManager::open(const std::vector<SettingsCommand>& candidates) {
    for (const auto& candidate : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromStdString(candidate.program));
        if (program.isEmpty()) continue;
        QStringList arguments;
        for (const auto& argument : candidate.arguments) arguments << QString::fromStdString(argument);
        return QProcess::startDetached(program, arguments);
    }
    return false;
}

}  // namespace quorvane::permissions
