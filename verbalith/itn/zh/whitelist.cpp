#include "verbalith/itn/zh/whitelist.hpp"

#include <algorithm>

#include "platform/unicode/text_search.hpp"

namespace verbalith::itn::zh::whitelist {

const std::vector<std::pair<std::string_view, std::string_view>>& phrases() {
    static const std::vector<std::pair<std::string_view, std::string_view>> ordered = [] {
        std::vector<std::pair<std::string_view, std::string_view>> stored = {
            {"人力资源", "HR"},         {"自动取款机", "ATM"},     {"首席执行官", "CEO"},
            {"美国研究生入学考试", "GRE"}, {"研究生管理专业入学考试", "GMAT"}, {"全球定位系统", "GPS"},
            {"刷卡机", "POS机"},        {"数位多功能光碟", "DVD"},  {"镭射唱片", "CD"},
            {"通用串行总线", "USB"},     {"统一资源定位符", "URL"},  {"虚拟专用网络", "VPN"},
            {"网络互联协议", "IP"},      {"脱氧核糖核酸", "DNA"},    {"核糖核酸", "RNA"},
            {"平均学分绩点", "GPA"},     {"发光二极管", "LED"},      {"可移植文档格式", "PDF"},
            {"社会性网络服务", "SNS"},   {"博士", "PhD"},
        };
        std::stable_sort(stored.begin(), stored.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return stored;
    }();
    return ordered;
}

std::string process(std::string_view text) {
    std::string out(text);
    for (const auto& [phrase, abbreviation] : phrases()) out = platform::unicode::replacingBytes(out, phrase, abbreviation);
    return out;
}

}  // namespace verbalith::itn::zh::whitelist
