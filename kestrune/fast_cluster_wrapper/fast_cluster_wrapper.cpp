// Centroid linkage without an n x n matrix: every node keeps a lower bound of its squared
// distance to the nearest active node with a smaller id, the bounds sit in a min-heap, and a
// node's neighbour is recomputed only when it reaches the top with a neighbour that has been
// merged away. Memory is linear in n plus (n - 1) x d for the new centroids.
#include "kestrune/fast_cluster_wrapper/fast_cluster_wrapper.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

using Index = std::int32_t;

struct nan_error {};

// Squared distances between points (ids below n) and the centroids of merged nodes.
class CentroidDissimilarity {
public:
    CentroidDissimilarity(const double* data, Index n, Index d)
        : data_(data),
          d_(d),
          n_(n),
          centroids_(static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(d), 0.0),
          members_(static_cast<std::size_t>(2 * static_cast<std::int64_t>(n) - 1), 0) {
        for (Index i = 0; i < n; ++i) members_[static_cast<std::size_t>(i)] = 1;
    }

    const double* row(Index node) const {
        if (node < n_) return data_ + static_cast<std::size_t>(node) * static_cast<std::size_t>(d_);
        return centroids_.data() + static_cast<std::size_t>(node - n_) * static_cast<std::size_t>(d_);
    }

    double sqeuclidean_extended(Index i, Index j) const { return squaredDistance(row(i), row(j)); }

    double squaredDistance(const double* a, const double* b) const {
        double sum = 0;
        for (Index k = 0; k < d_; ++k) {
            const double difference = a[k] - b[k];
            sum = std::fma(difference, difference, sum);
        }
        if (std::isnan(sum)) throw nan_error();
        return sum;
    }

    // Node `made` becomes the size-weighted mean of a and b.
    void merge(Index a, Index b, Index made) {
        const double sizeA = members_[static_cast<std::size_t>(a)];
        const double sizeB = members_[static_cast<std::size_t>(b)];
        const double* pa = row(a);
        const double* pb = row(b);
        double* target = centroids_.data() + static_cast<std::size_t>(made - n_) * static_cast<std::size_t>(d_);
        for (Index k = 0; k < d_; ++k) target[k] = std::fma(pa[k], sizeA, pb[k] * sizeB) / (sizeA + sizeB);
        members_[static_cast<std::size_t>(made)] = members_[static_cast<std::size_t>(b)] + members_[static_cast<std::size_t>(a)];
    }

    Index size(Index node) const { return members_[static_cast<std::size_t>(node)]; }

private:
    const double* data_;
    Index d_;
    Index n_;
    std::vector<double> centroids_;
    std::vector<Index> members_;
};

// Active nodes in increasing id order; a removed node's successor is 0.
class doubly_linked_list {
public:
    explicit doubly_linked_list(Index size)
        : succ_(static_cast<std::size_t>(size) + 1), pred_(static_cast<std::size_t>(size) + 1) {
        for (Index i = 0; i < size; ++i) {
            succ_[static_cast<std::size_t>(i)] = i + 1;
            pred_[static_cast<std::size_t>(i) + 1] = i;
        }
    }

    Index start() const { return start_; }
    Index successor(Index node) const { return succ_[static_cast<std::size_t>(node)]; }
    bool isActive(Index node) const { return succ_[static_cast<std::size_t>(node)] != 0; }

    void remove(Index node) {
        const auto i = static_cast<std::size_t>(node);
        if (node == start_) {
            start_ = succ_[i];
        } else {
            succ_[static_cast<std::size_t>(pred_[i])] = succ_[i];
            pred_[static_cast<std::size_t>(succ_[i])] = pred_[i];
        }
        succ_[i] = 0;
    }

private:
    Index start_ = 0;
    std::vector<Index> succ_;
    std::vector<Index> pred_;
};

// Min-heap of node ids keyed by their entry in the nearest-distance array.
class binary_min_heap {
public:
    // Holds nodes first to first + size - 1.
    binary_min_heap(std::vector<double>& values, Index size, Index first)
        : values_(values), size_(size), I_(static_cast<std::size_t>(size)), R_(values.size()) {
        for (Index k = 0; k < size; ++k) {
            I_[static_cast<std::size_t>(k)] = k + first;
            R_[static_cast<std::size_t>(k + first)] = k;
        }
    }

    void heapify() {
        for (Index p = size_ / 2 - 1; p >= 0; --p) update_geq_(p);
    }

    Index argmin() const { return I_[0]; }
    Index position(Index node) const { return R_[static_cast<std::size_t>(node)]; }

    void update_geq(Index node) { update_geq_(position(node)); }

    void remove(Index node) {
        const Index p = position(node);
        --size_;
        const Index moved = I_[static_cast<std::size_t>(size_)];
        I_[static_cast<std::size_t>(p)] = moved;
        R_[static_cast<std::size_t>(moved)] = p;
        if (value(moved) <= value(node)) {
            update_leq_(p);
        } else {
            update_geq_(p);
        }
    }

    void replace(Index oldNode, Index newNode, double newValue) {
        const Index p = position(oldNode);
        R_[static_cast<std::size_t>(newNode)] = p;
        I_[static_cast<std::size_t>(p)] = newNode;
        const double oldValue = value(oldNode);
        values_[static_cast<std::size_t>(newNode)] = newValue;
        if (newValue <= oldValue) {
            update_leq_(p);
        } else {
            update_geq_(p);
        }
    }

private:
    double value(Index node) const { return values_[static_cast<std::size_t>(node)]; }
    double H(Index p) const { return value(I_[static_cast<std::size_t>(p)]); }

