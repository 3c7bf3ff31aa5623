// EUC-JP text (the encoding of Debian's IPADIC sources) converted to UTF-8, for the build
// steps that read the dictionary. Throws std::runtime_error when iconv lacks EUC-JP or
// the bytes are not EUC-JP.
#pragma once

#include <string>
#include <string_view>

namespace platform::unicode {

std::string utf8FromEucJp(std::string_view bytes);

}  // namespace platform::unicode
