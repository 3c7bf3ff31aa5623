#include "verbalith/grammars/language_grammars.hpp"

namespace verbalith::grammars {

namespace {

// The largest byte of well-formed UTF-8.
constexpr int largestByte = 244;

bool isAsciiWhiteSpace(int b) {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

bool isAsciiPunctuation(int b) {
    return (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

std::vector<int> bytesWhere(bool (*keep)(int)) {
    std::vector<int> out;
    for (int b = 1; b <= largestByte; ++b) {
        if (keep(b)) out.push_back(b);
    }
    return out;
}

}  // namespace

std::vector<int> letterBytes() {
    return bytesWhere([](int b) { return !isAsciiWhiteSpace(b) && !isAsciiPunctuation(b) && !(b >= '0' && b <= '9'); });
}

std::vector<int> punctuationBytes() {
    return bytesWhere(isAsciiPunctuation);
}

Transducer token(const Transducer& record) {
    return concat({insert("tokens { "), record, insert(" } ")});
}

Transducer name(const Transducer& value) {
    return concat({insert("name: \""), value, insert("\"")});
}

Transducer sentence(const Transducer& word) {
    const Transducer space = deleteAnyOf(bytesWhere(isAsciiWhiteSpace));
    const Transducer words = concat({word, star(concat({plus(space), word}))});
    return optimize(concat({star(space), words, star(space)}));
}

Transducer verbalizeName() {
    const Transducer value = plus(anyOf(bytesWhere([](int b) { return b != ' '; })));
    return concat({erase(" tokens { name: \""), value, erase("\"  } ")});
}

Transducer identity() {
    return optimize(plus(anyOf(bytesWhere([](int) { return true; }))));
}

LanguageGrammars passThroughGrammars(bool withPost) {
    const Transducer word = token(name(plus(anyOf(bytesWhere([](int b) { return !isAsciiWhiteSpace(b); })))));
    LanguageGrammars grammars{sentence(word), optimize(verbalizeName()), std::nullopt};
    if (withPost) grammars.post = identity();
    return grammars;
}

}  // namespace verbalith::grammars
