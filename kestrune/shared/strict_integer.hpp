// The engines read their integers (environment switches, vocabulary ids, stored speaker
// ids) with the platform's strict reader.
#pragma once

#include "platform/base/strict_integer.hpp"

namespace kestrune {

using platform::parseStrictInteger;

}  // namespace kestrune
