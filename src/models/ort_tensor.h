// Tensors over buffers the system owns, and checked reads of outputs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "models/ort_api.h"

namespace talvorine::ort {

// A tensor of `shape` over `data`, which must outlive the tensor. The
// runtime refuses a shape whose element count does not fit the buffer.
// Throws talvorine::Error with the runtime's message.
Owned<OrtValue> tensor_over(std::span<float> data, std::span<const std::int64_t> shape);
Owned<OrtValue> tensor_over(std::span<std::int64_t> data, std::span<const std::int64_t> shape);

// A 32-bit float tensor as the runtime holds it: shape and elements.
struct FloatTensorView {
  std::vector<std::int64_t> shape;
  const float* data = nullptr;
  std::size_t count = 0;  // product of the shape
};

// Reads `value` after checking that it is a tensor of 32-bit floats.
// Throws talvorine::Error otherwise.
FloatTensorView read_floats(const OrtValue* value);

}  // namespace talvorine::ort
