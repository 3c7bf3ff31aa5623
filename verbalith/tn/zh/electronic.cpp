#include "verbalith/tn/zh/electronic.hpp"

#include "verbalith/tn/shared/electronic_spelling.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::electronic {

namespace {

const ElectronicWords& words() {
    static const ElectronicWords chinese{" dian ", "gang", "xie gang", "mao hao", "xia hua xian", "bo lang hao",
                                         digit_words()};
    return chinese;
}

constexpr SpokenScheme schemes[] = {{"https://", "h t t p s mao hao xie gang xie gang"},
                                    {"http://", "h t t p mao hao xie gang xie gang"}};

}  // namespace

std::optional<std::string> spell_electronic(std::string_view text) {
    return tn::spell_electronic(text, words());
}

std::optional<std::string> spell_domain(std::string_view text) {
    return tn::spell_domain(text, words());
}

std::optional<std::string> parse(std::string_view span) {
    return read_address(span, words(), schemes);
}

}  // namespace verbalith::tn::zh::electronic
