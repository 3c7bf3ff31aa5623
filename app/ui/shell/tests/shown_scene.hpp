// Opening a scene the way a test needs it: on screen before the test looks at it.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <string>

#include "app/ui/shell/scene_registry.hpp"

namespace quorvane::ui::testing_support {

// Opens scene `id` and waits until its window is exposed.
inline QWidget& openShown(SceneRegistry& scenes, const std::string& id) {
    scenes.open(id);
    QWidget* window = scenes.window(id);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
}

}  // namespace quorvane::ui::testing_support
