#include "app/ui/shell/app_commands.hpp"

#include "app/diagnostics/file_browser.hpp"
#include "app/ui/common/failure_alert.hpp"
#include "app/ui/common/view_text.hpp"

namespace quorvane::ui {

using Kind = app::AppState::Phase::Kind;

QString AppCommands::recordingTitle(const app::AppState::Phase& phase) {
    return phase.kind() == Kind::recording ? QStringLiteral("Stop &Recording") : QStringLiteral("Start &Recording");
}

bool AppCommands::recordingEnabled(const app::AppState::Phase& phase) {
    return phase.kind() != Kind::starting && phase.kind() != Kind::stopping;
}

std::vector<AppCommands::Menu> AppCommands::menus(app::AppState& state,
                                                  std::function<void(const std::string&)> openWindow,
                                                  std::function<void()> quit) {
    auto* target = &state;
    auto& updater = state.updater();
    return {
        {QStringLiteral("&Quorvane"),
         {
             {QStringLiteral("&About Quorvane"), true,
              [target] {
                  target->setSettingsTab(app::SettingsView::Page::about);
                  target->setWindowRequest("settings");
              }},
             {QStringLiteral("&Check for Updates…"), updater.canCheckForUpdates(), [&updater] { updater.checkForUpdates(); }},
             {QStringLiteral("&Settings…"), true, [target] { target->setWindowRequest("settings"); },
              QKeySequence(Qt::CTRL | Qt::Key_Comma)},
             {QStringLiteral("Set &Up…"), true, [openWindow] { openWindow("setup"); }},
             {QStringLiteral("&Quit Quorvane"), true, std::move(quit), QKeySequence(Qt::CTRL | Qt::Key_Q)},
         }},
        {QStringLiteral("&Recording"),
         {
             {recordingTitle(state.phase()), recordingEnabled(state.phase()), [target] { target->toggle(); }},
             {QStringLiteral("&Open Recordings Folder"), true,
              [target] {
                  const auto alert = [](const std::string& why) {
                      showFailureAlert(nullptr, QStringLiteral("Couldn't Open the Folder"), qstr(why));
                  };
                  if (!target->openRecordingsFolder(alert)) alert(std::string(diagnostics::noOpenerText));
              }},
         }},
        {QStringLiteral("&Help"), {{QStringLiteral("Send &Feedback…"), true, [openWindow] { openWindow("feedback"); }}}},
    };
}

}  // namespace quorvane::ui