    void swap(Index p, Index q) {
        std::swap(I_[static_cast<std::size_t>(p)], I_[static_cast<std::size_t>(q)]);
        R_[static_cast<std::size_t>(I_[static_cast<std::size_t>(p)])] = p;
        R_[static_cast<std::size_t>(I_[static_cast<std::size_t>(q)])] = q;
    }

    // Sift down.
    void update_geq_(Index p) {
        while (2 * p + 1 < size_) {
            Index j = 2 * p + 1;
            if (H(j) >= H(p)) {
                j = 2 * p + 2;
                if (j >= size_ || H(j) >= H(p)) return;
            } else if (2 * p + 2 < size_ && H(2 * p + 2) < H(2 * p + 1)) {
                j = 2 * p + 2;
            }
            swap(p, j);
            p = j;
        }
    }

    // Sift up.
    void update_leq_(Index p) {
        while (p > 0 && H(p) < H((p - 1) / 2)) {
            swap(p, (p - 1) / 2);
            p = (p - 1) / 2;
        }
    }

    std::vector<double>& values_;
    Index size_;
    std::vector<Index> I_;  // heap position -> node
    std::vector<Index> R_;  // node -> heap position
};

struct Merge {
    Index a, b;
    double distance;
};

void centroidLinkage(const double* data, Index n, Index d, double* out) {
    CentroidDissimilarity dissimilarity(data, n, d);
    std::vector<Merge> merges;
    merges.reserve(static_cast<std::size_t>(n - 1));
    {
        const auto nodes = static_cast<std::size_t>(2 * static_cast<std::int64_t>(n) - 2);
        std::vector<double> nearestDistance(nodes);
        std::vector<Index> nearestNeighbour(nodes);

        for (Index i = 1; i < n; ++i) {
            double best = std::numeric_limits<double>::infinity();
            Index neighbour = 0;
            for (Index j = 0; j < i; ++j) {
                const double distance = dissimilarity.squaredDistance(dissimilarity.row(i), dissimilarity.row(j));
                if (distance < best) {
                    best = distance;
                    neighbour = j;
                }
            }
            nearestDistance[static_cast<std::size_t>(i)] = best;
            nearestNeighbour[static_cast<std::size_t>(i)] = neighbour;
        }

        doubly_linked_list active(2 * n - 1);
        binary_min_heap heap(nearestDistance, n - 1, 1);
        heap.heapify();

        // The nearest active node below `node`, starting from the list's start; ties keep the lowest id.
        auto nearestBelow = [&](Index node) {
            Index neighbour = active.start();
            double best = dissimilarity.sqeuclidean_extended(neighbour, node);
            for (Index j = active.successor(neighbour); j < node; j = active.successor(j)) {
                const double distance = dissimilarity.sqeuclidean_extended(j, node);
                if (distance < best) {
                    best = distance;
                    neighbour = j;
                }
            }
            return std::pair{best, neighbour};
        };

        for (Index i = n; i <= 2 * n - 2; ++i) {
            Index a = heap.argmin();
            while (!active.isActive(nearestNeighbour[static_cast<std::size_t>(a)])) {
                const auto [best, neighbour] = nearestBelow(a);
                nearestDistance[static_cast<std::size_t>(a)] = best;
                nearestNeighbour[static_cast<std::size_t>(a)] = neighbour;
                heap.update_geq(a);
                a = heap.argmin();
            }
            const Index b = nearestNeighbour[static_cast<std::size_t>(a)];
            active.remove(a);
            active.remove(b);
            merges.push_back({a, b, nearestDistance[static_cast<std::size_t>(a)]});

            if (i < 2 * n - 2) {
                dissimilarity.merge(a, b, i);
                const Index start = active.start();
                const auto [best, neighbour] = nearestBelow(i);
                nearestNeighbour[static_cast<std::size_t>(i)] = neighbour;
                // The heap never holds the first active node.
                heap.remove(b > start ? b : start);
                heap.replace(a, i, best);
            }
        }
    }

    for (std::size_t k = 0; k < merges.size(); ++k) {
        const Merge& merge = merges[k];
        double* row = out + 4 * k;
        row[0] = merge.a < merge.b ? merge.a : merge.b;
        row[1] = merge.a < merge.b ? merge.b : merge.a;
        row[2] = std::sqrt(merge.distance);
        row[3] = static_cast<double>(dissimilarity.size(merge.a)) + dissimilarity.size(merge.b);
    }
}

}  // namespace

extern "C" fastcluster_wrapper_status fastcluster_compute_centroid_linkage(const double* data, uint64_t n, uint64_t d,
                                                                           double* out, uint64_t outLen) {
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    if (!data || !out) return FASTCLUSTER_WRAPPER_INVALID_ARGUMENT;
    if (n == 0) return FASTCLUSTER_WRAPPER_SUCCESS;
    if (d == 0) return FASTCLUSTER_WRAPPER_INVALID_ARGUMENT;
    if (n >= limit || d >= limit) return FASTCLUSTER_WRAPPER_SIZE_LIMIT;
    if (outLen < 4 * n - 4) return FASTCLUSTER_WRAPPER_OUTPUT_TOO_SMALL;
    if (n == 1) return FASTCLUSTER_WRAPPER_SUCCESS;
    try {
        centroidLinkage(data, static_cast<Index>(n), static_cast<Index>(d), out);
        return FASTCLUSTER_WRAPPER_SUCCESS;
    } catch (const std::bad_alloc&) {
        return FASTCLUSTER_WRAPPER_OUT_OF_MEMORY;
    } catch (const nan_error&) {
        return FASTCLUSTER_WRAPPER_COMPUTATION_ERROR;
    } catch (const std::exception&) {
        return FASTCLUSTER_WRAPPER_COMPUTATION_ERROR;
    } catch (...) {
        return FASTCLUSTER_WRAPPER_UNKNOWN_ERROR;
    }
}
