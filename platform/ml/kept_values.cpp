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

bool equalBytes(const unsigned char* a, const unsigned char* b, int64_t n) {
    if (n < parallelBytes) return std::memcmp(a, b, size_t(n)) == 0;
    std::atomic<bool> differ{false};
    parallelFor(n, parallelBytes / 4, [&](int64_t begin, int64_t end) {
        constexpr int64_t piece = 16384;
        for (int64_t k = begin; k < end && !differ.load(std::memory_order_relaxed); k += piece) {
            if (std::memcmp(a + k, b + k, size_t(std::min(piece, end - k))) != 0) differ.store(true, std::memory_order_relaxed);
        }
    });
    return !differ.load();
}

void copyBytes(unsigned char* to, const unsigned char* from, int64_t n) {
    if (n < parallelBytes) {
        std::memcpy(to, from, size_t(n));
        return;
    }
    parallelFor(n, parallelBytes / 4, [&](int64_t begin, int64_t end) { std::memcpy(to + begin, from + begin, size_t(end - begin)); });
}

}  // namespace

KeptValues::Seen KeptValues::seenOf(const MultiArray& array) {
    return Seen{array.contentsVersion(), array.constDataPointer(), array.dataType(), array.shape(), array.strides()};
}

bool KeptValues::sameContents(const Input& kept, const MultiArray& array) {
    if (array.dataType() != kept.type || array.shape() != kept.shape) return false;
    const auto* data = static_cast<const unsigned char*>(array.constDataPointer());
    const int64_t size = int64_t(elementSize(kept.type));
    if (array.isContiguous()) return equalBytes(kept.bytes.data(), data, array.count() * size);
    const int64_t n = array.count();
    for (int64_t k = 0; k < n; ++k) {
        if (std::memcmp(kept.bytes.data() + k * size, data + array.offsetOfFlat(k) * size, size_t(size)) != 0) return false;
    }
    return true;
}

std::shared_ptr<KeptValues::Entry> KeptValues::start(const std::vector<const MultiArray*>& arrays) {
    auto entry = std::make_shared<Entry>();
    std::vector<Input>& inputs = entry->inputs;
    inputs.reserve(arrays.size());
    for (const MultiArray* array : arrays) {
        entry->seen.push_back(seenOf(*array));
        Input in{array->dataType(), array->shape(), {}};
        const int64_t size = int64_t(elementSize(in.type)), n = array->count();
        in.bytes.resize(size_t(n * size));
        const auto* data = static_cast<const unsigned char*>(array->constDataPointer());
        if (array->isContiguous()) {
            copyBytes(in.bytes.data(), data, n * size);
        } else {
            for (int64_t k = 0; k < n; ++k) std::memcpy(in.bytes.data() + k * size, data + array->offsetOfFlat(k) * size, size_t(size));
        }
        inputs.push_back(std::move(in));
    }
    return entry;
}

size_t KeptValues::bytesOf(const Entry& entry) {
    size_t bytes = 0;
    for (const auto& in : entry.inputs) bytes += in.bytes.size();
    for (const auto& t : entry.frontier) bytes += size_t(t.count()) * (t.half ? 2 : 4);
    return bytes;
}

std::shared_ptr<const KeptValues::Entry> KeptValues::find(size_t region, const std::vector<const MultiArray*>& arrays) {
    std::vector<Seen> now;
    now.reserve(arrays.size());
    for (const MultiArray* array : arrays) now.push_back(seenOf(*array));
    std::vector<std::shared_ptr<const Entry>> candidates;
    {
        std::lock_guard lock(mutex_);
        for (auto& k : kept_) {
            if (k.region != region) continue;
            bool unwritten = true;
            for (size_t i = 0; i < now.size() && unwritten; ++i) unwritten = now[i].version && now[i] == k.seen[i];
            if (unwritten) {
                k.lastUse = ++clock_;
                return k.entry;
            }
            candidates.push_back(k.entry);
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
            k.seen = now;
            k.lastUse = ++clock_;
        }
        return entry;
    }
    return nullptr;
}

void KeptValues::keep(size_t region, std::shared_ptr<const Entry> entry) {
    const size_t bytes = bytesOf(*entry);
    if (bytes > allowance_) return;
    Kept k{region, entry, entry->seen, bytes, 0};
    std::vector<std::shared_ptr<const Entry>> dropped;  // freed outside the lock
    std::lock_guard lock(mutex_);
    while (bytes_ + bytes > allowance_ && !kept_.empty()) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.lastUse < b.lastUse; });
        bytes_ -= oldest->bytes;
        dropped.push_back(std::move(oldest->entry));
        kept_.erase(oldest);
    }
    k.lastUse = ++clock_;
    bytes_ += bytes;
    kept_.push_back(std::move(k));
}

size_t KeptValues::keptBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace platform::ml
