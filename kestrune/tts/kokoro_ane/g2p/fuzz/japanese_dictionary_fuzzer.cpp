// Reads arbitrary bytes as the downloaded Japanese dictionary and tokenizes and phonemizes a text
// with it. Input: one byte n, n bytes of text, a little-endian u16 m, m bytes of "sys.dic", the
// rest "unk.dic". The lexicon headers get section sizes that fit their length (the validators'
// refusals have their own tests), so the lookups run on mutated tries, tokens and features;
// "char.bin" has the usual character categories and "matrix.bin" fixed costs for the contexts
// that "sys.dic" names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_g2p.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_mecab_dictionary.hpp"
#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_tokenizer.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_error.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace {

using namespace kestrune::tts;

std::uint32_t get(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void put(std::string& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }

void write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Version 102, the given contexts, and sections that add up to the file's length.
void fitHeader(std::string& lexicon, std::uint32_t left, std::uint32_t right) {
    if (lexicon.size() < 72) return;
    put(lexicon, 4, 102);
    if (get(lexicon, 12) == 0) put(lexicon, 12, 1);
    put(lexicon, 16, left);
    put(lexicon, 20, right);
    const std::uint64_t body = lexicon.size() - 72;
    const std::uint64_t d = get(lexicon, 24) % (body + 1) / 8 * 8;
    const std::uint64_t t = get(lexicon, 28) % (body - d + 1) / 16 * 16;
    put(lexicon, 24, std::uint32_t(d));
    put(lexicon, 28, std::uint32_t(t));
    put(lexicon, 32, std::uint32_t(body - d - t));
}

// IPADIC's categories: name, code point ranges, invoke, group, length.
std::string characterCategories() {
    struct Category {
        const char* name;
        char32_t first, last;
        std::uint32_t invoke, group, length;
    };
    const Category categories[] = {
        {"DEFAULT", 0, 0, 0, 1, 0},          {"SPACE", 0x20, 0x20, 0, 1, 0},     {"KANJI", 0x4E00, 0x9FFF, 0, 0, 2},
        {"SYMBOL", 0x21, 0x2F, 1, 1, 0},     {"NUMERIC", 0x30, 0x39, 1, 1, 0},   {"ALPHA", 0x41, 0x7A, 1, 1, 0},
        {"HIRAGANA", 0x3041, 0x309F, 0, 1, 2}, {"KATAKANA", 0x30A1, 0x30FF, 1, 1, 2},
    };
    const std::uint32_t count = std::size(categories);
    std::string bytes(4 + 32 * count + 4 * 0x10000, '\0');
    put(bytes, 0, count);
    for (std::uint32_t index = 0; index < count; ++index)
        std::memcpy(bytes.data() + 4 + 32 * index, categories[index].name, std::strlen(categories[index].name));
    for (std::uint32_t scalar = 0; scalar < 0x10000; ++scalar) {
        std::uint32_t index = 0;
        for (std::uint32_t k = 1; k < count; ++k)
            if (scalar >= categories[k].first && scalar <= categories[k].last) index = k;
        const Category& category = categories[index];
        put(bytes, 4 + 32 * count + 4 * scalar,
            (1u << index) | index << 18 | category.length << 26 | category.group << 30 | category.invoke << 31);
    }
    return bytes;
}

std::string connectionMatrix(std::uint16_t left, std::uint16_t right) {
    std::string bytes(4 + 2 * std::size_t(left) * right, '\0');
    std::memcpy(bytes.data(), &left, 2);
    std::memcpy(bytes.data() + 2, &right, 2);
    for (std::size_t k = 0; k < std::size_t(left) * right; ++k) {
        const auto cost = std::int16_t(k * 7919 % 401) - 200;
        std::memcpy(bytes.data() + 4 + 2 * k, &cost, 2);
    }
    return bytes;
}

// The words cover the text in order, with only whitespace between them.
void checkCovers(std::string_view text, const std::vector<JapaneseTokenizer::Word>& words) {
    std::size_t position = 0;
    const auto skipWhitespace = [&] {
        while (position < text.size()) {
            std::size_t next = position;
            if (!platform::unicode::isWhiteSpace(platform::unicode::decodeNext(text, next))) return;
            position = next;
        }
    };
    for (const auto& word : words) {
        skipWhitespace();
        if (word.surface.empty() || text.substr(position, word.surface.size()) != word.surface) std::abort();
        position += word.surface.size();
    }
    skipWhitespace();
    if (position != text.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::TemporaryFolder folder("kestrune-japanese-fuzz-");
    static const bool written = [] {
        write(folder.path() / "char.bin", characterCategories());
        write(folder.path() / "ja_words.txt", "学校\nword\n");
        return true;
    }();
    (void)written;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) return 0;
    const std::size_t textLength = std::min<std::size_t>(std::uint8_t(input[0]), input.size() - 1);
    const std::string_view text = input.substr(1, textLength);
    std::string_view rest = input.substr(1 + textLength);
    if (rest.size() < 2) return 0;
    const std::size_t systemLength = std::min<std::size_t>(std::uint8_t(rest[0]) | std::uint8_t(rest[1]) << 8, rest.size() - 2);
    std::string system(rest.substr(2, systemLength));
    std::string unknown(rest.substr(2 + systemLength));
    const std::uint16_t left = system.size() >= 72 ? std::max<std::uint32_t>(get(system, 16) % 9, 1) : 1;
    const std::uint16_t right = system.size() >= 72 ? std::max<std::uint32_t>(get(system, 20) % 9, 1) : 1;
    fitHeader(system, left, right);
    fitHeader(unknown, left, right);
    write(folder.path() / "sys.dic", system);
    write(folder.path() / "unk.dic", unknown);
    write(folder.path() / "matrix.bin", connectionMatrix(left, right));

    std::shared_ptr<const JapaneseMecabDictionary> dictionary;
    try {
        dictionary = std::make_shared<const JapaneseMecabDictionary>(folder.path());
    } catch (const KokoroAneError&) {
        return 0;
    }
    checkCovers(text, JapaneseTokenizer(dictionary).tokenize(text));
    if (!platform::unicode::isValidUtf8(text)) return 0;
    try {
        JapaneseG2P g2p(folder.path());
        const std::string phonemes = g2p.phonemize(text);
        if (phonemes.empty() || !platform::unicode::isValidUtf8(phonemes)) std::abort();
    } catch (const KokoroAneError&) {
    }
    return 0;
}
