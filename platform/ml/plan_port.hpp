#pragma once
// An input, state or output of a plan: its name and declared type, the slot
// that holds its value while a prediction runs, and how it is read. The
// plan's passes read the inputs' slots and types before the plan is done.
#include <string>

#include "platform/ml/program.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

struct PlanPort {
    std::string name;
    ValueType type;
    int slot = -1;
    Tensor constant;  // outputs that are constants
    bool readAsHalf = false;  // fp16 values handed on as stored (attention keys and values)
};

}  // namespace platform::ml
