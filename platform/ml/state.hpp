#pragma once
#include <map>
#include <mutex>
#include <string>

#include "platform/ml/multi_array.hpp"

namespace platform::ml {

// The persistent tensors of a stateful model for one stream. Made by
// Model::makeState(), zero at first; each prediction given this state reads
// and updates it in place. One state must not be used by two predictions at
// the same time (they are serialised by its lock).
class State {
public:
    explicit State(std::map<std::string, MultiArray> buffers) : buffers_(std::move(buffers)) {}

    // The state tensor of that name (shared; writes are seen by the model).
    // Throws ModelError for an unknown name.
    MultiArray multiArray(const std::string& name) const;
    const std::map<std::string, MultiArray>& buffers() const { return buffers_; }
    std::mutex& mutex() const { return mutex_; }

private:
    std::map<std::string, MultiArray> buffers_;
    mutable std::mutex mutex_;
};

}  // namespace platform::ml
