#include "kestrune/tts/kokoro_ane/g2p/mandarin_models/mandarin_jieba_hmm_tables.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/file_io.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "kestrune/tts/shared/nfc_text.hpp"

namespace kestrune::tts {
namespace {

constexpr std::size_t startSize = 16;
constexpr std::size_t transSize = 64;
constexpr std::size_t emitRecordSize = 20;

std::uint32_t readUInt32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

double readFloat(std::string_view bytes, std::size_t offset) {
    return std::bit_cast<float>(readUInt32(bytes, offset));
}

void appendUInt32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void appendFloat(std::string& out, double value) {
    appendUInt32(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

std::string hexadecimal(std::uint32_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

MandarinJiebaHmmTables::MandarinJiebaHmmTables(Row start, std::array<Row, 4> trans, Emissions emit)
    : start_(start), trans_(trans) {
    emit_.reserve(emit.size());
    for (auto& [character, row] : emit) emit_[nfcText(character)] = row;
}

MandarinJiebaHmmTables::MandarinJiebaHmmTables(std::string_view startData, std::string_view transData,
                                               std::string_view emitData) {
    if (startData.size() != startSize) throw LoadError::wrongSize("start", startSize, startData.size());
    for (std::size_t i = 0; i < 4; ++i) start_[i] = readFloat(startData, 4 * i);
    if (transData.size() != transSize) throw LoadError::wrongSize("trans", transSize, transData.size());
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) trans_[i][j] = readFloat(transData, 16 * i + 4 * j);
    if (emitData.size() % emitRecordSize != 0) throw LoadError::truncated("emit (size not a multiple of 20)");
    emit_.reserve(emitData.size() / emitRecordSize);
    for (std::size_t offset = 0; offset < emitData.size(); offset += emitRecordSize) {
        const std::uint32_t codePoint = readUInt32(emitData, offset);
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            throw LoadError::truncated("emit codepoint U+" + hexadecimal(codePoint));
        Row row;
        for (std::size_t i = 0; i < 4; ++i) row[i] = readFloat(emitData, offset + 4 + 4 * i);
        std::string character;
        platform::unicode::appendUtf8(character, static_cast<char32_t>(codePoint));
        emit_.insert_or_assign(nfcText(character), row);
    }
}

MandarinJiebaHmmTables MandarinJiebaHmmTables::load(const std::filesystem::path& directory) {
    const auto start = platform::readRegularFile(directory / "jieba_hmm_start.bin");
    const auto trans = platform::readRegularFile(directory / "jieba_hmm_trans.bin");
    const auto emit = platform::readRegularFile(directory / "jieba_hmm_emit.bin");
    return MandarinJiebaHmmTables(start, trans, emit);
}

MandarinJiebaHmmTables::Images MandarinJiebaHmmTables::encoded() const {
    Images images;
    for (double value : start_) appendFloat(images.start, value);
    for (const auto& row : trans_)
        for (double value : row) appendFloat(images.trans, value);
    std::vector<std::pair<char32_t, const Row*>> records;
    records.reserve(emit_.size());
    for (const auto& [character, row] : emit_) {
        std::size_t position = 0;
        records.emplace_back(character.empty() ? U'\0' : platform::unicode::decodeNext(character, position), &row);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    images.emit.reserve(records.size() * emitRecordSize);
    for (const auto& [codePoint, row] : records) {
        appendUInt32(images.emit, codePoint);
        for (double value : *row) appendFloat(images.emit, value);
    }
    return images;
}

MandarinJiebaHmmTables::Row MandarinJiebaHmmTables::emission(std::string_view character) const {
    auto found = emit_.find(nfcText(character));
    if (found == emit_.end()) return Row{unknownCharLogProb, unknownCharLogProb, unknownCharLogProb, unknownCharLogProb};
    return found->second;
}

}  // namespace kestrune::tts
