// The package's real-input FFT (FFTW, single precision): the plain DFT X_k = sum s[j] e^(-2 pi i jk/n)
// for k = 0 ... n/2, unscaled. One plan serves any number of threads, each with its own buffers.
//
//   kestrune::RealFft fft(512);
//   auto buffers = fft.makeBuffers();
//   std::copy(frame.begin(), frame.end(), buffers.input());
//   fft.forward(buffers);                       // buffers.output()[k] for k <= 256
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kestrune {

// FFTW's planner is not thread-safe; every plan of the package is made and destroyed under it.
std::mutex& fftwPlannerLock();

class RealFft {
public:
    class Buffers {
    public:
        float* input() const { return input_.get(); }
        std::complex<float>* output() const { return output_.get(); }

    private:
        friend class RealFft;
        struct Free {
            void operator()(void* block) const;
        };
        std::unique_ptr<float, Free> input_;
        std::unique_ptr<std::complex<float>, Free> output_;
    };

    // valid() is false when FFTW cannot plan a transform of this length.
    explicit RealFft(std::int64_t length);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    bool valid() const { return plan_ != nullptr; }
    std::int64_t length() const { return length_; }
    Buffers makeBuffers() const;  // length inputs, length / 2 + 1 outputs
    void forward(const Buffers& buffers) const;

private:
    std::int64_t length_;
    void* plan_ = nullptr;
};

}  // namespace kestrune
