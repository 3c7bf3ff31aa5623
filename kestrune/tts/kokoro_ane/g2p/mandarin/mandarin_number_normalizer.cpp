#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_number_normalizer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <unicode/uchar.h>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

constexpr std::array<std::string_view, 10> digits = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 4> groupUnits = {"", "万", "亿", "兆"};

// An optional ASCII sign and ASCII digits only, within range.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

using Groups = std::vector<std::string>;  // [0] whole match, then each capture group ("" when absent)

struct Rule {
    platform::unicode::Regex pattern;
    std::function<std::string(const Groups&)> transform;
};

std::string fourDigitChunk(int value, bool isHighest) {
    if (value == 0) return {};
    const int d3 = value / 1000, d2 = value / 100 % 10, d1 = value / 10 % 10, d0 = value % 10;
    std::string out;
    const auto ones = [&] {
        if (d0 > 0) out += digits[d0];
    };
    const auto tens = [&] {
        out += digits[d1];
        out += "十";
        ones();
    };
    const auto hundreds = [&] {
        out += digits[d2];
        out += "百";
        if (d1 > 0) {
            tens();
        } else if (d0 > 0) {
            out += "零";
            ones();
        }
    };
    if (value >= 1000) {
        out += digits[d3];
        out += "千";
        if (d2 > 0) {
            hundreds();
        } else if (d1 > 0) {
            out += "零";
            tens();
        } else if (d0 > 0) {
            out += "零";
            ones();
        }
    } else if (d2 > 0) {
        hundreds();
    } else if (d1 > 0) {
        // A leading ten is read 十, not 一十: 15 is 十五.
        if (d1 == 1 && isHighest) {
            out += "十";
            ones();
        } else {
            tens();
        }
    } else {
        ones();
    }
    return out;
}

std::string cardinalMagnitude(std::uint64_t value) {
    if (value == 0) return std::string(digits[0]);
    std::vector<int> groups;  // lowest first
    for (auto rest = value;; rest /= 10000) {
        groups.push_back(static_cast<int>(rest % 10000));
        if (rest < 10000) break;
    }
    if (groups.size() > groupUnits.size()) return MandarinNumberNormalizer::digitString(std::to_string(value));
    std::string out;
    bool written = false;
    for (auto i = groups.size(); i-- > 0;) {
        if (groups[i] == 0) continue;
        if (written && groups[i] < 1000) out += "零";
        out += fourDigitChunk(groups[i], !written);
        out += groupUnits[i];
        written = true;
    }
    return out;
}

// The cardinal of a whole signed 64-bit integer in ASCII; any other text unchanged.
std::string intToHanzi(std::string_view text) {
    const auto value = parseInt64(text);
    return value ? MandarinNumberNormalizer::cardinal(*value) : std::string(text);
}

}  // namespace

std::string MandarinNumberNormalizer::cardinal(std::int64_t value) {
    if (value < 0) return "负" + cardinalMagnitude(0 - static_cast<std::uint64_t>(value));
    return cardinalMagnitude(static_cast<std::uint64_t>(value));
}

std::string MandarinNumberNormalizer::digitString(std::string_view text) {
    std::string out;
    for (const auto character : platform::unicode::graphemes(text)) {
        if (character == "-") {
            out += "负";
        } else if (character == ".") {
            out += "点";
        } else {
            std::size_t position = 0;
            const auto scalar = platform::unicode::decodeNext(character, position);
            if (position != character.size()) continue;
            const double number = u_getNumericValue(static_cast<UChar32>(scalar));
            if (number != U_NO_NUMERIC_VALUE && number >= 0 && number <= 9 && std::floor(number) == number)
                out += digits[static_cast<std::size_t>(number)];
        }
    }
    return out;
}

std::string MandarinNumberNormalizer::decimal(std::string_view text) {
    const auto point = text.find('.');
    const auto integerPart = text.substr(0, point);
    const auto value = parseInt64(integerPart);
    const auto integerReading = value ? cardinal(*value) : digitString(integerPart);
    if (point == std::string_view::npos) return integerReading;
    auto fraction = text.substr(point + 1);
    while (fraction.size() >= 2 && fraction.back() == '0') fraction.remove_suffix(1);
    if (fraction.empty() || fraction == "0") return integerReading;
    return integerReading + "点" + digitString(fraction);
}

std::string MandarinNumberNormalizer::normalize(std::string_view text) {
    using G = const Groups&;
    const auto Y = [](std::string_view t) { return digitString(t); };
    const auto I = [](std::string_view t) { return intToHanzi(t); };
    const auto D = [](std::string_view t) { return decimal(t); };
    static const std::vector<Rule> pipeline = [&] {
        std::vector<Rule> rules;
        const auto add = [&](std::string_view pattern, std::function<std::string(G)> transform) {
            try {
                rules.push_back({platform::unicode::Regex(pattern), std::move(transform)});
            } catch (const platform::unicode::RegexError&) {
                // Our own patterns: one that does not compile is a programming error.
                std::fprintf(stderr, "MandarinNumberNormalizer: invalid regex %.*s\n", static_cast<int>(pattern.size()),
                             pattern.data());
                std::abort();
            }
        };
        const auto date = [=](G g) { return Y(g[1]) + "年" + I(g[2]) + "月" + I(g[3]) + "日"; };
        add(R"((\d{4})年(\d{1,2})月(\d{1,2})[日号])", date);
        add(R"((\d{4})年(\d{1,2})月)", [=](G g) { return Y(g[1]) + "年" + I(g[2]) + "月"; });
        add(R"((\d{4})[-/](\d{1,2})[-/](\d{1,2})\b)", date);
        add(R"((\d{4})年)", [=](G g) { return Y(g[1]) + "年"; });
        add(R"((\d{1,2}):(\d{2}):(\d{2}))", [=](G g) { return I(g[1]) + "点" + I(g[2]) + "分" + I(g[3]) + "秒"; });
        add(R"((\d{1,2}):(\d{2}))", [=](G g) { return I(g[1]) + "点" + I(g[2]) + "分"; });
        add(R"([¥￥](\d+(?:\.\d+)?))", [=](G g) { return D(g[1]) + "元"; });
        add(R"(\$(\d+(?:\.\d+)?))", [=](G g) { return D(g[1]) + "美元"; });
        add(R"(€(\d+(?:\.\d+)?))", [=](G g) { return D(g[1]) + "欧元"; });
        add(R"(£(\d+(?:\.\d+)?))", [=](G g) { return D(g[1]) + "英镑"; });
        add(R"((\d+(?:\.\d+)?)%)", [=](G g) { return "百分之" + D(g[1]); });
        add(R"((\d+)/(\d+))", [=](G g) { return I(g[2]) + "分之" + I(g[1]); });
        add(R"(\d+\.\d+)", [=](G g) { return D(g[0]); });
        add(R"(\d+)", [=](G g) { return I(g[0]); });
        return rules;
    }();

    std::string current(text);
    for (const auto& rule : pipeline) {
        const auto matches = rule.pattern.matches(current);
        if (matches.empty()) continue;
        std::string next;
        std::size_t copied = 0;
        for (const auto& match : matches) {
            Groups groups;
            for (const auto& group : match.groups)
                groups.push_back(group ? current.substr(group->lower, group->upper - group->lower) : std::string());
            next.append(current, copied, match.range().lower - copied);
            next += rule.transform(groups);
            copied = match.range().upper;
        }
        next.append(current, copied);
        current = std::move(next);
    }
    return current;
}

}  // namespace kestrune::tts
