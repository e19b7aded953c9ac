// The ONNX Runtime C API, loaded on first use.
//
// The runtime is a 45 MB shared library that only the local-model paths
// need, so it is not linked into the program: the first call to `api()`
// opens it with dlopen. Every Ort* object the system creates is owned by an
// `Owned<T>` that releases it through the API.
#pragma once

#include <onnxruntime_c_api.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace talvorine::ort {

// The API table. Throws talvorine::Error when the library cannot be loaded
// or does not offer this API version (the same error every time: the library
// is looked for once).
const OrtApi& api();

// The API table of the first of `candidates` (library names or paths) that
// loads, exports OrtGetApiBase and offers this API version; the others are
// passed over. Throws talvorine::Error naming each candidate's failure.
const OrtApi* load_api(std::initializer_list<const char*> candidates);

// Throws talvorine::Error carrying the runtime's message when `status` is
// an error; the status is released either way.
void check(OrtStatus* status);

// The process-wide environment (created on first use, logging only fatal
// problems, so the runtime never writes to our standard error).
OrtEnv* env();

// A CPU memory description for tensors over buffers the system owns.
const OrtMemoryInfo* cpu_memory();

template <class T>
struct Release;

#define TALVORINE_ORT_RELEASE(T)                              \
  template <>                                                 \
  struct Release<Ort##T> {                                    \
    void operator()(Ort##T* p) const { api().Release##T(p); } \
  };
TALVORINE_ORT_RELEASE(Env)
TALVORINE_ORT_RELEASE(SessionOptions)
TALVORINE_ORT_RELEASE(Session)
TALVORINE_ORT_RELEASE(MemoryInfo)
TALVORINE_ORT_RELEASE(Value)
TALVORINE_ORT_RELEASE(TensorTypeAndShapeInfo)
#undef TALVORINE_ORT_RELEASE

template <class T>
using Owned = std::unique_ptr<T, Release<T>>;

}  // namespace talvorine::ort
