#include "verbalith/tn/zh/electronic.hpp"

#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::electronic {

const ElectronicWords& words() {
    static const ElectronicWords chinese{" dian ", "gang", "xie gang", "mao hao", "xia hua xian", "bo lang hao", digit_words()};
    return chinese;
}

std::optional<std::string> parse(std::string_view span) { return read_address(span, words()); }

}  // namespace verbalith::tn::zh::electronic
