#include <gtest/gtest.h>

#include "app/app/observation.hpp"

namespace quorvane::app {
namespace {

TEST(Observation, FiresOnceOnTheFirstRealChangeOfAValueRead) {
    Observed<int> read(1);
    Observed<int> unread(1);
    int changes = 0;
    withObservationTracking([&] { (void)read.get(); }, [&] { ++changes; });

    unread.set(2);
    read.set(1);  // equal: stored silently
    EXPECT_EQ(changes, 0);
    read.set(2);
    read.set(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(read.get(), 3);
}

TEST(Observation, EachTrackingSeesOnlyItsOwnReads) {
    Observed<bool> a(false);
    Observed<bool> b(false);
    int aChanges = 0;
    int bothChanges = 0;
    withObservationTracking([&] { (void)a.get(); }, [&] { ++aChanges; });
    withObservationTracking(
        [&] {
            (void)a.get();
            (void)b.get();
        },
        [&] { ++bothChanges; });
    b.set(true);
    EXPECT_EQ(aChanges, 0);
    EXPECT_EQ(bothChanges, 1);
    a.set(true);
    EXPECT_EQ(aChanges, 1);
    EXPECT_EQ(bothChanges, 1);
}

}  // namespace
}  // namespace quorvane::app
