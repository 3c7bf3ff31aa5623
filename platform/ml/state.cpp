#include "platform/ml/state.hpp"

#include "platform/ml/model_error.hpp"

namespace platform::ml {

MultiArray State::multiArray(const std::string& name) const {
    auto it = buffers_.find(name);
    if (it == buffers_.end()) throw ModelError("the model has no state named '" + name + "'");
    return it->second;
}

}  // namespace platform::ml
