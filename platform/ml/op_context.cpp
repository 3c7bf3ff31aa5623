#include "platform/ml/op_context.hpp"

#include <sched.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace platform::ml {

const Argument* OpContext::find(std::string_view name) const {
    for (const auto& [n, a] : step_.arguments) {
        if (n == name) return &a;
    }
    return nullptr;
}

const Tensor& OpContext::resolve(const Argument& a) const {
    if (a.kind == Argument::Kind::Slot) return slots_[size_t(a.slot)];
    if (a.kind == Argument::Kind::List) throw ModelError("a list where a single value is needed");
    return a.constant;
}

namespace {
const Tensor& numeric(const Tensor& t, std::string_view name) {
    if (t.isString() || !t.ptr) {
        throw ModelError("argument '" + std::string(name) + "' must be a numeric tensor");
    }
    return t;
}
}  // namespace

const Tensor& OpContext::in(std::string_view name) const {
    const Argument* a = find(name);
    if (!a) throw ModelError("missing argument '" + std::string(name) + "'");
    return numeric(resolve(*a), name);
}

const Tensor& OpContext::anyValue(std::string_view name) const {
    const Argument* a = find(name);
    if (!a) throw ModelError("missing argument '" + std::string(name) + "'");
    return resolve(*a);
}

const Tensor* OpContext::optional(std::string_view name) const {
    const Argument* a = find(name);
    return a ? &numeric(resolve(*a), name) : nullptr;
}

std::vector<Tensor> OpContext::list(std::string_view name) const {
    const Argument* a = find(name);
    if (!a) throw ModelError("missing argument '" + std::string(name) + "'");
    std::vector<Tensor> out;
    if (a->kind != Argument::Kind::List) {
        out.push_back(numeric(resolve(*a), name));
        return out;
    }
    for (const auto& item : a->items) out.push_back(numeric(resolve(item), name));
    return out;
}

int64_t OpContext::intArg(std::string_view name, int64_t fallback) const {
    const Tensor* t = optional(name);
    if (!t) return fallback;
    if (t->count() != 1) throw ModelError("argument '" + std::string(name) + "' must be a single number");
    return int64_t(t->at(0));
}

double OpContext::floatArg(std::string_view name, double fallback) const {
    const Tensor* t = optional(name);
    if (!t) return fallback;
    if (t->count() != 1) throw ModelError("argument '" + std::string(name) + "' must be a single number");
    return t->at(0);
}

bool OpContext::boolArg(std::string_view name, bool fallback) const {
    const Tensor* t = optional(name);
    if (!t) return fallback;
    if (t->count() != 1) throw ModelError("argument '" + std::string(name) + "' must be a single flag");
    return t->at(0) != 0;
}

std::string OpContext::stringArg(std::string_view name, const std::string& fallback) const {
    const Argument* a = find(name);
    const Tensor* t = a ? &resolve(*a) : nullptr;
    if (!t) return fallback;
    if (!t->isString() || !t->strings || t->strings->size() != 1) throw ModelError("argument '" + std::string(name) + "' must be a string");
    return (*t->strings)[0];
}

std::vector<int64_t> OpContext::intsArg(std::string_view name) const {
    const Tensor* t = optional(name);
    if (!t) return {};
    return t->toInts();
}

Kernel findKernel(std::string_view op) {
    static const std::unordered_map<std::string_view, Kernel> table = [] {
        KernelTable list;
        addElementwiseKernels(list);
        addLinearKernels(list);
        addNormKernels(list);
        addReduceKernels(list);
        addShapeKernels(list);
        addIndexKernels(list);
        addConstKernels(list);
        addRecurrentKernels(list);
        addPoolKernels(list);
        return std::unordered_map<std::string_view, Kernel>(list.begin(), list.end());
    }();
    auto it = table.find(op);
    return it == table.end() ? nullptr : it->second;
}

bool isStateOp(std::string_view op) { return op == "read_state" || op == "write_state" || op == "coreml_update_state"; }

int64_t normalizeAxis(int64_t axis, int64_t rank) {
    int64_t a = axis < 0 ? axis + rank : axis;
    if (a < 0 || a >= rank) {
        throw ModelError("axis " + std::to_string(axis) + " is out of range for rank " + std::to_string(rank));
    }
    return a;
}

