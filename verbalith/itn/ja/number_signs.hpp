// Japanese spoken-to-written signs around a number the passes before wrote in digits:
// マイナス and プラス before it, パーセント after it ("マイナス二十パーセント" is -20%,
// "プラス五十パーセント" +50%). The words stay where no digit stands beside them
// ("マイナスの影響", "パーセントで表す").
#pragma once

#include <string>
#include <string_view>

namespace verbalith::itn::ja::number_signs {

std::string process(std::string_view text);

}  // namespace verbalith::itn::ja::number_signs
