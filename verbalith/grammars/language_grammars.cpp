#include "verbalith/grammars/language_grammars.hpp"

#include <fst/arcsort.h>
#include <fst/compose.h>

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

std::vector<int> digitBytes() {
    return bytesWhere([](int b) { return b >= '0' && b <= '9'; });
}

std::vector<int> nonzeroDigitBytes() {
    return bytesWhere([](int b) { return b >= '1' && b <= '9'; });
}

std::string threeDigits(int value) {
    std::string s = std::to_string(value);
    return std::string(3 - s.size(), '0') + s;
}

Transducer repeat(const Transducer& part, int times) {
    std::vector<Transducer> parts(static_cast<std::size_t>(times), part);
    return concat(std::move(parts));
}

Transducer compose(const Transducer& a, const Transducer& b) {
    Transducer left = a, right = b;
    ::fst::ArcSort(&left, ::fst::OLabelCompare<Arc>());
    ::fst::ArcSort(&right, ::fst::ILabelCompare<Arc>());
    Transducer out;
    ::fst::Compose(left, right, &out);
    return optimize(out);
}

Transducer significantUpTo18() {
    const Transducer digit = anyOf(digitBytes());
    const Transducer nonzero = anyOf(nonzeroDigitBytes());
    const Transducer stripZeros = unionOf({concat({star(erase("0")), nonzero, star(digit)}),
                                           concat({star(erase("0")), accept("0")})});
    Transducer upTo18 = digit;
    for (int i = 1; i < 18; ++i) upTo18 = unionOf({upTo18, repeat(digit, i + 1)});
    return compose(optimize(stripZeros), optimize(upTo18));
}

Transducer groupWords(bool full, const std::function<std::string(int)>& words) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q = full ? 0 : 1; q < 1000; ++q) pairs.emplace_back(full ? threeDigits(q) : std::to_string(q), words(q));
    return rewrites(pairs);
}

Transducer whitelistKeys(const WhitelistEntries& entries) {
    std::vector<Transducer> keys;
    for (const auto& entry : entries) keys.push_back(accept(entry.first));
    return concat({insert("whitelist { value: \""), optimize(unionOf(std::move(keys))), insert("\" }")});
}

Transducer whitelistSpoken(const WhitelistEntries& entries) {
    return rewrites(entries);
}

LanguageGrammars passThroughGrammars(bool withPost) {
    const Transducer word = token(name(plus(anyOf(bytesWhere([](int b) { return !isAsciiWhiteSpace(b); })))));
    LanguageGrammars grammars{sentence(word), optimize(verbalizeName()), std::nullopt, optimize(word), {verbalizeName()}};
    if (withPost) grammars.post = identity();
    return grammars;
}

}  // namespace verbalith::grammars
