#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/menu_bar/menu_bar_label.hpp"
#include "app/ui/shell/scene_registry.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::ui {
namespace {

using app::AppState;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;

class MenuBarLabelTest : public testing::Test {
protected:
    MenuBarLabelTest() {
        for (const char* id : {"main", "settings"}) {
            scenes.registerView(id, [id] { return new QLabel(QString("scene ") + id); });
        }
    }

    std::unique_ptr<MenuBarLabel> makeLabel() {
        return std::make_unique<MenuBarLabel>(state, [this](const std::string& id) {
            opened.push_back(id);
            scenes.open(id);
        }, harness.preferences);
    }

    StateHarness harness;
    AppState state{harness.environment()};
    SceneRegistry scenes;
    std::vector<std::string> opened;
};

TEST_F(MenuBarLabelTest, ARequestMadeBeforeTheLabelIsCarriedOutWhenItIsCreated) {
    state.setWindowRequest("main");
    const auto label = makeLabel();
    EXPECT_EQ(state.windowRequest(), std::nullopt);
    ASSERT_NE(scenes.window("main"), nullptr);
    EXPECT_TRUE(scenes.window("main")->isVisible());
}

TEST_F(MenuBarLabelTest, RequestsAreClearedAndOpenTheirWindowEvenWhenAlreadyOpen) {
    const auto label = makeLabel();
    state.setWindowRequest("settings");
    EXPECT_EQ(state.windowRequest(), std::nullopt);
    ASSERT_NE(scenes.window("settings"), nullptr);
    EXPECT_EQ(scenes.window("main"), nullptr);

    test_support::AppLogLines log("app");
    state.setWindowRequest("nope");
    EXPECT_EQ(state.windowRequest(), std::nullopt);
    EXPECT_EQ(scenes.windows().size(), 1u);

    state.setWindowRequest("main");
    QWidget* main = scenes.window("main");
    ASSERT_NE(main, nullptr);
    main->lower();
    state.setWindowRequest("main");  // the same id again, window still open: a new request
    EXPECT_EQ(scenes.window("main"), main);
    EXPECT_EQ(opened, (std::vector<std::string>{"settings", "nope", "main", "main"}));
    state.setWindowRequest(std::nullopt);
    EXPECT_EQ(opened.size(), 4u);
}

TEST_F(MenuBarLabelTest, TheIconFollowsThePhaseTheMuteAndTheStoredStyle) {
    const auto label = makeLabel();
    int changes = 0;
    QObject::connect(label.get(), &MenuBarLabel::iconChanged, [&] { ++changes; });
    EXPECT_EQ(label->icon().description, QString::fromUtf8("Quorvane — Idle"));

    state.toggle();
    ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == AppState::Phase::Kind::recording; }));
    EXPECT_EQ(label->icon().symbol, "record.circle.fill");
    EXPECT_FALSE(label->icon().isTemplate);

    // A style chosen in another window shows at once.
    harness.preferences->set(app::SettingsView::recordingIndicatorKey, "outline");
    ASSERT_TRUE(processEventsUntil([&] { return label->icon().symbol == "record.circle"; }));
    EXPECT_TRUE(label->icon().isTemplate);

    state.setMuteEnabled(true);
    state.toggleMute();
    ASSERT_TRUE(processEventsUntil([&] { return state.micMute().isMuted(); }));
    EXPECT_EQ(label->icon().description, QString::fromUtf8("Quorvane — Recording, microphone off"));
    EXPECT_TRUE(label->icon().badge.has_value());
    EXPECT_GE(changes, 4);
}

}  // namespace
}  // namespace quorvane::ui
