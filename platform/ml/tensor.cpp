#include "platform/ml/tensor.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/ml/float16.hpp"
#include "platform/ml/model_error.hpp"

namespace platform::ml {

int64_t elementCount(const Shape& shape) {
    // Shapes come from model files; a product that overflows would let a
    // kernel index past a small buffer, so it is refused here.
    int64_t n = 1;
    for (int64_t d : shape) {
        if (d < 0 || __builtin_mul_overflow(n, d, &n) || n > (int64_t(1) << 40)) {
            throw ModelError("shape " + shapeText(shape) + " is invalid or too large");
        }
    }
    return n;
}

std::string shapeText(const Shape& shape) {
    std::string s = "[";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(shape[i]);
    }
    return s + "]";
}

namespace {

// Large working buffers are recycled: a freed buffer goes back to a cache by
// size class and the next tensor of that class reuses it, already paged in.
// Fresh large blocks fault in page by page, which cost more than the
// arithmetic in a transformer layer. The blocks are mapped here rather than
// taken from the C library, which would keep freed ones of its own; and when
// a prediction of another model starts, the buffers the previous model's
// predictions left go back to the system where they are many, and so does
// what the C library's arenas hold free (an encoder's activations while the
// decoder runs: resident memory is then the weights, the kept values and the
// running model's own working set).
//
// Idle blocks that cannot serve what a plan's predictions ask go too: those
// smaller than a block that has to be mapped (an encoder's input stage's,
// beside its layers' larger ones), and those a plan's predictions left that
// its whole next prediction did not take. Blocks freed by steps whose values a
// prediction keeps go at once (a decoder's first step's cross-attention
// projections: the later steps take the kept keys instead, and the blocks
// would lie idle beside the weights that step pages in).
thread_local bool freeingKeptWork = false;

class BufferCache {
public:
    static constexpr size_t minimumBytes = 128 * 1024;  // where the C library starts to map blocks of their own
    static constexpr size_t maximumCachedBytes = size_t(1) << 31;
    // What other models' predictions left that a model's predictions leave be.
    static constexpr size_t othersKept = size_t(16) << 20;
    // How much larger than asked a cached block may be to serve: the layers of an
    // encoder take the blocks its input stage left (its convolution's columns and
    // outputs) rather than mapping their own beside them.
    static constexpr size_t largerBy = 4;
    // The spare of a larger block from which its pages past the value go back (an encoder's
    // layers in its input stage's convolution blocks, a quarter to two thirds of each idle).
    static constexpr size_t spareReleased = size_t(1) << 20;

    static size_t sizeClass(size_t bytes) {
        // Classes of the form 2^k·(1 + m/4): at most 25% spare.
        size_t p = 1;
        while (p * 2 <= bytes) p *= 2;
        size_t step = std::max<size_t>(p / 4, 64);
        return (bytes + step - 1) / step * step;
    }

    // A block of at least `bytes`, which then holds the block's own size: one of that
    // size if one is cached, else (unless `exact`) the smallest cached one up to
    // `largerBy` times it (already paged in, where a new block would add to resident
    // memory while the larger one lies idle), else a new one, the idle blocks smaller
    // than it going. Of a cached block, the pages past the `wanted` bytes may go back.
    void* take(size_t& bytes, bool exact, size_t wanted) {
        std::vector<std::pair<void*, size_t>> going;  // unmapped outside the lock
        {
            std::lock_guard lock(mutex_);
            const size_t largest = exact ? bytes : bytes * largerBy;
            auto it = free_.lower_bound(bytes);
            while (it != free_.end() && it->second.empty() && it->first <= largest) ++it;
            if (it != free_.end() && !it->second.empty() && it->first <= largest) {
                bytes = it->first;
                void* p = it->second.back().block;
                it->second.pop_back();
                cached_ -= bytes;
                // A value in a larger block leaves its spare pages unwritten: they go back to the
                // system until a larger value takes the block again, which faults them in anew.
                static const size_t page = size_t(sysconf(_SC_PAGESIZE));
                const size_t used = (wanted + page - 1) / page * page;
                if (bytes >= used + spareReleased) madvise(static_cast<char*>(p) + used, bytes - used, MADV_DONTNEED);
                return p;
            }
            const size_t asked = bytes;
            dropIdle([&](size_t size, const Idle&) { return size < asked; }, going);
        }
        unmapAll(going);
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        mapped_ += bytes;
        return p;
    }

