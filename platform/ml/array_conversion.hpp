#pragma once
// The program's element types and tensors to and from the arrays callers pass
// in and get back (MultiArray): a plan reads its inputs and states and writes
// its outputs through these, and the model checks its metadata with them.
//
//   Tensor x = readArray(input, ElementType::Float32);
//   writeTensor(y, MultiArray(y.shape, arrayTypeFor(ElementType::Float16)));
#include "platform/ml/multi_array.hpp"
#include "platform/ml/program.hpp"
#include "platform/ml/tensor.hpp"

namespace platform::ml {

// The array data type that holds a program element type (Int32 for Bool and the integer types but Int8).
MultiArrayDataType arrayTypeFor(ElementType type);
// The program's element type of an array data type (Float64 for Double).
ElementType elementTypeFor(MultiArrayDataType type);
// Writes a tensor into an array of the same shape (any layout), converting.
void writeTensor(const Tensor& t, const MultiArray& array);
// Reads an array (any layout) into a tensor of the given element type.
Tensor readArray(const MultiArray& array, ElementType type);

}  // namespace platform::ml
