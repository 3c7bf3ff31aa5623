#include "kestrune/enhancement/local_vqe/local_vqe_stream.hpp"

#include <algorithm>
#include <cstring>

#include "kestrune/enhancement/local_vqe/local_vqe_error.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model_error.hpp"
#include "platform/ml/tensor.hpp"

namespace kestrune {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

constexpr std::string_view statePrefix = "in_";

void throwIfStopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw CancellationError();
}

}  // namespace

LocalVqeStream::LocalVqeStream(std::shared_ptr<platform::ml::Model> model, std::int64_t samplesPerCall)
    : model_(std::move(model)), samplesPerCall_(samplesPerCall) {
    const platform::ml::ModelDescription& description = model_->modelDescription();
    const auto* mic = description.input("mic");
    const auto* ref = description.input("ref");
    if (!mic || !ref || !mic->multiArrayConstraint || !ref->multiArrayConstraint)
        throw LocalVqeError::modelLoadingFailed("model lacks 'mic'/'ref' inputs");
    const std::vector<std::int64_t>& micShape = mic->multiArrayConstraint->shape;
    const std::vector<std::int64_t>& refShape = ref->multiArrayConstraint->shape;
    std::int64_t count = 0;
    try {
        count = platform::ml::elementCount(micShape);  // the shape is the file's: its product is checked
    } catch (const platform::ml::ModelError& error) {
        throw LocalVqeError::modelLoadingFailed(std::string("input 'mic': ") + error.what());
    }
    if (count != samplesPerCall_ || refShape != micShape)
        throw LocalVqeError::modelLoadingFailed("model consumes " + std::to_string(count) +
                                                " samples per call, expected " + std::to_string(samplesPerCall_));
    micInput_ = MultiArray(micShape, MultiArrayDataType::Float32);
    refInput_ = MultiArray(refShape, MultiArrayDataType::Float32);

    for (const platform::ml::FeatureDescription& input : description.inputs) {
        if (!input.name.starts_with(statePrefix) || !input.multiArrayConstraint) continue;
        const std::string name = input.name.substr(statePrefix.size());
        if (!description.output("out_" + name))
            throw LocalVqeError::modelLoadingFailed("state '" + name + "' has no matching output");
        stateNames_.push_back(name);
        stateShapes_[name] = input.multiArrayConstraint->shape;
    }
    if (stateNames_.empty()) throw LocalVqeError::modelLoadingFailed("model exposes no in_*/out_* state tensors");
    std::sort(stateNames_.begin(), stateNames_.end());
    states_ = zeroStates(stateNames_, stateShapes_);
}

std::size_t LocalVqeStream::operationCount() const {
    std::lock_guard guard(tokenLock_);
    return (operationInProgress_ ? 1 : 0) + operationWaiters_.size();
}

LocalVqeStream::States LocalVqeStream::zeroStates(const std::vector<std::string>& names,
                                                  const std::map<std::string, std::vector<std::int64_t>>& shapes) {
    States states;
    for (const std::string& name : names) {
        const auto shape = shapes.find(name);
        if (shape == shapes.end()) continue;
        // A new array is zero-filled.
        states.emplace(name, MultiArray(shape->second, MultiArrayDataType::Float32));
    }
    return states;
}

void LocalVqeStream::clearClip() {
    states_.clear();
    pendingMic_.clear();
    pendingRef_.clear();
    samplesIn_ = 0;
    samplesOut_ = 0;
    leadingSamplesToDrop_ = outputDelaySamples;
}

void LocalVqeStream::acquireOperation(std::stop_token stop) {
    throwIfStopped(stop);
    std::unique_lock lock(tokenLock_);
    if (!operationInProgress_) {
        operationInProgress_ = true;
        return;
    }
    const std::uint64_t id = nextWaiterId_++;
    std::promise<void> continuation;
    std::future<void> resumed = continuation.get_future();
    operationWaiters_.push_back({id, std::move(continuation)});
    lock.unlock();
    {
        // Runs at once when the stop came between the check above and here.
        std::stop_callback onStop(stop, [this, id] { cancelOperation(id); });
        resumed.wait();
    }
    resumed.get();  // a cancelled waiter holds nothing and throws here
}

void LocalVqeStream::cancelOperation(std::uint64_t id) {
    std::lock_guard guard(tokenLock_);
    const auto waiter = std::find_if(operationWaiters_.begin(), operationWaiters_.end(),
                                     [id](const OperationWaiter& candidate) { return candidate.id == id; });
    if (waiter == operationWaiters_.end()) return;  // already handed the token
    std::promise<void> continuation = std::move(waiter->continuation);
    operationWaiters_.erase(waiter);
    continuation.set_exception(std::make_exception_ptr(CancellationError()));
}

void LocalVqeStream::releaseOperation() {
    std::lock_guard guard(tokenLock_);
    if (operationWaiters_.empty()) {
        operationInProgress_ = false;
        return;
    }
    std::promise<void> continuation = std::move(operationWaiters_.front().continuation);
    operationWaiters_.pop_front();
    continuation.set_value();  // the token passes straight to the oldest waiter
}

template <typename Work>
auto LocalVqeStream::exclusive(std::stop_token stop, Work&& work) -> decltype(work()) {
    acquireOperation(stop);
    if (stop.stop_requested()) {
        releaseOperation();
        throw CancellationError();
    }
    try {
        auto result = work();
        releaseOperation();
        return result;
    } catch (...) {
        clearClip();
        releaseOperation();
        throw;
    }
}