    void give(void* p, size_t bytes) {
        {
            std::lock_guard lock(mutex_);
            if (!freeingKeptWork && cached_ + bytes <= maximumCachedBytes) {
                free_[bytes].push_back(Idle{p, owner_, started_[owner_]});
                cached_ += bytes;
                return;
            }
        }
        unmap(p, bytes);
    }

    void serve(const void* owner) {
        std::vector<std::pair<void*, size_t>> going;  // unmapped outside the lock
        bool others = false;
        {
            std::lock_guard lock(mutex_);
            const uint64_t started = ++started_[owner];
            // Left at a prediction of this plan before the last, untaken by the last.
            dropIdle([&](size_t, const Idle& idle) { return idle.owner == owner && idle.leftAt + 1 < started; }, going);
            if (owner_ != owner) {
                owner_ = owner;
                size_t left = 0;
                for (const auto& [size, list] : free_) {
                    for (const auto& idle : list) left += idle.owner != owner ? size : 0;
                }
                others = left > othersKept;
                if (others) dropIdle([&](size_t, const Idle& idle) { return idle.owner != owner; }, going);
            }
        }
        unmapAll(going);
        // What those predictions freed of the C library's (small values, the workers'
        // scratch) it keeps in its arenas, resident, until asked to hand it back.
        if (others) malloc_trim(0);
    }

    RecycledBufferBytes bytes() {
        std::lock_guard lock(mutex_);
        RecycledBufferBytes counts{mapped_.load(), cached_, 0};
        for (const auto& [size, list] : free_) {
            for (const auto& idle : list) counts.idleOfOthers += idle.owner != owner_ ? size : 0;
        }
        return counts;
    }

    ~BufferCache() {
        for (auto& [size, list] : free_) {
            for (const auto& idle : list) munmap(idle.block, size);
        }
    }

private:
    struct Idle {
        void* block;
        const void* owner;  // whose predictions ran when it was left
        uint64_t leftAt;    // the owner's predictions started by then
    };

    // Under the lock: takes the idle blocks `goes(size, idle)` picks out of the cache.
    template <class Goes>
    void dropIdle(const Goes& goes, std::vector<std::pair<void*, size_t>>& going) {
        for (auto& entry : free_) {
            const size_t size = entry.first;  // named, not bound: the sanitizer build's clang 14 cannot capture a binding
            auto& list = entry.second;
            const auto kept = std::stable_partition(list.begin(), list.end(), [&](const Idle& idle) { return !goes(size, idle); });
            for (auto it = kept; it != list.end(); ++it) going.emplace_back(it->block, size);
            cached_ -= size * size_t(list.end() - kept);
            list.erase(kept, list.end());
        }
    }
    void unmap(void* p, size_t bytes) {
        munmap(p, bytes);
        mapped_ -= bytes;
    }
    void unmapAll(const std::vector<std::pair<void*, size_t>>& blocks) {
        for (const auto& [p, size] : blocks) unmap(p, size);
    }

    std::mutex mutex_;
    std::atomic<size_t> mapped_{0};
    std::map<size_t, std::vector<Idle>> free_;  // by size
    std::map<const void*, uint64_t> started_;   // per owner: its predictions started
    size_t cached_ = 0;
    const void* owner_ = nullptr;  // whose predictions run
};

BufferCache& bufferCache() {
    static BufferCache* cache = [] {
        // The C library's blocks of that size stay mapped blocks of their own, handed back
        // when freed: by itself it raises that size to the largest block freed so far (up to
        // 32 MB), and later values below it stay in its arenas once freed, resident.
        mallopt(M_MMAP_THRESHOLD, int(BufferCache::minimumBytes));
        return new BufferCache;  // outlives every tensor, even static ones
    }();
    return *cache;
}

}  // namespace

