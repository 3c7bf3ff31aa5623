// Incremental speech enhancement over one LocalVQE model: microphone and reference samples go in
// as they come, enhanced samples come out aligned with the input (the model's 256-sample delay
// taken out), and flush() ends the clip so that a clip yields exactly as many samples as it took.
//
//   auto stream = manager.makeStream();
//   auto ready = stream->enhance(mic, reference);  // possibly none yet
//   auto rest = stream->flush();                   // ready + rest line up with the whole input
//
// enhance, flush and reset are exclusive: one runs at a time, later callers wait in arrival order
// and a waiting caller whose stop token fires leaves the queue with CancellationError. Model calls
// run outside the stream's lock, under the operation token only.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"

namespace kestrune {

class LocalVqeStream {
public:
    // The model's delay: dropped from the front of each clip's output, fed as zeros at its end.
    static constexpr std::int64_t outputDelaySamples = 256;

    // Checks the model against its feature contract ("mic"/"ref" of one shape holding
    // `samplesPerCall` values, every "in_<name>" array input matched by an "out_<name>" output).
    // Throws LocalVqeError::modelLoadingFailed otherwise.
    LocalVqeStream(std::shared_ptr<platform::ml::Model> model, std::int64_t samplesPerCall);
    LocalVqeStream(const LocalVqeStream&) = delete;
    LocalVqeStream& operator=(const LocalVqeStream&) = delete;

    std::int64_t samplesPerCall() const { return samplesPerCall_; }
    std::size_t stateCount() const { return stateNames_.size(); }
    // Operations holding or waiting for the stream.
    std::size_t operationCount() const;

    // The enhanced samples that are ready, possibly none. Throws LocalVqeError::lengthMismatch
    // before anything else when the two counts differ.
    std::vector<float> enhance(std::span<const float> mic, std::span<const float> reference, std::stop_token stop = {});
    // The rest of the clip's output; a new clip with zero states begins.
    std::vector<float> flush(std::stop_token stop = {});
    // Drops the clip; fails only with CancellationError.
    void reset(std::stop_token stop = {});

    // The first `count` values of the array as floats; missing ones are zero.
    static std::vector<float> floats(const platform::ml::MultiArray& array, std::int64_t count);

private:
    friend struct LocalVqeStreamTesting;

    struct OperationWaiter {
        std::uint64_t id;
        std::promise<void> continuation;
    };

    using States = std::map<std::string, platform::ml::MultiArray>;
    static States zeroStates(const std::vector<std::string>& names,
                             const std::map<std::string, std::vector<std::int64_t>>& shapes);

    void clearClip();
    void acquireOperation(std::stop_token stop);
    void cancelOperation(std::uint64_t id);
    void releaseOperation();
    template <typename Work>
    auto exclusive(std::stop_token stop, Work&& work) -> decltype(work());
    std::vector<float> enhanceExclusive(std::span<const float> mic, std::span<const float> reference,
                                        std::stop_token stop);
    std::vector<float> flushExclusive(std::stop_token stop);
    std::vector<float> emit(std::vector<float> output);
    // Appends the calls over whole n-sample slices of the pending lists; returns the samples used.
    std::size_t runCalls(std::vector<float>& output, std::stop_token stop);
    std::vector<float> runCall(std::span<const float> mic, std::span<const float> reference, std::stop_token stop);

    std::shared_ptr<platform::ml::Model> model_;
    std::int64_t samplesPerCall_;
    platform::ml::MultiArray micInput_;
    platform::ml::MultiArray refInput_;
    std::vector<std::string> stateNames_;
    std::map<std::string, std::vector<std::int64_t>> stateShapes_;

    // The clip: touched only by the holder of the operation token.
    States states_;
    std::vector<float> pendingMic_;
    std::vector<float> pendingRef_;
    std::int64_t leadingSamplesToDrop_ = outputDelaySamples;
    std::int64_t samplesIn_ = 0;
    std::int64_t samplesOut_ = 0;

    // The operation token.
    mutable std::mutex tokenLock_;
    bool operationInProgress_ = false;
    std::deque<OperationWaiter> operationWaiters_;
    std::uint64_t nextWaiterId_ = 0;
};

}  // namespace kestrune
