#pragma once
// What the predictions of one thread took from the values their models keep
// (KeptValues) while a tally was open: the regions taken instead of run, the
// predictions, and the bytes each model kept after its latest of them. Open
// one around a unit of work (a window of speech) to report its reuse; an
// inner tally's predictions count in the outer ones too. Another thread's
// predictions never count. Tallies open and close in nesting order on their
// own thread (scoped objects do).
//
//   platform::ml::ReuseTally tally;
//   ... predictions on this thread ...
//   log(tally.regionsTaken(), tally.predictions(), tally.keptBytes());
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::ml {

class KeptValues;

class ReuseTally {
public:
    ReuseTally();
    ~ReuseTally();
    ReuseTally(const ReuseTally&) = delete;
    ReuseTally& operator=(const ReuseTally&) = delete;

    int64_t regionsTaken() const { return regions_; }
    int64_t predictions() const { return predictions_; }
    // Over the models predicted: what each kept after its latest prediction here.
    size_t keptBytes() const;

    // A prediction on this thread ended, taking that many regions from the
    // values its model keeps in `kept` (null: the model keeps nothing).
    static void count(const KeptValues* kept, int64_t regionsTaken);

private:
    ReuseTally* outer_;
    int64_t regions_ = 0, predictions_ = 0;
    std::vector<std::pair<const KeptValues*, size_t>> kept_;  // per model's kept values: their bytes
};

}  // namespace platform::ml