namespace {

thread_local size_t openByteLimit = SIZE_MAX;

}  // namespace

TensorByteLimit::TensorByteLimit(size_t bytes) : previous_(openByteLimit) { openByteLimit = std::min(bytes, previous_); }

TensorByteLimit::~TensorByteLimit() { openByteLimit = previous_; }

size_t TensorByteLimit::forModel(size_t bytes) {
    // A layer's values are within a small multiple of its weights (a dequantized 4-bit weight
    // widens eightfold); the floor serves models of few weights whose values grow with their
    // output, as a vocoder's upsampling does (a 19 s chunk makes 400 MB), and still refuses the
    // gigabytes a hostile shape asks for.
    constexpr size_t floor = size_t(1) << 30, factor = 8;
    return bytes > (SIZE_MAX - floor) / factor ? SIZE_MAX : floor + factor * bytes;
}

size_t TensorByteLimit::current() { return openByteLimit; }

void checkTensorBytes(const Shape& shape, int64_t count, size_t elementBytes) {
    if (count < 0 || size_t(count) > openByteLimit / std::max<size_t>(elementBytes, 1)) {
        throw ModelError("a value of shape " + shapeText(shape) + " would take " +
                         std::to_string(uint64_t(count) * elementBytes) + " bytes, more than the " +
                         std::to_string(openByteLimit) + " the model may use for one value");
    }
}

namespace {

void allocate(Tensor& t, size_t wanted, bool exact = false) {
    size_t bytes = std::max<size_t>(64, (wanted + 63) / 64 * 64);
    void* p;
    if (bytes >= BufferCache::minimumBytes) {
        const size_t wantedBytes = bytes;
        bytes = BufferCache::sizeClass(bytes);
        p = bufferCache().take(bytes, exact, wantedBytes);
        if (p) t.hold = std::shared_ptr<void>(p, [bytes](void* q) { bufferCache().give(q, bytes); });
    } else {
        p = std::aligned_alloc(64, bytes);
        if (p) t.hold = std::shared_ptr<void>(p, [](void* q) { std::free(q); });
    }
    if (!p) throw ModelError("out of memory for a tensor of shape " + shapeText(t.shape));
    t.ptr = p;
}

}  // namespace

void serveRecycledBuffers(const void* owner) { bufferCache().serve(owner); }

KeptWorkBuffers::KeptWorkBuffers(bool kept) : previous_(freeingKeptWork) { freeingKeptWork = kept; }

KeptWorkBuffers::~KeptWorkBuffers() { freeingKeptWork = previous_; }

RecycledBufferBytes recycledBufferBytes() { return bufferCache().bytes(); }

Tensor Tensor::make(ElementType type, Shape shape) {
    Tensor t;
    t.type = type;
    t.shape = std::move(shape);
    for (int64_t d : t.shape) {
        if (d < 0) throw ModelError("negative dimension in shape " + shapeText(t.shape));
    }
    if (type == ElementType::String) {
        checkTensorBytes(t.shape, t.count(), sizeof(std::string));
        t.strings = std::make_shared<std::vector<std::string>>(size_t(t.count()));
        return t;
    }
    int64_t count = t.count();
    if (count > (int64_t(1) << 34)) throw ModelError("tensor of shape " + shapeText(t.shape) + " is too large");
    checkTensorBytes(t.shape, count, 4);
    allocate(t, size_t(count) * 4);
    return t;
}

namespace {

Tensor halfTensor(Shape shape, bool exact) {
    Tensor t;
    t.type = ElementType::Float16;
    t.half = true;
    t.shape = std::move(shape);
    for (int64_t d : t.shape) {
        if (d < 0) throw ModelError("negative dimension in shape " + shapeText(t.shape));
    }
    int64_t count = t.count();
    if (count > (int64_t(1) << 34)) throw ModelError("tensor of shape " + shapeText(t.shape) + " is too large");
    checkTensorBytes(t.shape, count, 2);
    allocate(t, size_t(count) * 2, exact);
    return t;
}

}  // namespace

Tensor Tensor::makeHalf(Shape shape) { return halfTensor(std::move(shape), false); }

