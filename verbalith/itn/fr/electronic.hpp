// French spoken-to-written e-mail addresses: "alpha point beta arobase gamma point
// delta" is "alpha.beta@gamma.delta". " arobase " (or else " at ") splits the local part
// from the domain; each part is read word by word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::fr::electronic {

// One part of the address: digit words, "point", "tiret", "sous-tiret", "underscore"
// and "tiret du bas" become characters, other words stay; nothing between the pieces.
std::string convert_email_part(std::string_view part);

std::optional<std::string> parse(std::string_view span);

// The words of a spoken address, and the addresses of a sentence (see SentenceAddresses).
const AddressWords& address_words();
using Addresses = SentenceAddresses<&address_words, &parse>;

}  // namespace verbalith::itn::fr::electronic
