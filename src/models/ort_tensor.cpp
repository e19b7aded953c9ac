/*
 * Wraps caller-owned buffers as runtime tensors and reads float outputs back without copying them.
 * Both tensor_over overloads go through make_tensor and differ only in the element type tag.
 * read_floats checks an output one step at a time, then exposes its shape, element count and a
 * pointer into the runtime's own storage.
 */
#include "models/ort_tensor.h"

#include "platform/error.h"

namespace talvorine::ort {
namespace {

// The tensor borrows `data` rather than copying it. `bytes` is the buffer's byte size, which the
// runtime checks against the shape: for example, a float shape {1, 4} needs 16 bytes.
Owned<OrtValue> make_tensor(void* data, std::size_t bytes, std::span<const std::int64_t> shape,
                            ONNXTensorElementDataType type) {
  OrtValue* raw = nullptr;
  check(api().CreateTensorWithDataAsOrtValue(cpu_memory(), data, bytes, shape.data(), shape.size(), type, &raw));
  // check throws on a failed status, so Owned only ever receives a tensor that was actually
  // created.
  return Owned<OrtValue>(raw);
}

}  // namespace

Owned<OrtValue> tensor_over(std::span<float> data, std::span<const std::int64_t> shape) {
  return make_tensor(data.data(), data.size_bytes(), shape, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT);
}

Owned<OrtValue> tensor_over(std::span<std::int64_t> data, std::span<const std::int64_t> shape) {
  return make_tensor(data.data(), data.size_bytes(), shape, ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64);
}

FloatTensorView read_floats(const OrtValue* value) {
  const OrtApi& a = api();
  if (value == nullptr) throw Error("output value is missing");
  int is_tensor = 0;
  check(a.IsTensor(value, &is_tensor));
  if (!is_tensor) throw Error("output is not a tensor");
  OrtTensorTypeAndShapeInfo* raw_info = nullptr;
  check(a.GetTensorTypeAndShape(value, &raw_info));
  // Owning the info at once releases it even when a later check throws.
  Owned<OrtTensorTypeAndShapeInfo> info(raw_info);
  ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  check(a.GetTensorElementType(info.get(), &type));
  if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) throw Error("output tensor is not of 32-bit floats");
  std::size_t rank = 0;
  check(a.GetDimensionsCount(info.get(), &rank));
  FloatTensorView view;
  view.shape.resize(rank);
  // A rank of 0 leaves the shape empty.
  check(a.GetDimensions(info.get(), view.shape.data(), rank));
  check(a.GetTensorShapeElementCount(info.get(), &view.count));
  void* data = nullptr;
  // The runtime call takes a non-const value. The view only reads through the pointer, which
  // points into `value` and is valid only while `value` lives.
  check(a.GetTensorMutableData(const_cast<OrtValue*>(value), &data));
  view.data = static_cast<const float*>(data);
  return view;
}

}  // namespace talvorine::ort