Tensor Tensor::makeHalfToKeep(Shape shape) { return halfTensor(std::move(shape), true); }


Tensor Tensor::zeros(ElementType type, Shape shape) {
    Tensor t = make(type, std::move(shape));
    if (t.ptr) std::memset(t.ptr, 0, size_t(t.count()) * 4);
    return t;
}

Tensor Tensor::scalarFloat(float v, ElementType type) {
    Tensor t = make(type, {});
    t.f()[0] = v;
    return t;
}

Tensor Tensor::scalarInt(int32_t v, ElementType type) {
    Tensor t = make(type, {});
    t.i()[0] = v;
    return t;
}

Tensor Tensor::fromInts(const std::vector<int64_t>& values, ElementType type) {
    Tensor t = make(type, {int64_t(values.size())});
    for (size_t k = 0; k < values.size(); ++k) t.i()[k] = int32_t(values[k]);
    return t;
}

Tensor Tensor::text(std::vector<std::string> values, Shape shape) {
    Tensor t;
    t.type = ElementType::String;
    t.shape = std::move(shape);
    t.strings = std::make_shared<std::vector<std::string>>(std::move(values));
    return t;
}

Tensor Tensor::reshaped(Shape newShape) const {
    Tensor t = *this;
    t.shape = std::move(newShape);
    return t;
}

Tensor Tensor::widened() const {
    if (!half) return *this;
    Tensor out = make(type, shape);
    convertHalfToFloat(h(), out.f(), size_t(count()));
    return out;
}

double Tensor::at(int64_t flat) const {
    if (isString()) throw ModelError("a string where a number is needed");
    if (half) return halfBitsToFloat(h()[flat]);
    return isFloat() ? double(f()[flat]) : double(i()[flat]);
}

std::vector<int64_t> Tensor::toInts() const {
    std::vector<int64_t> out(static_cast<size_t>(count()));
    for (size_t k = 0; k < out.size(); ++k) out[k] = int64_t(at(int64_t(k)));
    return out;
}

std::vector<float> Tensor::toFloats() const {
    std::vector<float> out(static_cast<size_t>(count()));
    for (size_t k = 0; k < out.size(); ++k) out[k] = float(at(int64_t(k)));
    return out;
}

namespace {

int32_t wrapInteger(double v, ElementType target) {
    // Float to integer truncates toward zero; out-of-range values wrap like a
    // two's complement store of the target width.
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    int64_t x = t >= 9.2e18 ? INT64_MAX : t <= -9.2e18 ? INT64_MIN : int64_t(t);
    switch (target) {
        case ElementType::Int8: return int8_t(x);
        case ElementType::UInt8: return uint8_t(x);
        case ElementType::Int16: return int16_t(x);
        case ElementType::UInt16: return uint16_t(x);
        case ElementType::Bool: return v != 0 ? 1 : 0;
        default: return int32_t(x);
    }
}

}  // namespace

int32_t wrappedInt32(double v) { return wrapInteger(v, ElementType::Int32); }

Tensor asFloat(const Tensor& t) { return t.isFloat() ? t : t.convertedTo(ElementType::Float32); }

Tensor Tensor::convertedTo(ElementType target) const {
    if (half) return widened().convertedTo(target);
    if (target == type) return *this;
    if (isString() || target == ElementType::String) throw ModelError("cannot convert between text and numbers");
    Tensor out = make(target, shape);
    int64_t n = count();
    if (isFloatType(target)) {
        if (isFloat()) {
            std::memcpy(out.f(), f(), size_t(n) * 4);
        } else {
            for (int64_t k = 0; k < n; ++k) out.f()[k] = float(i()[k]);
        }
        if (target == ElementType::Float16) roundToHalfInPlace(out.f(), size_t(n));
    } else if (isFloat()) {
        for (int64_t k = 0; k < n; ++k) out.i()[k] = wrapInteger(f()[k], target);
    } else {
        for (int64_t k = 0; k < n; ++k) out.i()[k] = wrapInteger(i()[k], target);
    }
    return out;
}

}  // namespace platform::ml