Shape broadcastShapes(const Shape& a, const Shape& b) {
    size_t r = std::max(a.size(), b.size());
    Shape out(r);
    for (size_t k = 0; k < r; ++k) {
        int64_t da = k < r - a.size() ? 1 : a[k - (r - a.size())];
        int64_t db = k < r - b.size() ? 1 : b[k - (r - b.size())];
        if (da != db && da != 1 && db != 1) {
            throw ModelError("shapes " + shapeText(a) + " and " + shapeText(b) + " do not broadcast");
        }
        out[k] = da == 1 ? db : da;
    }
    return out;
}

namespace {

// The CPUs this process may run on (taskset, cgroups), at least one.
unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Waits up to `limit` for ready() without a system call; true when it became
// ready.
template <class Ready>
bool spinUntil(Ready ready, std::chrono::microseconds limit = std::chrono::microseconds(50)) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (int n = 0;; ++n) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
        if ((n & 63) == 63 && std::chrono::steady_clock::now() > until) return false;
    }
}

// A fixed set of workers shared by every model, one per CPU this process may
// use. A model's ops follow each other within microseconds, so a loop is not
// queued: it is published in one place, every worker spinning nearby joins
// it at once, and the caller works on it too. Workers that found nothing to
// do for a while sleep until the next loop. One loop runs at a time; a caller
// that finds the pool taken (a nested call, another model at the same moment)
// runs its loop alone, so nothing waits on anything but its own chunks.
//
// A worker claims chunks from one word holding the loop's generation, its
// chunk count and the next chunk: a claim past the count touches nothing,
// and a loop cannot finish (nor the next one replace its description) while
// a claimed chunk runs. So the caller returns as soon as its chunks are done,
// without waiting for a worker that was slow to notice the loop.
class WorkerPool {
public:
    using Body = std::function<void(int64_t, int64_t)>;

    WorkerPool() {
        unsigned n = usableCpus();
        for (unsigned k = 1; k < n; ++k) threads_.emplace_back([this] { loop(); });
    }
    ~WorkerPool() {
        if (getpid() != owner_) {
            // A forked child has none of the workers: joining them would wait on
            // threads of another process. Their handles are kept, unjoined, in
            // storage that is never destroyed.
            alignas(std::vector<std::thread>) static unsigned char kept[sizeof(std::vector<std::thread>)];
            new (kept) std::vector<std::thread>(std::move(threads_));
            return;
        }
        stopping_.store(true);
        epoch_.fetch_add(1);
        epoch_.notify_all();
        for (auto& t : threads_) t.join();
    }
    size_t size() const { return threads_.size() + 1; }

