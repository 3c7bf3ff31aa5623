// German spoken-to-written e-mail and web addresses, told word by word: "a punkt b at
// c" is "a.b@c", "x doppelpunkt slash slash y" "x://y". The pieces are joined with
// nothing between them and come out lower-cased.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::de::electronic {

std::optional<std::string> parse(std::string_view span);

// The words of a spoken address, and the addresses of a sentence (see SentenceAddresses).
const AddressWords& address_words();
using Addresses = SentenceAddresses<&address_words, &parse>;

}  // namespace verbalith::itn::de::electronic
