#pragma once
#include <stdexcept>
#include <string>

namespace platform::ml {

// Every failure of the model runtime: a bad folder, a malformed program or
// weight file, inputs that do not fit, an op that cannot run. The text names
// the model and the place.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::ml
