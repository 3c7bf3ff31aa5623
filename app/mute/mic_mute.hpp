#pragma once

#include <QObject>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/diagnostics/clock.hpp"
#include "app/mute/mic_mute_backend.hpp"
#include "platform/base/preferences.hpp"

namespace quorvane::mute {

// Mutes and unmutes every microphone of the machine at once, for the mute
// hotkey and the menu's microphone switch. Each device is muted through its
// mute switch, else by volume 0; what was changed is kept as restore records in
// the preferences ("MicMute.mutedByUs"), so a device left muted by a crash is
// restored at the next launch. A device plugged in while muted is muted too,
// and a mute state changed by another program is adopted.
//
// Main thread only. Signals fire only when a value really changes.
//
// Launch: `start()` (observes the devices and reconciles once). Quit, SIGTERM
// and logout included: `unmuteOurs()` from the quit handler (see
// TerminationSignals), so no microphone stays muted by us.
class MicMute : public QObject {
    Q_OBJECT

public:
    enum class Status { off, on, partial };

    // What to do to give a device back: switch its mute off, or set this volume.
    struct Restore {
        enum class Case { unmute, volume };
        Case kind = Case::unmute;
        float volume = 0;  // `volume` only

        static Restore unmute() { return {}; }
        static Restore volumeOf(float value) { return {Case::volume, value}; }
        friend bool operator==(const Restore& a, const Restore& b) {
            return a.kind == b.kind && (a.kind == Case::unmute || a.volume == b.volume);
        }
    };

    static constexpr const char* enabledKey = "MicMute.enabled";
    static constexpr const char* mutedByUsKey = "MicMute.mutedByUs";
    static constexpr const char* warnedDevicesKey = "MicMute.warnedDevices";
    static constexpr std::chrono::milliseconds reconcileDelay{250};

    // Reads the feature switch; touches no device.
    MicMute(std::shared_ptr<MicMuteBackend> backend, std::shared_ptr<platform::Preferences> defaults,
            diagnostics::Clock& clock, QObject* parent = nullptr);
    ~MicMute() override;

    // Observes the devices (a burst of changes gives one reconcile 0.25 s after
    // its first change), then reconciles once, which restores what an earlier
    // run left muted.
    void start();
    void reconcile();
    // Mutes or unmutes every input device; nothing while the feature is off.
    void setMuted(bool muted);
    void setEnabled(bool enabled);
    // Gives back every present device that has a restore record.
    void unmuteOurs();

    bool isEnabled() const { return isEnabled_; }
    bool isMuted() const { return isMuted_; }
    Status status() const { return status_; }
    // Names of the present devices without mute or volume control.
    const std::vector<std::string>& unmutableDevices() const { return unmutableDevices_; }
    // Names to warn the user about, each once ever.
    const std::vector<std::string>& unsupportedWarning() const { return unsupportedWarning_; }
    // The user dismissed the warning with an empty list; signals a real change.
    void setUnsupportedWarning(std::vector<std::string> names);
    // Muted, but some microphones are not.
    bool isPartial() const { return isMuted_ && (status_ == Status::partial || !unmutableDevices_.empty()); }

    // The restore records as stored; an undecodable value reads as none.
    std::map<std::string, Restore> mutedByUs() const;

signals:
    void isEnabledChanged(bool enabled);
    void isMutedChanged(bool muted);
    void statusChanged(quorvane::mute::MicMute::Status status);
    void unmutableDevicesChanged();
    void unsupportedWarningChanged();

private:
    void scheduleReconcile();
    void mute(const InputDevice& device);
    void unmute(const InputDevice& device);
    void updateStatus(bool adopt);
    void remember(std::optional<Restore> record, const std::string& uid);
    void warnUnsupported(const InputDevice& device);

    void setIsMuted(bool muted);
    void setStatus(Status status);
    void setUnmutableDevices(std::vector<std::string> names);

    bool isEnabled_ = true;
    bool isMuted_ = false;
    Status status_ = Status::off;
    std::vector<std::string> unmutableDevices_;
    std::vector<std::string> unsupportedWarning_;
    std::shared_ptr<MicMuteBackend> backend_;
    std::shared_ptr<platform::Preferences> defaults_;
    diagnostics::Clock& clock_;
    std::set<std::string> known_;
    bool reconcileScheduled_ = false;
    std::unique_ptr<diagnostics::Clock::Scheduled> pendingReconcile_;
};

// For logs and test messages: "off", "on", "partial".
const char* caseName(MicMute::Status status);

}  // namespace quorvane::mute
