#include "platform/ml/op_context.hpp"

#include <cblas.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace platform::ml {

const Argument* OpContext::find(std::string_view name) const { return step_.argument(name); }

const Tensor& OpContext::resolve(const Argument& a) const {
    if (a.kind == Argument::Kind::Slot) return slots_[size_t(a.slot)];
    if (a.kind == Argument::Kind::List) throw ModelError("a list where a single value is needed");
    return a.constant;
}

namespace {
const Tensor& numeric(const Tensor& t, std::string_view name) {
    if (t.isString() || (!t.ptr && !t.packed)) {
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

const Tensor& OpContext::in(const Argument& hinted, std::string_view name) const { return numeric(resolve(hinted), name); }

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

bool broadcastStrides(const Shape& shape, const Shape& target, std::vector<int64_t>& strides) {
    if (shape.size() > target.size()) return false;
    strides.assign(target.size(), 0);
    int64_t st = 1;
    for (size_t k = shape.size(); k-- > 0;) {
        size_t t = k + target.size() - shape.size();
        if (shape[k] != target[t] && shape[k] != 1) return false;
        strides[t] = shape[k] == 1 ? 0 : st;
        st *= shape[k];
    }
    return true;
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
bool spinUntil(Ready ready, std::chrono::microseconds limit) {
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
// queued: it is published to every worker at once, each one spinning nearby
// joins it, and the caller works on it too. Workers that found nothing to
// do for a while sleep until the next loop. One loop runs at a time; a caller
// that finds the pool taken (a nested call, another model at the same moment)
// runs its loop's chunks alone, so nothing waits on anything but its own
// chunks.
//
// Passing a cache line between cores costs about as much as a small chunk,
// and cores asking for one line are served one after another, so each
// worker finds the loop in a line of its own. Chunk c belongs to thread
// c % threads (the caller is thread 0). Each thread claims its own chunks on
// a line of its own and counts them done on another; the caller polls the
// done lines, whose loads overlap. A chunk still unclaimed is taken by
// another thread: at once when its owner sleeps or is busy with an earlier
// chunk of its own, and in any case after a few microseconds, so no thread
// waits for one that has not started (preempted, or on a busy machine). No
// thread leaves a loop while any of its chunks is unclaimed: a thread held
// up in one chunk, the caller included, may own the chunks the others wait
// for. Claims and counts carry the loop's generation, so nothing is reset
// between loops, and a late claim of a finished loop fails.
class WorkerPool {
public:
    WorkerPool()
        : threadCount_(int64_t(usableCpus())), mailboxes_(size_t(threadCount_)), claims_(size_t(threadCount_)), done_(size_t(threadCount_)) {
        // OpenBLAS runs single-threaded beside the workers. Told so here, it
        // starts its own idle threads from this thread: started from a worker
        // (the first product inside a parallel loop), they would take the
        // worker's name and pass for workers.
        openblas_set_num_threads(1);
        pthread_atfork(nullptr, nullptr, [] { forkedChild().store(true, std::memory_order_relaxed); });
        for (int64_t k = 1; k < threadCount_; ++k) {
            threads_.emplace_back([this, k] { loop(k); });
            // Named here rather than by the thread, so it holds once the pool exists.
            pthread_setname_np(threads_.back().native_handle(), "ml-worker");
        }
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
        wake_.fetch_add(1);
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    size_t size() const { return size_t(threadCount_); }

    // False when the pool is taken; the caller then runs the loop alone.
    bool run(const LoopBody& body, int64_t n, int64_t per, int64_t chunks, std::exception_ptr& error) {
        bool expected = false;
        if (threads_.empty() || chunks > 0xFFFF || forkedChild().load(std::memory_order_relaxed) ||
            !busy_.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            return false;
        }
        const Published loop{++generation_, body, n, per, chunks};
        publish(loop);
        // Seen after the publication (both sequentially consistent), so a
        // worker going to sleep either sees the loop or is counted here.
        if (sleepers_.load() > 0) {
            wake_.fetch_add(1);
            wake_.notify_all();
        }
        work(0, loop);
        waitForChunks(loop);
        if (error_) {
            error = error_;
            error_ = nullptr;
        }
        busy_.store(false, std::memory_order_release);
        return true;
    }

private:
    struct Published {
        uint64_t generation;
        LoopBody body;
        int64_t n, per, chunks;
    };
    // A worker's copy of the current loop, written by the caller holding busy_
    // and read as a sequence lock: an odd sequence is a description being
    // written. Each of these structs fills a line pair of its own (some
    // processors fetch lines in pairs), and each kind sits in an array of its
    // own, so a prefetch of a neighbour brings nothing another thread writes.
    struct alignas(128) Mailbox {
        std::atomic<uint64_t> sequence{0};  // 2 x generation once published
        std::atomic<LoopBody::Call> call{nullptr};
        std::atomic<uint64_t> stored[LoopBody::words] = {};
        std::atomic<int64_t> n{0}, per{0};
        std::atomic<uint32_t> chunks{0};  // the whole description fits one line
    };
    static_assert(offsetof(Mailbox, chunks) + sizeof(Mailbox::chunks) <= 64);
    struct alignas(128) Claims {
        std::atomic<uint64_t> word{0};  // generation << 16 | own chunks claimed
        std::atomic<bool> asleep{false};
    };
    struct alignas(128) Done {
        std::atomic<uint64_t> word{0};  // generation << 16 | own chunks finished
    };

    static std::atomic<bool>& forkedChild() {
        static std::atomic<bool> forked{false};
        return forked;
    }

    void publish(const Published& p) {
        for (size_t t = 1; t < mailboxes_.size(); ++t) mailboxes_[t].sequence.store(2 * p.generation - 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (size_t t = 1; t < mailboxes_.size(); ++t) {
            Mailbox& m = mailboxes_[t];
            m.call.store(p.body.call, std::memory_order_relaxed);
            for (size_t w = 0; w < LoopBody::words; ++w) m.stored[w].store(p.body.stored[w], std::memory_order_relaxed);
            m.n.store(p.n, std::memory_order_relaxed);
            m.per.store(p.per, std::memory_order_relaxed);
            m.chunks.store(uint32_t(p.chunks), std::memory_order_relaxed);
            m.sequence.store(2 * p.generation, std::memory_order_release);
        }
        std::atomic_thread_fence(std::memory_order_seq_cst);  // before the sleepers are counted
    }

    // The loop in thread t's mailbox, or false when it was being rewritten meanwhile.
    bool read(int64_t t, Published& p) const {
        const Mailbox& m = mailboxes_[size_t(t)];
        const uint64_t sequence = m.sequence.load(std::memory_order_acquire);
        p.body.call = m.call.load(std::memory_order_relaxed);
        for (size_t w = 0; w < LoopBody::words; ++w) p.body.stored[w] = m.stored[w].load(std::memory_order_relaxed);
        p.n = m.n.load(std::memory_order_relaxed);
        p.per = m.per.load(std::memory_order_relaxed);
        p.chunks = m.chunks.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        p.generation = sequence / 2;
        return sequence % 2 == 0 && m.sequence.load(std::memory_order_relaxed) == sequence;
    }

    // How many chunks thread t owns in a loop of `chunks`.
    int64_t owned(int64_t t, int64_t chunks) const { return t < chunks ? (chunks - 1 - t) / threadCount_ + 1 : 0; }

    // What claim() gives besides a chunk.
    static constexpr int64_t noneLeft = -1, leftToItsOwner = -2;

    // Claims the next unclaimed chunk of thread t, or noneLeft. Another
    // thread's first chunk is left to it (leftToItsOwner) unless it sleeps or
    // `anyChunk` is set.
    int64_t claim(int64_t t, const Published& p, bool own, bool anyChunk) {
        Claims& c = claims_[size_t(t)];
        const int64_t chunks = owned(t, p.chunks);
        uint64_t word = c.word.load(std::memory_order_relaxed);
        for (;;) {
            const uint64_t generation = word >> 16;
            if (generation > p.generation) return noneLeft;  // that loop is over
            const int64_t taken = generation == p.generation ? int64_t(word & 0xFFFF) : 0;
            if (taken >= chunks) return noneLeft;
            if (!own && taken == 0 && !anyChunk && !c.asleep.load(std::memory_order_relaxed)) return leftToItsOwner;
            if (c.word.compare_exchange_weak(word, p.generation << 16 | uint64_t(taken + 1), std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
                return t + taken * threadCount_;
            }
        }
    }

    void runChunk(int64_t t, int64_t chunk, const Published& p) {
        try {
            p.body(chunk * p.per, std::min(p.n, (chunk + 1) * p.per));
        } catch (...) {
            std::lock_guard lock(errorMutex_);
            if (!error_) error_ = std::current_exception();
        }
        std::atomic<uint64_t>& done = done_[size_t(t)].word;
        uint64_t word = done.load(std::memory_order_relaxed);
        while (!done.compare_exchange_weak(word, word >> 16 == p.generation ? word + 1 : p.generation << 16 | 1)) {
        }
        if (callerWaiting_.load()) {
            finished_.fetch_add(1);
            finished_.notify_all();
        }
    }

    // A thread that has not claimed its first chunk by then is not coming soon.
    static constexpr auto grace = std::chrono::microseconds(5);

    enum class Stolen { aChunk, nothingYet, allClaimed };

    // Runs one chunk of another thread's that may be taken now. nothingYet:
    // only first chunks left to their owners are unclaimed. Thread `self`'s
    // own chunks are all claimed already.
    Stolen steal(int64_t self, const Published& p, bool anyChunk) {
        const int64_t owners = std::min(p.chunks, threadCount_);
        bool left = false;
        for (int64_t k = 1; k <= owners; ++k) {
            const int64_t t = (self + k) % owners;
            if (t == self) continue;
            const int64_t chunk = claim(t, p, false, anyChunk);
            if (chunk >= 0) {
                runChunk(t, chunk, p);
                return Stolen::aChunk;
            }
            left |= chunk == leftToItsOwner;
        }
        return left ? Stolen::nothingYet : Stolen::allClaimed;
    }

    // Runs thread t's own chunks; a worker then takes other threads' chunks
    // until every chunk is claimed (the caller does so while it waits).
    void work(int64_t t, const Published& p) {
        for (int64_t chunk; (chunk = claim(t, p, true, false)) >= 0;) runChunk(t, chunk, p);
        if (t == 0) return;
        std::chrono::steady_clock::time_point start{};
        bool late = false;
        for (int idle = 1;;) {
            const Stolen stolen = steal(t, p, late);
            if (stolen == Stolen::allClaimed) return;
            if (stolen == Stolen::aChunk) continue;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
            if (idle++ % 16 != 0) continue;
            const auto now = std::chrono::steady_clock::now();
            if (start == std::chrono::steady_clock::time_point{}) start = now;
            late = now - start > grace;
        }
    }

    bool allDone(const Published& p) const {
        bool all = true;
        // No early exit: the loads go out together.
        for (int64_t t = 0; t < std::min(p.chunks, threadCount_); ++t) {
            all &= done_[size_t(t)].word.load(std::memory_order_acquire) == (p.generation << 16 | uint64_t(owned(t, p.chunks)));
        }
        return all;
    }

    void waitForChunks(const Published& p) {
        // Past this, with every chunk claimed, the caller sleeps until they end.
        constexpr auto spinLimit = std::chrono::microseconds(50);
        // Most loops end within a few polls: the clock starts after them.
        std::chrono::steady_clock::time_point start;
        bool late = false;
        for (int pass = 1; !allDone(p); ++pass) {
            if ((late || p.chunks > threadCount_ || sleepers_.load(std::memory_order_relaxed) > 0) && steal(0, p, late) == Stolen::aChunk) {
                continue;
            }
            // Past the grace nothing was left to take: every chunk not done
            // is running on another thread.
            const bool allClaimed = late;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
            if (pass % 16 != 0) continue;
            const auto now = std::chrono::steady_clock::now();
            if (pass == 16) start = now;
            const auto waited = now - start;
            late = waited > grace;
            if (allClaimed && waited > spinLimit) {
                callerWaiting_.store(true);
                std::atomic_thread_fence(std::memory_order_seq_cst);  // against the finishers' count, then flag check
                for (uint32_t ticket = finished_.load(); !allDone(p); ticket = finished_.load()) finished_.wait(ticket);
                callerWaiting_.store(false, std::memory_order_relaxed);
                return;
            }
        }
    }

    void loop(int64_t t) {
        // Not the current loop: a thread that starts late (a busy machine) may
        // find loops published, or the pool already stopping, and must not
        // wait for a change that has already happened.
        uint64_t seen = 0;
        const Mailbox& mailbox = mailboxes_[size_t(t)];
        auto fresh = [&] {
            const uint64_t sequence = mailbox.sequence.load();
            return (sequence != seen && sequence % 2 == 0) || stopping_.load();
        };
        Claims& mine = claims_[size_t(t)];
        for (;;) {
            // A step's serial ops (norms, small products) run on the caller
            // between loops for a few hundred microseconds; a worker that
            // slept through them would cost a wake-up at the next loop.
            if (!spinUntil(fresh, std::chrono::microseconds(500))) {
                mine.asleep.store(true, std::memory_order_relaxed);
                sleepers_.fetch_add(1);
                const uint32_t ticket = wake_.load();
                if (!fresh()) wake_.wait(ticket);
                sleepers_.fetch_sub(1);
                mine.asleep.store(false, std::memory_order_relaxed);
            }
            if (stopping_.load()) return;
            Published p;
            if (!read(t, p)) continue;
            seen = 2 * p.generation;
            work(t, p);
        }
    }

    const int64_t threadCount_;
    std::vector<Mailbox> mailboxes_;
    std::vector<Claims> claims_;
    std::vector<Done> done_;
    alignas(128) std::atomic<bool> stopping_{false};
    // Written only by the caller holding busy_.
    alignas(128) std::atomic<bool> busy_{false};
    uint64_t generation_ = 0;
    // Read by every finished chunk, written only when the caller goes to sleep.
    alignas(128) std::atomic<bool> callerWaiting_{false};
    alignas(128) std::atomic<uint32_t> finished_{0};
    alignas(128) std::atomic<int> sleepers_{0};
    std::atomic<uint32_t> wake_{0};
    alignas(128) std::mutex errorMutex_;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
    const pid_t owner_ = getpid();
};

WorkerPool& pool() {
    static WorkerPool p;
    return p;
}

}  // namespace

namespace {

std::atomic<int64_t>& widthForTesting() {
    static std::atomic<int64_t> width{0};
    return width;
}

}  // namespace

PoolWidthForTesting::PoolWidthForTesting(int64_t workers) : previous_(widthForTesting().exchange(std::max<int64_t>(workers, 1))) {}

PoolWidthForTesting::~PoolWidthForTesting() { widthForTesting().store(previous_); }

int64_t parallelWorkers() {
    const int64_t size = int64_t(pool().size());  // made first: it makes OpenBLAS single-threaded
    const int64_t width = widthForTesting().load(std::memory_order_relaxed);
    return width > 0 ? width : size;
}

namespace {

// Chunks [c * per, min(n, (c + 1) * per)) for c in [0, chunks) on the pool, or
// one after another on the caller when the pool is taken.
void runChunks(int64_t n, int64_t per, int64_t chunks, const LoopBody& fn) {
    if (chunks <= 1) {
        fn(0, n);
        return;
    }
    std::exception_ptr error;
    if (!pool().run(fn, n, per, chunks, error)) {
        // The same chunks, one after another: a loop's results never depend
        // on whether the pool was free (a product's sums are cut where its
        // chunks are).
        for (int64_t c = 0; c < chunks; ++c) fn(c * per, std::min(n, (c + 1) * per));
        return;
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace

void parallelFor(int64_t n, int64_t grain, const LoopBody& fn) {
    if (n <= 0) return;
    grain = std::max<int64_t>(grain, 1);
    // One chunk per thread: every thread starts on its own, and one that is
    // late has its chunk taken by another.
    const int64_t chunks = std::min<int64_t>((n + grain - 1) / grain, parallelWorkers());
    const int64_t per = (n + std::max<int64_t>(chunks, 1) - 1) / std::max<int64_t>(chunks, 1);
    runChunks(n, per, (n + per - 1) / per, fn);
}

namespace {

// The pool counts a loop's chunks in 16 bits.
int64_t pieceLength(int64_t n, int64_t piece) { return std::max({piece, int64_t(1), (n + 0xFFFF - 1) / 0xFFFF}); }

}  // namespace

void parallelForPieces(int64_t n, int64_t piece, const LoopBody& fn) {
    if (n <= 0) return;
    const int64_t per = pieceLength(n, piece);
    runChunks(n, per, (n + per - 1) / per, fn);
}

void parallelForPieceRuns(int64_t n, int64_t piece, const LoopBody& fn) {
    if (n <= 0) return;
    const int64_t per = pieceLength(n, piece), chunks = (n + per - 1) / per;
    // Chunk c is the (c / owners)-th of thread c % owners, whose run of
    // pieces starts after the runs of the threads before it.
    const int64_t owners = std::clamp<int64_t>(int64_t(pool().size()), 1, chunks), least = chunks / owners, more = chunks % owners;
    auto pieces = [&](int64_t b, int64_t) {
        const int64_t c = b / per, t = c % owners, at = t * least + std::min(t, more) + c / owners;
        fn(at * per, std::min(n, (at + 1) * per));
    };
    runChunks(n, per, chunks, LoopBody(pieces));
}

namespace {

}  // namespace

template <class T>
void gatherStridedRows(const T* src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides, T* dst, int64_t row0,
                       int64_t row1) {
    const size_t r = shape.size();
    const int64_t inner = shape[r - 1], innerStride = strides[r - 1];
    std::vector<int64_t> idx(r, 0);
    int64_t base = offset;
    for (size_t d = r - 1, rest = size_t(row0); d-- > 0;) {
        idx[d] = int64_t(rest % size_t(shape[d]));
        rest /= size_t(shape[d]);
        base += idx[d] * strides[d];
    }
    // Rows next to each other in the source (a transpose of the last two
    // dimensions) go sixteen at a time, so each read takes a whole line.
    const bool columns = innerStride != 1 && r >= 2 && strides[r - 2] == 1;
    for (int64_t row = row0; row < row1;) {
        const T* s = src + base;
        int64_t together = 1;
        if (columns) together = std::min({int64_t(16), row1 - row, shape[r - 2] - idx[r - 2]});
        if (innerStride == 1) {
            std::copy(s, s + inner, dst);
        } else if (together > 1) {
            // Blocks of 16 x 16: each source line and each result line whole.
            for (int64_t k0 = 0; k0 < inner; k0 += 16) {
                const int64_t k1 = std::min(inner, k0 + 16);
                for (int64_t j = 0; j < together; ++j) {
                    for (int64_t k = k0; k < k1; ++k) dst[j * inner + k] = s[k * innerStride + j];
                }
            }
        } else {
            for (int64_t k = 0; k < inner; ++k) dst[k] = s[k * innerStride];
        }
        dst += together * inner;
        row += together;
        for (int64_t step = 0; step < together; ++step) {
            for (size_t d = r - 1; d-- > 0;) {
                ++idx[d];
                base += strides[d];
                if (idx[d] < shape[d]) break;
                base -= strides[d] * shape[d];
                idx[d] = 0;
            }
        }
    }
}

// Split by rows across the workers: a decoder step's transposes of its
// caches would otherwise run on the calling thread alone.
template <class T>
void gatherStrided(const T* src, int64_t offset, const Shape& shape, const std::vector<int64_t>& strides, T* dst) {
    size_t r = shape.size();
    int64_t total = elementCount(shape);
    if (total == 0) return;
    if (r == 0) {
        dst[0] = src[offset];
        return;
    }
    const int64_t inner = shape[r - 1], rows = total / inner;
    parallelFor(rows, std::max<int64_t>(1, 16384 / inner),
                [&](int64_t b, int64_t e) { gatherStridedRows(src, offset, shape, strides, dst + b * inner, b, e); });
}

template void gatherStrided<float>(const float*, int64_t, const Shape&, const std::vector<int64_t>&, float*);
template void gatherStridedRows<float>(const float*, int64_t, const Shape&, const std::vector<int64_t>&, float*, int64_t, int64_t);
template void gatherStridedRows<uint16_t>(const uint16_t*, int64_t, const Shape&, const std::vector<int64_t>&, uint16_t*, int64_t, int64_t);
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
