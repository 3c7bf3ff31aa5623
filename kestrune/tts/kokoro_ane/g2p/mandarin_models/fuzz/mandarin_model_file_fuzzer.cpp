// Reads arbitrary bytes as each downloaded file of the Mandarin models: the three segmentation
// tables (16 bytes of start, 64 of transitions, the rest emission records), the classifier's
// vocabulary and the catalog of readings. Whatever loads must keep its promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_bert_tokenizer.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm.hpp"
#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_polyphone_catalog.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"

using namespace kestrune::tts;

namespace {

void segmentTables(std::string_view bytes) {
    if (bytes.size() < 80) return;
    const std::string_view emit = bytes.substr(80, (bytes.size() - 80) / 20 * 20);
    try {
        MandarinJiebaHmmTables tables(bytes.substr(0, 16), bytes.substr(16, 64), emit);
        // The tables' own characters and some they lack, segmented: the words join to the text.
        std::string text = "我们在北京大学读书";
        for (const auto& [character, row] : tables.emit()) {
            if (text.size() > 256) break;
            text += character;
        }
        const MandarinJiebaHmm segmenter(std::move(tables));
        std::string joined;
        for (const auto& word : segmenter.segment(text)) {
            if (word.empty()) std::abort();
            joined += word;
        }
        if (joined != text) std::abort();
    } catch (const MandarinJiebaHmmTables::LoadError&) {
    }
}

void tokenize(std::string_view bytes) {
    try {
        const MandarinBertTokenizer tokenizer(MandarinBertTokenizer::parseVocabulary(bytes));
        std::vector<std::string> characters;
        for (const auto character : platform::unicode::graphemes(bytes)) characters.emplace_back(character);
        const int maxLength = bytes.empty() ? 0 : std::uint8_t(bytes[0]) % 40;
        const auto encoded = tokenizer.encode(characters, maxLength);
        const std::size_t length = std::max(maxLength, 2);
        if (encoded.inputIds.size() != length || encoded.attentionMask.size() != length ||
            encoded.tokenTypeIds.size() != length || encoded.tokenPositionForChar.size() > length - 2)
            std::abort();
        for (const auto position : encoded.tokenPositionForChar)
            if (position < 1 || position >= std::int64_t(length) - 1) std::abort();
    } catch (const MandarinBertTokenizer::LoadError&) {
    }
}

void readCatalog(std::string_view bytes) {
    try {
        const MandarinPolyphoneCatalog catalog(bytes);
        for (const auto& character : catalog.chars()) {
            const auto* candidates = catalog.candidates(character);
            if (candidates == nullptr || candidates->empty()) std::abort();
            for (const int label : *candidates)
                if (!catalog.bopomofo(label) || !catalog.bopomofoDigitForm(label)) std::abort();
        }
    } catch (const MandarinPolyphoneCatalog::LoadError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    segmentTables(bytes);
    // The vocabulary and the catalog are refused unless UTF-8 before they are parsed.
    if (!platform::unicode::isValidUtf8(bytes)) return 0;
    tokenize(bytes);
    readCatalog(bytes);
    return 0;
}
