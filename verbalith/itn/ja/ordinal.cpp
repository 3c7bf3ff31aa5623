#include "verbalith/itn/ja/ordinal.hpp"

#include "verbalith/itn/ja/cardinal.hpp"

namespace verbalith::itn::ja::ordinal {

namespace {

constexpr std::string_view dai = "第";

}  // namespace

std::string process(std::string_view text) {
    std::string counted = cardinal::convert_before(text, "番目");
    if (counted.find(dai) == std::string::npos) return counted;
    const std::string_view rest = counted;
    std::string out;
    std::size_t cursor = 0;
    for (std::size_t at = rest.find(dai); at != std::string_view::npos; at = rest.find(dai, cursor)) {
        out += rest.substr(cursor, at + dai.size() - cursor);
        cursor = at + dai.size();
        const std::size_t run = cardinal::leading_numeral_run(rest.substr(cursor));
        out += cardinal::digits_or_run(rest.substr(cursor, run));
        cursor += run;
    }
    out += rest.substr(cursor);
    return out;
}

}  // namespace verbalith::itn::ja::ordinal
