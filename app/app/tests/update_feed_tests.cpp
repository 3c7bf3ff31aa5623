#include <gtest/gtest.h>

#include "app/app/update_feed.hpp"

namespace quorvane::app {
namespace {

const char* feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:u="https://quorvane.app/xml/updates">
  <channel>
    <title>Quorvane</title>
    <item><title>1.4</title><link>https://example.org/1.4</link>
      <enclosure url="https://example.org/q-1.4.deb" length="12" u:version="212" u:shortVersionString="1.4"
                 u:signature="c2ln"/></item>
    <item><title>1.10</title>
      <enclosure url="https://example.org/q-1.10.deb" u:version="1010" u:shortVersionString="1.10" u:signature="x"/></item>
    <item><title>plain http</title>
      <enclosure url="http://example.org/q-2.deb" u:version="2000" u:signature="x"/></item>
    <item><title>no version</title><enclosure url="https://example.org/q.deb"/></item>
  </channel>
</rss>)";

TEST(UpdateFeedParse, ReadsOurAttributesUnderAnyPrefixAndSkipsUnsafeOrIncompleteItems) {
    const auto items = UpdateFeed::parse(feed);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].version, "212");
    EXPECT_EQ(items[0].displayVersion, "1.4");
    EXPECT_EQ(items[0].url, "https://example.org/q-1.4.deb");
    EXPECT_EQ(items[0].length, 12u);
    EXPECT_EQ(items[0].signature, "c2ln");
    EXPECT_EQ(items[0].infoURL, "https://example.org/1.4");
    EXPECT_EQ(items[1].displayVersion, "1.10");
}

TEST(UpdateFeedParse, RefusesWhatIsNoFeed) {
    for (const char* text : {"", "<html><body/></html>", "<rss><channel>", "not xml"}) {
        EXPECT_THROW(UpdateFeed::parse(text), UpdateError) << text;
    }
    try {
        UpdateFeed::parse("<rss/>");
    } catch (const UpdateError& error) {
        EXPECT_STREQ(error.what(), "The update feed couldn't be read.");
    }
}

TEST(UpdateFeedVersions, ComparesNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"212", "212", 0}, {"213", "212", 1}, {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0},
                          {"1.2.1", "1.2", 1}, {"9", "10", -1}, {"", "0", 0}};
    for (const auto& [a, b, sign] : cases) {
        const int result = UpdateFeed::compareVersions(a, b);
        EXPECT_EQ((result > 0) - (result < 0), sign) << a << " vs " << b;
    }
}

TEST(UpdateFeedVersions, PicksTheNewestAboveTheCurrentBuild) {
    const auto items = UpdateFeed::parse(feed);
    EXPECT_EQ(UpdateFeed::newest(items, "300")->version, "1010");
    EXPECT_EQ(UpdateFeed::newest(items, "1010"), std::nullopt);
    EXPECT_EQ(UpdateFeed::newest({}, "1"), std::nullopt);
}

}  // namespace
}  // namespace quorvane::app
