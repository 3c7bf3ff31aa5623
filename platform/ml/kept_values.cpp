#include "platform/ml/kept_values.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/ml/op_context.hpp"

namespace platform::ml {

namespace {

// Compares (or copies) a window's worth of contents across the workers: one
// core alone reads slower than memory moves, and a compare that fails stops
// at its first differing chunk.
constexpr int64_t parallelBytes = int64_t(1) << 18;

// An array's elements as runs of adjacent elements: `rows` runs of `run`
// elements each, run r starting `offset(r)` elements from the data pointer.
// Trailing dimensions that lie packed (a padded row's own elements) make one
// run, so a strided array is read a row at a time.
struct Runs {
    int64_t run = 1, rows = 0;
    Shape outer;                   // the dimensions the runs step over
    std::vector<int64_t> strides;  // theirs, in elements

    explicit Runs(const MultiArray& array) {
        const Shape& shape = array.shape();
        const auto& st = array.strides();
        size_t inner = shape.size();
        int64_t step = 1;
        while (inner > 0 && (shape[inner - 1] == 1 || st[inner - 1] == step)) {
            step *= shape[inner - 1];
            --inner;
        }
        run = step;
        outer.assign(shape.begin(), shape.begin() + int64_t(inner));
        strides.assign(st.begin(), st.begin() + int64_t(inner));
        rows = run == 0 ? 0 : array.count() / run;
    }
    int64_t offset(int64_t r) const { return batchOffset(r, outer, strides); }
};

// Calls visit(row, source bytes, packed position) for every run of rows
// [b, e); false from visit stops the piece.
template <class Visit>
void visitRuns(const Runs& runs, const unsigned char* data, int64_t size, int64_t b, int64_t e, const Visit& visit) {
    for (int64_t r = b; r < e; ++r) {
        if (!visit(data + runs.offset(r) * size, r * runs.run * size)) return;
    }
}

// Rows of runs per parallel piece: about parallelBytes / 4 each.
int64_t grainOf(const Runs& runs, int64_t size) { return std::max<int64_t>(1, parallelBytes / 4 / std::max<int64_t>(1, runs.run * size)); }

bool equalTo(const unsigned char* packed, const MultiArray& array) {
    const auto* data = static_cast<const unsigned char*>(array.constDataPointer());
    const int64_t size = int64_t(elementSize(array.dataType())), total = array.count() * size;
    const Runs runs(array);
    const int64_t runBytes = runs.run * size;
    if (total < parallelBytes) {
        bool same = true;
        visitRuns(runs, data, size, 0, runs.rows, [&](const unsigned char* from, int64_t at) {
            return same = std::memcmp(packed + at, from, size_t(runBytes)) == 0;
        });
        return same;
    }
    std::atomic<bool> differ{false};
    parallelFor(runs.rows, grainOf(runs, size), [&](int64_t b, int64_t e) {
        constexpr int64_t piece = 16384;
        visitRuns(runs, data, size, b, e, [&](const unsigned char* from, int64_t at) {
            for (int64_t k = 0; k < runBytes && !differ.load(std::memory_order_relaxed); k += piece) {
                if (std::memcmp(packed + at + k, from + k, size_t(std::min(piece, runBytes - k))) != 0) differ.store(true, std::memory_order_relaxed);
            }
            return !differ.load(std::memory_order_relaxed);
        });
    });
    return !differ.load();
}

void copyTo(unsigned char* packed, const MultiArray& array) {
    const auto* data = static_cast<const unsigned char*>(array.constDataPointer());
    const int64_t size = int64_t(elementSize(array.dataType())), total = array.count() * size;
    const Runs runs(array);
    const int64_t runBytes = runs.run * size;
    auto copy = [&](int64_t b, int64_t e) {
        visitRuns(runs, data, size, b, e, [&](const unsigned char* from, int64_t at) {
            std::memcpy(packed + at, from, size_t(runBytes));
            return true;
        });
    };
    if (total < parallelBytes) {
        copy(0, runs.rows);
    } else {
        parallelFor(runs.rows, grainOf(runs, size), copy);
    }
}

// Packed bytes hashed per piece; the pieces' hashes are folded in order, so
// the same contents in any layout give the same fingerprint.
constexpr int64_t fingerprintPiece = 65536;

uint64_t mixed(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

uint64_t hashOf(const unsigned char* p, size_t n) {
    constexpr uint64_t k1 = 0x9e3779b185ebca87ull, k2 = 0xc2b2ae3d27d4eb4full;
    uint64_t lane[4] = {k1, k2, k1 ^ k2, k2 - k1};
    size_t at = 0;
    for (; at + 32 <= n; at += 32) {
        for (int l = 0; l < 4; ++l) {
            uint64_t w;
            std::memcpy(&w, p + at + size_t(l) * 8, 8);
            lane[l] = ((lane[l] + w * k2) << 31 | (lane[l] + w * k2) >> 33) * k1;
        }
    }
    uint64_t h = mixed(lane[0]) ^ mixed(lane[1] + 1) * 3 ^ mixed(lane[2] + 2) * 5 ^ mixed(lane[3] + 3) * 7;
    for (; at < n; ++at) h = (h ^ p[at]) * 0x100000001b3ull;
    return mixed(h ^ uint64_t(n));
}

// A hash of an array's type, shape and contents: equal contents give equal
// fingerprints; unequal ones almost never do.
uint64_t fingerprintOf(const MultiArray& array) {
    const auto* data = static_cast<const unsigned char*>(array.constDataPointer());
    const int64_t size = int64_t(elementSize(array.dataType())), total = array.count() * size;
    const Runs runs(array);
    const int64_t runBytes = runs.run * size;
    const int64_t pieces = (total + fingerprintPiece - 1) / fingerprintPiece;
    std::vector<uint64_t> hashes(static_cast<size_t>(pieces));
    auto hash = [&](int64_t b, int64_t e) {
        std::vector<unsigned char> packed(size_t(std::min(total, fingerprintPiece)));
        for (int64_t c = b; c < e; ++c) {
            const int64_t start = c * fingerprintPiece, end = std::min(total, start + fingerprintPiece);
            for (int64_t at = start; at < end;) {
                const int64_t r = at / runBytes, within = at % runBytes, n = std::min(runBytes - within, end - at);
                std::memcpy(packed.data() + (at - start), data + runs.offset(r) * size + within, size_t(n));
                at += n;
            }
            hashes[size_t(c)] = hashOf(packed.data(), size_t(end - start));
        }
    };
    if (total < parallelBytes) {
        hash(0, pieces);
    } else {
        parallelFor(pieces, 1, hash);
    }
    uint64_t h = mixed(uint64_t(array.dataType()) + 1);
    for (int64_t dim : array.shape()) h = mixed(h ^ uint64_t(dim));
    for (uint64_t piece : hashes) h = mixed(h ^ piece);
    return h;
}

// Bytes a frontier value takes as kept: values declared fp16 in fp16 storage.
size_t keptBytesOf(const Tensor& t) {
    if (t.isString()) return size_t(t.count()) * sizeof(std::string);
    return size_t(t.count()) * (t.half || t.type == ElementType::Float16 ? 2 : 4);
}

// A value declared fp16 as it is kept: in fp16 storage.
Tensor keptForm(Tensor t) {
    if (t.half || t.type != ElementType::Float16 || !t.ptr) return t;
    Tensor narrow = Tensor::makeHalfToKeep(t.shape);
    floatToHalfInParallel(t.f(), static_cast<uint16_t*>(narrow.ptr), t.count());
    return narrow;
}

}  // namespace

KeptValues::KeptValues(size_t allowanceBytes, size_t regionCount) : allowance_(allowanceBytes), regions_(regionCount) {}

KeptValues::Seen KeptValues::seenOf(const MultiArray& array) {
    return Seen{array.contentsVersion(), array.constDataPointer(), array.dataType(), array.shape(), array.strides()};
}

bool KeptValues::sameContents(const Input& kept, const MultiArray& array) {
    return array.dataType() == kept.type && array.shape() == kept.shape && equalTo(kept.bytes.data(), array);
}

KeptValues::Input KeptValues::copyOf(const MultiArray& array) {
    Input in{array.dataType(), array.shape(), {}};
    in.bytes.resize(size_t(array.count()) * elementSize(in.type));
    copyTo(in.bytes.data(), array);
    return in;
}

size_t KeptValues::bytesOf(const std::vector<const MultiArray*>& arrays, const std::vector<Tensor>& frontier) {
    size_t bytes = 0;
    for (const MultiArray* array : arrays) bytes += size_t(array->count()) * elementSize(array->dataType());
    for (const auto& t : frontier) bytes += keptBytesOf(t);
    return bytes;
}

uint64_t KeptValues::startPrediction() {
    std::lock_guard lock(mutex_);
    return ++clock_;
}

void KeptValues::drop(size_t k, std::vector<std::shared_ptr<const Entry>>& dropped, bool counted) {
    Kept& gone = kept_[k];
    if (!gone.matched && counted) {
        RegionRecord& record = regions_[gone.region];
        // Pauses twice as long after each further one.
        if (++record.unmatchedInARow >= unmatchedBeforePause) {
            record.pause = int64_t(1) << std::min(record.unmatchedInARow - unmatchedBeforePause, 10);
        }
    }
    bytes_ -= gone.bytes;
    dropped.push_back(std::move(gone.entry));
    kept_.erase(kept_.begin() + int64_t(k));
}

void KeptValues::dropForgotten(uint64_t now, std::vector<std::shared_ptr<const Entry>>& dropped) {
    for (size_t k = kept_.size(); k-- > 0;) {
        if (kept_[k].lastUse + forgetAfter < now) drop(k, dropped);
    }
}

void KeptValues::hold(Kept& k, const Holders& holders) {
    for (uint64_t holder : holders) {
        if (std::find(k.holders.begin(), k.holders.end(), holder) == k.holders.end()) k.holders.push_back(holder);
    }
}

void KeptValues::release(uint64_t holder) {
    std::vector<std::shared_ptr<const Entry>> dropped;  // freed outside the lock
    std::lock_guard lock(mutex_);
    for (size_t k = kept_.size(); k-- > 0;) {
        auto& holders = kept_[k].holders;
        const auto it = std::find(holders.begin(), holders.end(), holder);
        if (it == holders.end()) continue;
        holders.erase(it);
        // A candidate its unit of work never matched counts as unmatched.
        if (holders.empty()) drop(k, dropped);
    }
}

std::shared_ptr<const KeptValues::Entry> KeptValues::find(uint64_t now, size_t region, const std::vector<const MultiArray*>& arrays,
                                                          const Holders& holders) {
    std::vector<Seen> seen;
    seen.reserve(arrays.size());
    for (const MultiArray* array : arrays) seen.push_back(seenOf(*array));
    std::vector<std::shared_ptr<const Entry>> candidates, dropped;  // dropped: freed outside the lock
    auto hit = [&](Kept& k) {
        k.lastUse = now;
        k.matched = true;
        hold(k, holders);
        RegionRecord& record = regions_[region];
        record.unmatchedInARow = 0;
        record.pause = 0;
        record.matchedOnce = true;
    };
    {
        std::unique_lock lock(mutex_);
        dropForgotten(now, dropped);
        for (auto& k : kept_) {
            if (k.region != region) continue;
            bool unwritten = true;
            for (size_t i = 0; i < seen.size() && unwritten; ++i) unwritten = seen[i].version && seen[i] == k.seen[i];
            if (unwritten) {
                hit(k);
                if (!k.deferred) return k.entry;
                auto entry = k.entry;
                lock.unlock();
                return copied(std::move(entry), arrays);
            }
            if (!k.deferred) candidates.push_back(k.entry);
        }
    }
    // Compared outside the lock: entries never change once kept.
    for (const auto& entry : candidates) {
        bool same = true;
        for (size_t i = 0; i < arrays.size() && same; ++i) same = sameContents(entry->inputs[i], *arrays[i]);
        if (!same) continue;
        std::lock_guard lock(mutex_);
        for (auto& k : kept_) {
            if (k.entry != entry) continue;
            k.seen = seen;
            hit(k);
        }
        return entry;
    }
    std::lock_guard lock(mutex_);
    // Long unmatched, a region's candidate goes at the first miss it sees.
    const bool doubtful = regions_[region].unmatchedInARow >= 2 * unmatchedBeforePause;
    for (size_t k = kept_.size(); k-- > 0;) {
        Kept& c = kept_[k];
        if (c.region != region || c.matched || c.keptAt >= now) continue;
        ++c.missesSeen;
        if (doubtful) drop(k, dropped);
    }
    return nullptr;
}

std::shared_ptr<const KeptValues::Entry> KeptValues::copied(std::shared_ptr<const Entry> entry,
                                                            const std::vector<const MultiArray*>& arrays) {
    size_t extra = 0;
    for (const MultiArray* array : arrays) extra += size_t(array->count()) * elementSize(array->dataType());
    auto record = [&]() -> Kept* {
        for (auto& k : kept_) {
            if (k.entry == entry) return &k;
        }
        return nullptr;
    };
    {
        std::lock_guard lock(mutex_);
        Kept* k = record();
        if (!k || !k->deferred || k->copying || bytes_ + extra > allowance_) return entry;
        k->copying = true;
        bytes_ += extra;  // reserved while the inputs are copied
    }
    auto full = std::make_shared<Entry>(*entry);
    bool unchanged = true;
    try {
        full->inputs.reserve(arrays.size());
        for (const MultiArray* array : arrays) full->inputs.push_back(copyOf(*array));
        // Copied as they were seen when the entry was kept, or not at all.
        for (size_t i = 0; i < arrays.size(); ++i) unchanged = unchanged && seenOf(*arrays[i]) == entry->seen[i];
    } catch (...) {
        std::lock_guard lock(mutex_);
        bytes_ -= extra;
        if (Kept* k = record()) k->copying = false;
        throw;
    }
    std::lock_guard lock(mutex_);
    Kept* k = record();
    if (!k || !unchanged) {
        bytes_ -= extra;
        if (k) k->copying = false;
        return entry;
    }
    k->entry = full;
    k->bytes += extra;
    k->deferred = k->copying = false;
    k->fingerprints.clear();
    return full;
}

bool KeptValues::wanted(size_t region) {
    std::lock_guard lock(mutex_);
    RegionRecord& record = regions_[region];
    if (record.pause <= 0) return true;
    --record.pause;
    return false;
}

bool KeptValues::keep(uint64_t now, size_t region, const std::vector<const MultiArray*>& arrays, std::vector<Tensor> frontier,
                      InUse& inUse, const Holders& holders) {
    const size_t whole = bytesOf(arrays, frontier);
    auto used = [&](const Kept& k) { return std::find(inUse.begin(), inUse.end(), k.entry) != inUse.end(); };
    std::vector<std::shared_ptr<const Entry>> dropped;  // freed outside the lock
    // A region that never matched keeps the fingerprints of its inputs, not
    // a copy, unless a candidate of its own had these contents.
    bool deferred = false;
    {
        std::lock_guard lock(mutex_);
        deferred = !regions_[region].matchedOnce && regions_[region].pause <= 0 && whole <= allowance_;
    }
    std::vector<uint64_t> fingerprints;
    if (deferred) {
        for (const MultiArray* array : arrays) fingerprints.push_back(fingerprintOf(*array));
    }
    size_t bytes = whole;
    {
        std::lock_guard lock(mutex_);
        if (deferred) {
            const bool again = std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) {
                return k.region == region && k.deferred && k.fingerprints == fingerprints;
            });
            deferred = !again && !regions_[region].matchedOnce;
            if (deferred) bytes = bytesOf({}, frontier);
        }
        if (whole > allowance_) {
            if (whole > shortfall_.entryBytes) shortfall_ = Shortfall{whole, bytes_};
            return false;
        }
        dropForgotten(now, dropped);
        RegionRecord& record = regions_[region];
        // Pausing, it keeps nothing and leaves its candidate a chance.
        if (record.pause > 0) return false;
        // The region's entries that have not matched yet (candidates): one
        // more than it has entries that did, older ones giving way.
        size_t matched = 0;
        std::vector<size_t> candidates;
        for (size_t k = 0; k < kept_.size(); ++k) {
            if (kept_[k].region != region) continue;
            if (kept_[k].matched) {
                ++matched;
            } else if (!used(kept_[k])) {
                candidates.push_back(k);
            }
        }
        std::sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return kept_[a].keptAt < kept_[b].keptAt; });
        const size_t replaced = candidates.size() >= matched + 1 ? candidates.size() - matched : 0;
        std::vector<size_t> going(candidates.begin(), candidates.begin() + int64_t(replaced));
        std::sort(going.rbegin(), going.rend());  // erased from the back
        for (size_t k : going) drop(k, dropped, kept_[k].missesSeen > 0);
        // Room from other regions' candidates, oldest first, then from
        // entries no recent prediction used, least recently used first.
        while (bytes_ + bytes > allowance_) {
            size_t pick = kept_.size();
            auto before = [&](const Kept& a, const Kept& b) { return a.matched != b.matched ? !a.matched : a.lastUse < b.lastUse; };
            for (size_t k = 0; k < kept_.size(); ++k) {
                const Kept& c = kept_[k];
                const bool recent = c.matched ? c.lastUse + recentPredictions >= now : c.lastUse >= now;
                if (recent || used(c)) continue;
                if (pick == kept_.size() || before(c, kept_[pick])) pick = k;
            }
            if (pick == kept_.size()) break;
            drop(pick, dropped, false);  // room says nothing of whether it would have matched
        }
        if (bytes_ + bytes > allowance_) {
            if (bytes > shortfall_.entryBytes) shortfall_ = Shortfall{bytes, bytes_};
            return false;
        }
        bytes_ += bytes;  // reserved while the inputs are copied
    }
    auto entry = std::make_shared<Entry>();
    try {
        entry->inputs.reserve(arrays.size());
        for (const MultiArray* array : arrays) {
            entry->seen.push_back(seenOf(*array));
            if (!deferred) entry->inputs.push_back(copyOf(*array));
        }
        for (auto& t : frontier) t = keptForm(std::move(t));
    } catch (...) {
        std::lock_guard lock(mutex_);
        bytes_ -= bytes;  // the reservation
        throw;
    }
    entry->frontier = std::move(frontier);
    std::lock_guard lock(mutex_);
    Kept k{region, entry, entry->seen, bytes, now, clock_, 0, false, deferred, false, std::move(fingerprints), holders};
    kept_.push_back(std::move(k));
    inUse.push_back(std::move(entry));
    return true;
}

size_t KeptValues::keptBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

KeptValues::Shortfall KeptValues::shortfall() const {
    std::lock_guard lock(mutex_);
    return shortfall_;
}

}  // namespace platform::ml
