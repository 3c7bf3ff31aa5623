#include "app/app/update_feed.hpp"

#include <pugixml.hpp>

#include <charconv>

namespace quorvane::app {
namespace {

// The attribute `local` of our namespace, whatever prefix the feed bound to it.
std::string ourAttribute(const pugi::xml_node& node, const std::string& prefix, const char* local) {
    return node.attribute((prefix + ":" + local).c_str()).as_string();
}

std::string prefixOfOurNamespace(const pugi::xml_node& root) {
    for (pugi::xml_node node = root; node; node = node.parent()) {
        for (const auto& attribute : node.attributes()) {
            const std::string name = attribute.name();
            if (name.rfind("xmlns:", 0) == 0 && attribute.value() == UpdateFeed::xmlNamespace) return name.substr(6);
        }
    }
    return "qvn";
}

}  // namespace

std::vector<UpdateItem> UpdateFeed::parse(std::string_view xml) {
    pugi::xml_document document;
    // No entity expansion beyond XML's own: pugixml never fetches anything.
    const auto parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
    const pugi::xml_node channel = document.child("rss").child("channel");
    if (!parsed || !channel) throw UpdateError("The update feed couldn't be read.");

    const std::string prefix = prefixOfOurNamespace(document.child("rss"));
    std::vector<UpdateItem> items;
    for (const auto& node : channel.children("item")) {
        const pugi::xml_node enclosure = node.child("enclosure");
        UpdateItem item;
        item.version = ourAttribute(enclosure, prefix, "version");
        item.displayVersion = ourAttribute(enclosure, prefix, "shortVersionString");
        item.signature = ourAttribute(enclosure, prefix, "signature");
        item.url = enclosure.attribute("url").as_string();
        item.length = enclosure.attribute("length").as_ullong();
        item.infoURL = node.child("link").text().as_string();
        if (item.displayVersion.empty()) item.displayVersion = item.version;
        if (item.version.empty() || item.url.rfind("https://", 0) != 0) continue;
        items.push_back(std::move(item));
    }
    return items;
}

int UpdateFeed::compareVersions(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        unsigned long long left = 0;
        unsigned long long right = 0;
        const auto l = std::from_chars(a.data(), a.data() + a.size(), left);
        const auto r = std::from_chars(b.data(), b.data() + b.size(), right);
        if (left != right) return left < right ? -1 : 1;
        a.remove_prefix(static_cast<std::size_t>(l.ptr - a.data()));
        b.remove_prefix(static_cast<std::size_t>(r.ptr - b.data()));
        // Skip the separator (or anything that is not a number).
        if (!a.empty()) a.remove_prefix(1);
        if (!b.empty()) b.remove_prefix(1);
    }
    return 0;
}

std::optional<UpdateItem> UpdateFeed::newest(const std::vector<UpdateItem>& items, std::string_view currentBuild) {
    std::optional<UpdateItem> best;
    for (const auto& item : items) {
        if (compareVersions(item.version, currentBuild) <= 0) continue;
        if (!best || compareVersions(item.version, best->version) > 0) best = item;
    }
    return best;
}

}  // namespace quorvane::app
