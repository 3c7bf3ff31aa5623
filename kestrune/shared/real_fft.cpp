#include "kestrune/shared/real_fft.hpp"

#include <fftw3.h>

namespace kestrune {

std::mutex& fftwPlannerLock() {
    static std::mutex lock;
    return lock;
}

void RealFft::Buffers::Free::operator()(void* block) const { fftwf_free(block); }

RealFft::RealFft(std::int64_t length) : length_(length) {
    if (length < 1) return;
    const auto buffers = makeBuffers();
    if (!buffers.input() || !buffers.output()) return;
    const std::lock_guard guard(fftwPlannerLock());
    plan_ = fftwf_plan_dft_r2c_1d(int(length), buffers.input(), reinterpret_cast<fftwf_complex*>(buffers.output()),
                                  FFTW_ESTIMATE);
}

RealFft::~RealFft() {
    if (!plan_) return;
    const std::lock_guard guard(fftwPlannerLock());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
}

RealFft::Buffers RealFft::makeBuffers() const {
    Buffers buffers;
    // fftwf_alloc aligns every block alike, as executing a plan on new arrays requires.
    buffers.input_.reset(fftwf_alloc_real(std::size_t(length_)));
    buffers.output_.reset(reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(std::size_t(length_ / 2 + 1))));
    return buffers;
}

void RealFft::forward(const Buffers& buffers) const {
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), buffers.input(),
                          reinterpret_cast<fftwf_complex*>(buffers.output()));
}

}  // namespace kestrune