    // False when the pool is taken; the caller then runs the loop alone.
    bool run(const Body& body, int64_t n, int64_t per, int chunks, std::exception_ptr& error) {
        bool expected = false;
        if (threads_.empty() || chunks > 0xFFFF || !busy_.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            return false;
        }
        body_ = &body;
        n_ = n;
        per_ = per;
        error_ = nullptr;
        done_.store(0, std::memory_order_relaxed);
        generation_ = (generation_ + 1) & 0xFFFFFFFF;
        claims_.store(generation_ << 32 | uint64_t(chunks) << 16, std::memory_order_release);
        epoch_.fetch_add(1);
        if (sleepers_.load() > 0) epoch_.notify_all();
        work();
        if (!spinUntil([&] { return done_.load(std::memory_order_acquire) == uint32_t(chunks); })) {
            for (uint32_t d = done_.load(std::memory_order_acquire); d != uint32_t(chunks); d = done_.load(std::memory_order_acquire)) {
                done_.wait(d, std::memory_order_acquire);
            }
        }
        error = error_;
        busy_.store(false, std::memory_order_release);
        return true;
    }

private:
    // Takes chunks of the published loop until none is left.
    void work() {
        for (;;) {
            const uint64_t claim = claims_.fetch_add(1, std::memory_order_acq_rel);
            const int64_t chunk = int64_t(claim & 0xFFFF), chunks = int64_t(claim >> 16 & 0xFFFF);
            if (chunk >= chunks) return;
            try {
                (*body_)(chunk * per_, std::min(n_, (chunk + 1) * per_));
            } catch (...) {
                std::lock_guard lock(errorMutex_);
                if (!error_) error_ = std::current_exception();
            }
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == uint32_t(chunks)) done_.notify_all();
        }
    }

    void loop() {
        // Not the current epoch: a thread that starts late (a busy machine)
        // may find loops published, or the pool already stopping, and must
        // not wait for a change that has already happened.
        uint32_t seen = 0;
        for (;;) {
            // A step's serial ops (norms, small products) run on the caller
            // between loops for a few hundred microseconds; a worker that
            // slept through them would cost a wake-up at the next loop.
            if (!spinUntil([&] { return epoch_.load(std::memory_order_acquire) != seen || stopping_.load(); },
                           std::chrono::microseconds(500))) {
                sleepers_.fetch_add(1);
                if (!stopping_.load()) epoch_.wait(seen);
                sleepers_.fetch_sub(1);
            }
            if (stopping_.load()) return;
            seen = epoch_.load();
            work();
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> busy_{false};
    // The published loop; written by the caller holding busy_ before claims_.
    const Body* body_ = nullptr;
    int64_t n_ = 0, per_ = 0;
    uint64_t generation_ = 0;
    std::atomic<uint64_t> claims_{0};  // generation << 32 | chunks << 16 | next chunk
    std::atomic<uint32_t> done_{0};
    std::mutex errorMutex_;
    std::exception_ptr error_;
    std::atomic<uint32_t> epoch_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stopping_{false};
    const pid_t owner_ = getpid();
};

WorkerPool& pool() {
    static WorkerPool p;
    return p;
}

}  // namespace

int64_t parallelWorkers() { return int64_t(pool().size()); }

void parallelFor(int64_t n, int64_t grain, const std::function<void(int64_t, int64_t)>& fn) {
    if (n <= 0) return;
    grain = std::max<int64_t>(grain, 1);
    int64_t chunks = std::min<int64_t>((n + grain - 1) / grain, int64_t(pool().size()) * 2);
    if (chunks <= 1) {
        fn(0, n);
        return;
    }
    int64_t per = (n + chunks - 1) / chunks;
    chunks = (n + per - 1) / per;
    std::exception_ptr error;
    if (!pool().run(fn, n, per, int(chunks), error)) {
        fn(0, n);
        return;
    }
    if (error) std::rethrow_exception(error);
}

template <class T>
void gatherStrided(const T* src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides, T* dst) {
    size_t r = shape.size();
    int64_t total = elementCount(shape);
    if (total == 0) return;
    if (r == 0) {
        dst[0] = src[offset];
        return;
    }
    int64_t inner = shape[r - 1];
    int64_t innerStride = strides[r - 1];
    std::vector<int64_t> idx(r, 0);
    int64_t base = offset;
    for (int64_t done = 0; done < total; done += inner) {
        const T* s = src + base;
        if (innerStride == 1) {
            std::copy(s, s + inner, dst);
        } else {
            for (int64_t k = 0; k < inner; ++k) dst[k] = s[k * innerStride];
        }
        dst += inner;
        for (size_t d = r - 1; d-- > 0;) {
            ++idx[d];
            base += strides[d];
            if (idx[d] < shape[d]) break;
            base -= strides[d] * shape[d];
            idx[d] = 0;
        }
    }
}

template void gatherStrided<float>(const float*, int64_t, const Shape&, const std::vector<int64_t>&, float*);
template void gatherStrided<int32_t>(const int32_t*, int64_t, const Shape&, const std::vector<int64_t>&, int32_t*);

std::vector<int64_t> sortedAxes(const OpContext& c, int64_t rank) {
    std::vector<int64_t> axes;
    if (c.has("axes")) {
        for (int64_t a : c.intsArg("axes")) axes.push_back(normalizeAxis(a, rank));
    } else {
        for (int64_t d = 0; d < rank; ++d) axes.push_back(d);
    }
    std::sort(axes.begin(), axes.end());
    axes.erase(std::unique(axes.begin(), axes.end()), axes.end());
    return axes;
}

}  // namespace platform::ml
