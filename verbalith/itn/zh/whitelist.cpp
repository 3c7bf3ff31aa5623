#include "verbalith/itn/zh/whitelist.hpp"

#include <algorithm>

#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"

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

namespace {

// Whether some phrase stands in the text: most texts hold none, and are then copied
// without a search per phrase.
bool holdsPhrase(std::string_view text) {
    static const std::vector<bool> firsts = [] {
        std::vector<bool> marks(0x10000, false);
        for (const auto& [phrase, abbreviation] : phrases()) {
            std::size_t at = 0;
            marks[platform::unicode::decodeNext(phrase, at)] = true;
        }
        return marks;
    }();
    for (std::size_t at = 0; at + 3 <= text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if ((lead & 0xF0) != 0xE0) {
            ++at;
            continue;
        }
        const char32_t c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((static_cast<unsigned char>(text[at + 1]) & 0x3F) << 6) |
                                                 (static_cast<unsigned char>(text[at + 2]) & 0x3F));
        if (firsts[c]) {
            for (const auto& [phrase, abbreviation] : phrases()) {
                if (text.substr(at).starts_with(phrase)) return true;
            }
        }
        at += 3;
    }
    return false;
}

// A phrase that only begins a longer word of its own: a postdoctoral post (博士后) and a
// firm's name (博士伦) hold no doctor's degree.
struct LongerWord {
    std::string_view phrase, continuation;
};
constexpr LongerWord longerWords[] = {{"博士", "后"}, {"博士", "後"}, {"博士", "伦"}, {"博士", "倫"}};

bool beginsALongerWord(std::string_view phrase, std::string_view rest) {
    return std::any_of(std::begin(longerWords), std::end(longerWords),
                       [&](const LongerWord& w) { return w.phrase == phrase && rest.starts_with(w.continuation); });
}

std::string replacingOutsideLongerWords(std::string_view text, std::string_view phrase, std::string_view abbreviation) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + phrase.size())) {
        if (beginsALongerWord(phrase, text.substr(at + phrase.size()))) continue;
        out.append(text, copied, at - copied);
        out += abbreviation;
        copied = at + phrase.size();
    }
    out.append(text, copied);
    return out;
}

}  // namespace

std::string process(std::string_view text) {
    if (!holdsPhrase(text)) return std::string(text);
    std::string out(text);
    for (const auto& entry : phrases()) {
        const auto& [phrase, abbreviation] = entry;
        const bool mayBeginAWord = std::any_of(std::begin(longerWords), std::end(longerWords),
                                               [&entry](const LongerWord& w) { return w.phrase == entry.first; });
        out = mayBeginAWord ? replacingOutsideLongerWords(out, phrase, abbreviation)
                            : platform::unicode::replacingBytes(out, phrase, abbreviation);
    }
    return out;
}

}  // namespace verbalith::itn::zh::whitelist
