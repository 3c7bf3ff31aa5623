#include "verbalith/itn/ja/date.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::date {

namespace {

constexpr std::string_view range = "から";

// The short form of a weekday right after the day of a date ("三日月曜日" is "三日(月)");
// a weekday standing alone ("今日は月曜日です") stays as it is.
std::string shortenWeekdays(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> weekdays[] = {
        {"月曜日", "(月)"}, {"火曜日", "(火)"}, {"水曜日", "(水)"}, {"木曜日", "(木)"},
        {"金曜日", "(金)"}, {"土曜日", "(土)"}, {"日曜日", "(日)"},
    };
    if (text.find("曜日") == std::string_view::npos) return std::string(text);
    constexpr std::string_view day = "日";
    const auto afterDayOfMonth = [&](std::string_view before) {
        if (!before.ends_with(day)) return false;
        before.remove_suffix(day.size());
        return cardinal::trailing_numeral_run(before) > 0 || (!before.empty() && before.back() >= '0' && before.back() <= '9');
    };
    std::string out;
    std::size_t position = 0;
    while (position < text.size()) {
        bool shortened = false;
        for (const auto& [name, written] : weekdays) {
            if (!text.substr(position).starts_with(name) || !afterDayOfMonth(text.substr(0, position))) continue;
            out += written;
            position += name.size();
            shortened = true;
            break;
        }
        if (shortened) continue;
        std::size_t next = position;
        platform::unicode::decodeNext(text, next);
        out += text.substr(position, next - position);
        position = next;
    }
    return out;
}

// "三から五日": both ends numbers and a day, month or decade right after the second.
std::string writeRanges(std::string&& whole) {
    // Most texts hold no から: moved on as they stand.
    if (whole.find(range) == std::string::npos) return std::move(whole);
    const std::string_view text = whole;
    std::string out;
    std::size_t cursor = 0;
    for (std::size_t at = text.find(range); at != std::string_view::npos; at = text.find(range, cursor)) {
        const std::string_view before = text.substr(cursor, at - cursor);
        const std::string_view after = text.substr(at + range.size());
        const std::size_t firstRun = cardinal::trailing_numeral_run(before);
        const std::size_t secondRun = cardinal::leading_numeral_run(after);
        const std::optional<std::uint64_t> from =
            firstRun == 0 ? std::nullopt : cardinal::kanji_to_number(before.substr(before.size() - firstRun));
        const std::optional<std::uint64_t> to =
            secondRun == 0 ? std::nullopt : cardinal::kanji_to_number(after.substr(0, secondRun));
        const std::string_view unit = after.substr(secondRun);
        if (!from || !to || !(unit.starts_with("日") || unit.starts_with("月") || unit.starts_with("年代"))) {
            out += before;
            out += range;
            cursor = at + range.size();
            continue;
        }
        out += before.substr(0, before.size() - firstRun);
        out += std::to_string(*from) + "〜" + std::to_string(*to);
        cursor = at + range.size() + secondRun;
    }
    out += text.substr(cursor);
    return out;
}

}  // namespace

std::string process_suffix(std::string_view text, std::string_view suffix) {
    return cardinal::convert_before(text, suffix);
}

std::string process(std::string_view text) {
    std::string out = writeRanges(shortenWeekdays(text));
    cardinal::convert_before_in_place(out, "世紀");
    cardinal::convert_before_in_place(out, "年代");
    cardinal::convert_before_in_place(out, "年", "代");
    cardinal::convert_before_in_place(out, "月");
    cardinal::convert_before_in_place(out, "日");
    return out;
}

}  // namespace verbalith::itn::ja::date
