#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app/update_item.hpp"

namespace quorvane::app {

// The update feed: an RSS document whose items each carry one release in an
// enclosure with our attributes (namespace "https://quorvane.app/xml/updates"):
//
//   <item><title>Quorvane 1.4</title><link>https://…/1.4</link>
//     <enclosure url="https://…/quorvane-1.4.deb" length="123" type="application/octet-stream"
//                qvn:version="212" qvn:shortVersionString="1.4" qvn:signature="Base64…"/></item>
//
// Items without a version or an https package are skipped.
struct UpdateFeed {
    static constexpr std::string_view xmlNamespace = "https://quorvane.app/xml/updates";

    // Throws UpdateError when the text is no RSS document.
    static std::vector<UpdateItem> parse(std::string_view xml);
    // The newest item whose version is above `currentBuild`, if any.
    static std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, std::string_view currentBuild);
    // Compares dotted numeric versions ("1.10" > "1.9"); negative, zero or positive.
    static int compareVersions(std::string_view a, std::string_view b);
};

}  // namespace quorvane::app
