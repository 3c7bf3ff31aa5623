// Spanish spoken-to-written e-mail and web addresses, told word by word: "ana arroba b"
// is "ana@b", "x dos puntos barra barra y" "x://y", "pe de efe arroba x" "pdf@x".
// Without "arroba" it takes two or more dots, slashes or colons.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::es::electronic {

std::optional<std::string> parse(std::string_view span);

// The words of a spoken address, and the addresses of a sentence (see SentenceAddresses).
const AddressWords& address_words();
using Addresses = SentenceAddresses<&address_words, &parse>;

// "escriba a m i arroba …", "envíe un informe a i n d i …": "a" after a verb or a noun of
// writing to someone is the preposition before the address, not its first letter; kept a
// word with the word before it.
void keep_addressee_preposition(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "… barra k s t a r s y únase": "y", "e", "o" or "u" between the spelled letters that end an
// address and a word of the sentence is the conjunction, not the address's last letter; kept a
// word with the word after it.
void keep_conjunction_after_address(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::electronic
