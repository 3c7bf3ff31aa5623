#include "platform/ml/op_context.hpp"

#include <sched.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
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

// Waits up to about 50 microseconds for ready() without a system call;
// true when it became ready.
template <class Ready>
bool spinUntil(Ready ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    for (int n = 0;; ++n) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
        if ((n & 63) == 63 && std::chrono::steady_clock::now() > until) return false;
    }
}

// One parallelFor: chunks taken in turn by whoever is free.
struct Job {
    const std::function<void(int64_t, int64_t)>* fn = nullptr;
    int64_t n = 0, per = 0;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex errorMutex;
    std::exception_ptr error;

    void work() {
        for (;;) {
            int c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks) return;
            try {
                (*fn)(c * per, std::min(n, (c + 1) * per));
            } catch (...) {
                std::lock_guard lock(errorMutex);
                if (!error) error = std::current_exception();
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) done.notify_all();
        }
    }
};

// A fixed set of workers shared by every model, one per CPU this process may
// use. A model's ops follow each other within microseconds, so a job is not
// queued: it is published in one place, every worker spinning nearby joins
// it at once, and the caller works on it too. Workers that found nothing to
// do for a while sleep until the next job. One job runs at a time; a caller
// that finds the pool taken (a nested call, another model at the same moment)
// runs its loop alone, so nothing waits on anything but its own chunks.
class WorkerPool {
public:
    WorkerPool() {
        unsigned n = usableCpus();
        for (unsigned k = 1; k < n; ++k) threads_.emplace_back([this] { loop(); });
    }
    ~WorkerPool() {
        stopping_.store(true);
        epoch_.fetch_add(1);
        epoch_.notify_all();
        for (auto& t : threads_) t.join();
    }
    size_t size() const { return threads_.size() + 1; }

    // False when the pool is taken; the caller then runs the job alone.
    bool run(Job& job) {
        bool expected = false;
        if (threads_.empty() || !busy_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return false;
        current_.store(&job);
        epoch_.fetch_add(1);
        if (sleepers_.load() > 0) epoch_.notify_all();
        job.work();
        if (!spinUntil([&] { return job.done.load(std::memory_order_acquire) == job.chunks; })) {
            for (int d = job.done.load(std::memory_order_acquire); d != job.chunks; d = job.done.load(std::memory_order_acquire)) {
                job.done.wait(d, std::memory_order_acquire);
            }
        }
        // Workers that picked up the job are leaving it; the job lives on the
        // caller's stack, so none may still hold it when this returns.
        current_.store(nullptr);
        while (inside_.load() != 0) std::this_thread::yield();
        busy_.store(false, std::memory_order_release);
        return true;
    }

private:
    void loop() {
        uint32_t seen = epoch_.load();
        for (;;) {
            if (!spinUntil([&] { return epoch_.load(std::memory_order_acquire) != seen; })) {
                sleepers_.fetch_add(1);
                epoch_.wait(seen);
                sleepers_.fetch_sub(1);
            }
            if (stopping_.load()) return;
            seen = epoch_.load();
            inside_.fetch_add(1);
            if (Job* job = current_.load()) job->work();
            inside_.fetch_sub(1);
        }
    }
    std::vector<std::thread> threads_;
    std::atomic<bool> busy_{false};
    std::atomic<Job*> current_{nullptr};
    std::atomic<uint32_t> epoch_{0};
    std::atomic<int> inside_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stopping_{false};
};

WorkerPool& pool() {
    static WorkerPool p;
    return p;
}

}  // namespace

void parallelFor(int64_t n, int64_t grain, const std::function<void(int64_t, int64_t)>& fn) {
    if (n <= 0) return;
    grain = std::max<int64_t>(grain, 1);
    int64_t chunks = std::min<int64_t>((n + grain - 1) / grain, int64_t(pool().size()) * 2);
    if (chunks <= 1) {
        fn(0, n);
        return;
    }
    Job job;
    job.fn = &fn;
    job.n = n;
    job.per = (n + chunks - 1) / chunks;
    job.chunks = int((n + job.per - 1) / job.per);
    if (!pool().run(job)) job.work();
    if (job.error) std::rethrow_exception(job.error);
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
