#include "kestrune/tts/pocket_tts/tokenizer/sentence_piece_tokenizer.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

namespace {

// Canonically equivalent texts share one key; ASCII is its own.
std::string key(std::string_view text) {
    if (platform::unicode::isAscii(text)) return std::string(text);
    return platform::unicode::normalize(text, platform::unicode::NormalizationForm::nfc);
}

int64_t scalarCount(std::string_view text) {
    int64_t n = 0;
    for (size_t position = 0; position < text.size(); ++n) platform::unicode::decodeNext(text, position);
    return n;
}

}  // namespace

SentencePieceTokenizer::SentencePieceTokenizer(std::string_view modelData) : pieces_(SentencePieceProto::parse(modelData)) {
    pieceToId_.reserve(pieces_.size());
    float lowest = 0.f;
    for (size_t k = 0; k < pieces_.size(); ++k) {
        pieceToId_[key(pieces_[k].piece)] = int64_t(k);  // a repeated text keeps its later index
        maxPieceLength_ = std::max(maxPieceLength_, scalarCount(pieces_[k].piece));
        lowest = std::min(lowest, pieces_[k].score);
    }
    unknownScore_ = lowest - 10.f;
    for (int b = 0; b < 256; ++b) {
        char name[8];
        std::snprintf(name, sizeof name, "<0x%02X>", b);
        if (auto id = pieceId(name); id >= 0) byteToId_[uint8_t(b)] = id;
    }
}

int64_t SentencePieceTokenizer::pieceId(std::string_view text) const {
    auto it = pieceToId_.find(key(text));
    return it == pieceToId_.end() ? -1 : it->second;
}

std::vector<int64_t> SentencePieceTokenizer::byteFallbackIds(char32_t scalar) const {
    std::string bytes;
    platform::unicode::appendUtf8(bytes, scalar);
    std::vector<int64_t> ids;
    for (char c : bytes) {
        auto it = byteToId_.find(uint8_t(c));
        if (it == byteToId_.end()) return {};  // all or nothing
        ids.push_back(it->second);
    }
    return ids;
}

std::vector<int64_t> SentencePieceTokenizer::encode(std::string_view text, const std::stop_token& stop) const {
    if (text.empty()) return {};
    // Every space becomes the word-boundary mark, and one more goes in front.
    std::string marked = "\u2581";
    for (char c : text) {
        if (c == ' ') {
            marked += "\u2581";
        } else {
            marked += c;
        }
    }
    std::vector<size_t> offsets;  // byte offset of each scalar, and the end
    std::vector<char32_t> scalars;
    for (size_t position = 0; position < marked.size();) {
        offsets.push_back(position);
        scalars.push_back(platform::unicode::decodeNext(marked, position));
    }
    offsets.push_back(marked.size());
    size_t n = scalars.size();
    std::vector<float> best(n + 1, -std::numeric_limits<float>::infinity());
    std::vector<std::pair<int64_t, size_t>> back(n + 1, {0, 0});
    best[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i % 1024 == 0) throwIfStopRequested(stop);  // often enough, and off the hot path
        bool singleFound = false;
        size_t longest = std::min<size_t>(size_t(std::max<int64_t>(maxPieceLength_, 0)), n - i);
        for (size_t length = 1; length <= longest; ++length) {
            int64_t id = pieceId(std::string_view(marked).substr(offsets[i], offsets[i + length] - offsets[i]));
            if (id < 0) continue;
            if (length == 1) singleFound = true;
            float score = pieces_[size_t(id)].score + best[i];
            if (best[i + length] < score) {
                best[i + length] = score;
                back[i + length] = {id, i};
            }
        }
        if (!singleFound) {
            float score = best[i] + unknownScore_;
            if (best[i + 1] < score) {
                best[i + 1] = score;
                back[i + 1] = {-1, i};
            }
        }
    }
    std::vector<int64_t> reversed;
    for (size_t position = n; position > 0;) {
        auto [id, start] = back[position];
        if (id == -1) {
            auto bytes = byteFallbackIds(scalars[start]);
            reversed.insert(reversed.end(), bytes.rbegin(), bytes.rend());
        } else {
            reversed.push_back(id);
        }
        position = start;
    }
    return {reversed.rbegin(), reversed.rend()};
}

}  // namespace kestrune::tts
