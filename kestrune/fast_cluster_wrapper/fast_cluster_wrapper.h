/* Hierarchical clustering of n points of dimension d by centroid linkage, with a C interface.
 *
 *   double out[4 * (n - 1)];
 *   if (fastcluster_compute_centroid_linkage(points, n, d, out, 4 * (n - 1)) == FASTCLUSTER_WRAPPER_SUCCESS) ...
 *
 * `out` receives n - 1 rows in merge order: smaller node id, larger node id, distance between
 * the two centroids, size of the new cluster. Points are nodes 0 to n - 1; row k makes node
 * n + k. Distances may decrease from one row to the next (centroid linkage allows inversions).
 * Every failure is a status; on a non-zero status `out` holds nothing usable. Re-entrant, no
 * global state; all working memory is freed before returning. */
#ifndef KESTRUNE_FAST_CLUSTER_WRAPPER_H
#define KESTRUNE_FAST_CLUSTER_WRAPPER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t fastcluster_wrapper_status;

enum {
    FASTCLUSTER_WRAPPER_SUCCESS = 0,            /* also for n = 0 and n = 1, with nothing written */
    FASTCLUSTER_WRAPPER_INVALID_ARGUMENT = 1,   /* data or out null, or d = 0 */
    FASTCLUSTER_WRAPPER_SIZE_LIMIT = 2,         /* n or d is 2^31 or more */
    FASTCLUSTER_WRAPPER_OUTPUT_TOO_SMALL = 3,   /* outLen below 4n - 4 */
    FASTCLUSTER_WRAPPER_OUT_OF_MEMORY = 4,
    FASTCLUSTER_WRAPPER_COMPUTATION_ERROR = 5,  /* a distance was NaN, or another failure inside */
    FASTCLUSTER_WRAPPER_UNKNOWN_ERROR = 255,
};

/* data: n x d doubles, row-major. out: at least 4 x (n - 1) doubles; outLen its capacity. */
fastcluster_wrapper_status fastcluster_compute_centroid_linkage(const double* data, uint64_t n, uint64_t d,
                                                                double* out, uint64_t outLen);

#ifdef __cplusplus
}
#endif

#endif
