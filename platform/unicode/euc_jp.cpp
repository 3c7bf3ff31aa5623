#include "platform/unicode/euc_jp.hpp"

#include <iconv.h>

#include <stdexcept>

namespace platform::unicode {

std::string utf8FromEucJp(std::string_view bytes) {
    iconv_t converter = iconv_open("UTF-8", "EUC-JP");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no EUC-JP");
    // Two bytes of EUC-JP are at most three of UTF-8, one byte (ASCII) one.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPointer = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("invalid EUC-JP text");
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace platform::unicode
