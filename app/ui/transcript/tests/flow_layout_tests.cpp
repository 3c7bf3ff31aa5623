#include <gtest/gtest.h>

#include <QSpacerItem>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "app/ui/transcript/flow_layout.hpp"

namespace quorvane::ui {
namespace {

struct FitCase {
    const char* name;
    std::vector<QSizeF> items;
    std::optional<double> width;
    QSizeF expected;
};

class FlowFit : public testing::TestWithParam<FitCase> {};

TEST_P(FlowFit, ReportsTheSizeTheItemsNeed) {
    const FlowLayout layout(10, 6);
    EXPECT_EQ(layout.sizeThatFits(GetParam().width, GetParam().items), GetParam().expected) << GetParam().name;
}

const std::vector<QSizeF> threeOf40 = {{40, 20}, {40, 20}, {40, 20}};

INSTANTIATE_TEST_SUITE_P(Sizes, FlowFit, testing::Values(
    FitCase{"no items", {}, 100, {0, 0}},
    FitCase{"no items, no width", {}, std::nullopt, {0, 0}},
    FitCase{"unspecified width keeps one line", threeOf40, std::nullopt, {140, 20}},
    FitCase{"infinite width is unspecified", threeOf40, std::numeric_limits<double>::infinity(), {140, 20}},
    FitCase{"right edge exactly on the width", threeOf40, 140, {140, 20}},
    FitCase{"one point short wraps the last", threeOf40, 139, {90, 46}},
    FitCase{"zero width stacks everything", threeOf40, 0, {0, 72}},
    FitCase{"an item wider than the width sticks out", {{40, 10}, {200, 12}}, 100, {100, 28}},
    FitCase{"the tallest item sets the line", {{10, 5}, {10, 30}, {10, 8}}, 35, {30, 44}}));

TEST(FlowLayout, WrapsToTheLeftEdgeBelowTheTallestItemOfTheLine) {
    const FlowLayout layout(10, 6);
    const std::vector<QRectF> frames = layout.frames({{40, 20}, {40, 30}, {40, 20}}, 139);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], QRectF(0, 0, 40, 20));
    EXPECT_EQ(frames[1], QRectF(50, 0, 40, 30)) << "items share their line's top edge";
    EXPECT_EQ(frames[2], QRectF(0, 36, 40, 20));
}

TEST(FlowLayout, AZeroWidthItemWithoutSpacingNeverPushesTheNextOne) {
    const FlowLayout layout(0, 4);
    const std::vector<QRectF> frames = layout.frames({{0, 10}, {500, 10}}, 100);
    EXPECT_EQ(frames[1], QRectF(0, 0, 500, 10)) << "x stays 0, so the wide item is still first on its line";
}

TEST(FlowLayout, PlacesItemsInItsBoundsAndAnswersHeightForWidth) {
    FlowLayout layout(10, 6);
    auto* a = new QSpacerItem(40, 20);
    auto* b = new QSpacerItem(40, 20);
    auto* c = new QSpacerItem(40, 20);
    for (QSpacerItem* item : {a, b, c}) layout.addItem(item);
    layout.setContentsMargins(2, 3, 0, 0);

    EXPECT_EQ(layout.sizeHint(), QSize(142, 23));
    EXPECT_EQ(layout.heightForWidth(141), 3 + 46) << "139 wide inside the margins wraps the third item";
    EXPECT_EQ(layout.minimumSize(), QSize(42, 23));

    layout.setGeometry(QRect(100, 200, 141, 60));
    EXPECT_EQ(a->geometry(), QRect(102, 203, 40, 20));
    EXPECT_EQ(b->geometry(), QRect(152, 203, 40, 20));
    EXPECT_EQ(c->geometry(), QRect(102, 229, 40, 20));

    EXPECT_EQ(layout.takeAt(1), b);
    delete b;
    layout.setGeometry(QRect(0, 0, 92, 60));
    EXPECT_EQ(c->geometry(), QRect(52, 3, 40, 20)) << "a removed item frees its place";
}

}  // namespace
}  // namespace quorvane::ui
