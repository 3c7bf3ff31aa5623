#include "kestrune/tts/shared/verbalith_call.hpp"

#include <algorithm>

#include "kestrune/tts/shared/stop_request.hpp"
#include "platform/unicode/utf8.hpp"
#include "verbalith/capi/roro.h"

namespace kestrune::tts {

std::optional<std::string> verbalithNormalize(std::string_view text, std::string_view languageCode) {
    if (languageCode.find('\0') != std::string_view::npos) return std::nullopt;
    // C would end the text at its first U+0000; read as a space, the words after it stay.
    std::string textCopy(text);
    std::replace(textCopy.begin(), textCopy.end(), '\0', ' ');
    const std::string codeCopy(languageCode);
    char* result = roro_tn_fst(textCopy.c_str(), codeCopy.c_str());
    if (result == nullptr) return std::nullopt;
    std::string copy = platform::unicode::decodeUtf8Lossy(result);
    roro_free_string(result);
    return copy;
}

std::string normalizePieceByPiece(std::string_view text, std::string_view languageCode, const std::stop_token& stop,
                                  const std::function<std::optional<std::string>(std::string_view)>& normalize) {
    const bool sentences = languageCode == "ja" || languageCode == "zh";
    std::string out;
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        throwIfStopRequested(stop);
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) out += normalize(piece).value_or(std::string(piece));
    };
    const auto lineBreakAt = [&](std::size_t at) {
        if (at < text.size() && text[at] == '\r') return text.substr(at, 2) == "\r\n" ? 2 : 1;
        return at < text.size() && text[at] == '\n' ? 1 : 0;
    };
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t at = position;
        if (const std::size_t breakLength = lineBreakAt(at); breakLength > 0) {
            // Elsewhere only a blank line ends a piece: spaces and tabs may sit on it.
            std::size_t next = at + breakLength;
            while (!sentences && next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            if (sentences || lineBreakAt(next) > 0) {
                flush(at);
                if (!out.empty() && out.back() != ' ') out += ' ';
                start = position = next + (sentences ? 0 : lineBreakAt(next));
                continue;
            }
            position = at + breakLength;
            continue;
        }
        const char32_t scalar = platform::unicode::decodeNext(text, position);
        if (sentences && (scalar == U'。' || scalar == U'！' || scalar == U'？')) {
            flush(position);
            start = position;
        }
    }
    flush(text.size());
    return out;
}

std::string verbalithNormalizePieceByPiece(std::string_view text, std::string_view languageCode,
                                           const std::stop_token& stop) {
    return normalizePieceByPiece(text, languageCode, stop,
                                 [&](std::string_view piece) { return verbalithNormalize(piece, languageCode); });
}

}  // namespace kestrune::tts
