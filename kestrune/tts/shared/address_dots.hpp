// The dots of e-mail and web addresses in Japanese or Chinese text written as the word the
// language says them with (ドット, 点): the voices pause at a dot as at a full stop, and the
// address loses them. An address is one with an at sign (wang@example.cn), one that opens with a
// scheme or www. (https://www.example.jp/help), or a host name ending in a common domain
// (example.org); a decimal, a file name or a dot that ends the sentence stays.
//
//   sayingAddressDots("tanaka@example.jp", "ドット");  // "tanaka@exampleドットjp"
//
// Pure; any thread.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrune::tts {

inline std::string sayingAddressDots(std::string_view text, std::string_view dot) {
    if (text.find('.') == std::string_view::npos) return std::string(text);
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    const auto addressByte = [&](char c) { return alnum(c) || std::string_view("._%+-@/:~?=&#").find(c) != std::string_view::npos; };
    const auto isAddress = [&](std::string_view token) {
        if (token.find("://") != std::string_view::npos || token.starts_with("www.") || token.starts_with("WWW.")) return true;
        const std::size_t at = token.find('@');
        if (at != std::string_view::npos)
            return at > 0 && token.find('.', at) != std::string_view::npos && token.find('@', at + 1) == std::string_view::npos;
        // A host name alone: letters, digits and hyphens between its dots, the last part a domain.
        std::string_view host = token;
        while (!host.empty() && host.back() == '.') host.remove_suffix(1);
        const std::size_t last = host.rfind('.');
        if (last == std::string_view::npos || last == 0 ||
            !std::all_of(host.begin(), host.end(), [&](char c) { return alnum(c) || c == '.' || c == '-'; }))
            return false;
        static constexpr std::string_view domains[] = {"com", "net", "org", "edu", "gov", "info", "cn", "jp"};
        const std::string_view domain = host.substr(last + 1);
        return std::find(std::begin(domains), std::end(domains), domain) != std::end(domains) &&
               std::any_of(host.begin(), host.begin() + static_cast<std::ptrdiff_t>(last), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
               });
    };
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t k = 0; k < text.size();) {
        if (!addressByte(text[k]) || (k > 0 && addressByte(text[k - 1]))) {
            out += text[k++];
            continue;
        }
        std::size_t end = k;
        while (end < text.size() && addressByte(text[end])) ++end;
        const std::string_view token = text.substr(k, end - k);
        if (token.find('.') == std::string_view::npos || !isAddress(token)) {
            out += token;
            k = end;
            continue;
        }
        for (std::size_t j = 0; j < token.size(); ++j) {
            const bool between = token[j] == '.' && j > 0 && j + 1 < token.size() && alnum(token[j - 1]) && alnum(token[j + 1]);
            if (between) out += dot;
            else out += token[j];
        }
        k = end;
    }
    return out;
}

}  // namespace kestrune::tts
