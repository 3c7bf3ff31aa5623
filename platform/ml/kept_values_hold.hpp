#pragma once
// A unit of work (a window of speech) whose predictions on this thread take
// what their models keep between predictions (KeptValues) from one another:
// the entries they find or keep while the hold is open are held for it, and
// when it closes, those no other open hold holds go at once, rather than
// staying until many predictions passed without them. A second pass over the
// same input inside the hold (a window decoded again at another temperature)
// still takes them; another thread's hold (a window decoded beside this one)
// keeps what it holds. Holds open and close in nesting order on their own
// thread (scoped objects do); what an inner one held, the outer ones hold too.
//
//   {
//       platform::ml::KeptValuesHold window;
//       ... the window's predictions ...
//   }   // what they kept for the window is gone
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ml/kept_values.hpp"

namespace platform::ml {

class KeptValuesHold {
public:
    KeptValuesHold();
    ~KeptValuesHold();
    KeptValuesHold(const KeptValuesHold&) = delete;
    KeptValuesHold& operator=(const KeptValuesHold&) = delete;

    // The holds open on this thread, as the holders of its predictions.
    static KeptValues::Holders open();
    // A prediction on this thread dealt with `kept`: the open holds release
    // their entries there when they close.
    static void touched(const std::shared_ptr<KeptValues>& kept);

private:
    const uint64_t id_;
    KeptValuesHold* const outer_;
    std::vector<std::weak_ptr<KeptValues>> touched_;
};

}  // namespace platform::ml
