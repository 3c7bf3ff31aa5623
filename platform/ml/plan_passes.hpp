#pragma once
// The passes that rewrite a function's steps, once when its plan is made,
// into fewer steps that give the same values bit for bit: transposes and
// concats attention reads through, GELUs and residual adds summed into their
// products, blends of a cache with a step's row in one pass (or inside the
// attention that reads them), linear ops of one input in one parallel loop.
// What each pass finds, it tells the kernels through typed StepHints.
//
//   std::set<int> asStored = rewriteSteps(steps, returned, inputs);
//   ... lay out the releases, then markRenamingReshape(step) for each step
#include <set>
#include <vector>

#include "platform/ml/plan_port.hpp"
#include "platform/ml/step.hpp"

namespace platform::ml {

// Runs every pass in order over `steps` (those of a function, the constants
// folded); `returned` are the slots the function returns. Returns the slots
// of the inputs whose fp16 values the steps read as stored, unwidened.
std::set<int> rewriteSteps(std::vector<Step>& steps, const std::set<int>& returned, const std::vector<PlanPort>& inputs);

// Marks a reshape whose input no later step reads (its release says so), to
// a shape the program fixes, to move its tensor instead of copying it.
void markRenamingReshape(Step& step);

}  // namespace platform::ml
