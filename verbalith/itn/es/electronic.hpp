// Spanish spoken-to-written e-mail and web addresses, told word by word: "ana arroba b"
// is "ana@b", "x dos puntos barra barra y" "x://y", "pe de efe arroba x" "pdf@x".
// Without "arroba" it takes two or more dots, slashes or colons.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::es::electronic {

std::optional<std::string> parse(std::string_view span);

// The words of a spoken address, and the addresses of a sentence (see SentenceAddresses).
const AddressWords& address_words();
using Addresses = SentenceAddresses<&address_words, &parse>;

}  // namespace verbalith::itn::es::electronic