std::vector<float> LocalVqeStream::enhance(std::span<const float> mic, std::span<const float> reference,
                                           std::stop_token stop) {
    if (mic.size() != reference.size())
        throw LocalVqeError::lengthMismatch(std::int64_t(mic.size()), std::int64_t(reference.size()));
    return exclusive(stop, [&] { return enhanceExclusive(mic, reference, stop); });
}

std::vector<float> LocalVqeStream::flush(std::stop_token stop) {
    return exclusive(stop, [&] { return flushExclusive(stop); });
}

void LocalVqeStream::reset(std::stop_token stop) {
    exclusive(stop, [this] {
        clearClip();
        return true;
    });
}

std::vector<float> LocalVqeStream::enhanceExclusive(std::span<const float> mic, std::span<const float> reference,
                                                    std::stop_token stop) {
    pendingMic_.insert(pendingMic_.end(), mic.begin(), mic.end());
    pendingRef_.insert(pendingRef_.end(), reference.begin(), reference.end());
    samplesIn_ += std::int64_t(mic.size());
    std::vector<float> output;
    const std::size_t consumed = runCalls(output, stop);
    if (consumed > 0) {
        pendingMic_.erase(pendingMic_.begin(), pendingMic_.begin() + std::ptrdiff_t(consumed));
        pendingRef_.erase(pendingRef_.begin(), pendingRef_.begin() + std::ptrdiff_t(consumed));
    }
    return emit(std::move(output));
}

std::vector<float> LocalVqeStream::flushExclusive(std::stop_token stop) {
    const std::int64_t remaining = samplesIn_ - samplesOut_;
    if (remaining < 1) {
        clearClip();
        return {};
    }
    const std::int64_t n = samplesPerCall_;
    const auto pending = std::int64_t(pendingMic_.size());
    const std::int64_t padded = (pending + outputDelaySamples + n - 1) / n * n;
    pendingMic_.resize(std::size_t(padded), 0.0f);
    pendingRef_.resize(std::size_t(padded), 0.0f);
    std::vector<float> output;
    runCalls(output, stop);
    output = emit(std::move(output));
    output.resize(std::size_t(std::min(remaining, std::int64_t(output.size()))));
    clearClip();
    return output;
}

std::vector<float> LocalVqeStream::emit(std::vector<float> output) {
    if (leadingSamplesToDrop_ > 0) {
        const std::int64_t dropped = std::min(std::int64_t(output.size()), leadingSamplesToDrop_);
        output.erase(output.begin(), output.begin() + std::ptrdiff_t(dropped));
        leadingSamplesToDrop_ -= dropped;
    }
    samplesOut_ += std::int64_t(output.size());
    return output;
}

std::size_t LocalVqeStream::runCalls(std::vector<float>& output, std::stop_token stop) {
    const auto n = std::size_t(samplesPerCall_);
    std::size_t consumed = 0;
    while (n > 0 && pendingMic_.size() - consumed >= n) {
        const std::vector<float> enhanced = runCall(std::span<const float>(pendingMic_).subspan(consumed, n),
                                                    std::span<const float>(pendingRef_).subspan(consumed, n), stop);
        output.insert(output.end(), enhanced.begin(), enhanced.end());
        consumed += n;
    }
    return consumed;
}

std::vector<float> LocalVqeStream::runCall(std::span<const float> mic, std::span<const float> reference,
                                           std::stop_token stop) {
    throwIfStopped(stop);
    if (states_.empty()) states_ = zeroStates(stateNames_, stateShapes_);
    std::copy(mic.begin(), mic.end(), micInput_.data<float>());
    std::copy(reference.begin(), reference.end(), refInput_.data<float>());

    std::shared_ptr<platform::ml::FeatureProvider> outputs;
    try {
        platform::ml::DictionaryFeatureProvider inputs{{"mic", micInput_}, {"ref", refInput_}};
        for (const std::string& name : stateNames_) {
            if (const auto state = states_.find(name); state != states_.end())
                inputs.set(std::string(statePrefix) + name, state->second);
        }
        outputs = compatPrediction(*model_, inputs);
    } catch (const CancellationError&) {
        throw CancellationError();
    } catch (const std::exception& error) {
        if (stop.stop_requested()) throw CancellationError();
        throw LocalVqeError::modelProcessingFailed(error.what());
    }
    throwIfStopped(stop);

    for (const std::string& name : stateNames_) {
        const auto next = outputs->featureValue("out_" + name);
        if (!next || !next->multiArrayValue())
            throw LocalVqeError::modelProcessingFailed("missing state output '" + name + "'");
        states_[name] = *next->multiArrayValue();  // the next call reads it as it is
    }
    const auto enhanced = outputs->featureValue("enhanced");
    if (!enhanced || !enhanced->multiArrayValue())
        throw LocalVqeError::modelProcessingFailed("missing 'enhanced' output");
    return floats(*enhanced->multiArrayValue(), samplesPerCall_);
}

std::vector<float> LocalVqeStream::floats(const MultiArray& array, std::int64_t count) {
    std::vector<float> values(std::size_t(std::max<std::int64_t>(count, 0)), 0.0f);
    const std::int64_t available = std::min(std::int64_t(values.size()), array.count());
    if (array.dataType() == MultiArrayDataType::Float32 && array.isContiguous()) {
        std::copy_n(array.data<float>(), available, values.begin());
    } else {
        for (std::int64_t i = 0; i < available; ++i) values[std::size_t(i)] = float(array.value(i));
    }
    return values;
}

}  // namespace kestrune
