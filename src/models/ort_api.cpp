#include "models/ort_api.h"

#include <mutex>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/error.h"

namespace talvorine::ort {
namespace {

using GetApiBaseFn = const OrtApiBase* (*)();

const OrtApi* load_api() {
  // The soname first (LD_LIBRARY_PATH, the program's run path), then the
  // library the program was built against.
  GetApiBaseFn get_api_base = nullptr;
  try {
#ifdef TALVORINE_ORT_LIBRARY
    static const DynamicLibrary lib = DynamicLibrary::open({"libonnxruntime.so.1", TALVORINE_ORT_LIBRARY});
#else
    static const DynamicLibrary lib = DynamicLibrary::open({"libonnxruntime.so.1"});
#endif
    get_api_base = lib.function<GetApiBaseFn>("OrtGetApiBase");
  } catch (const Error& e) {
    throw e.context("ONNX Runtime library could not be loaded");
  }
  const OrtApi* table = get_api_base()->GetApi(ORT_API_VERSION);
  if (table == nullptr) {
    throw Error("ONNX Runtime " + std::string(get_api_base()->GetVersionString()) + " does not offer C API version " +
                std::to_string(ORT_API_VERSION));
  }
  return table;  // the library stays loaded for the life of the process
}

}  // namespace

const OrtApi& api() {
  static std::once_flag once;
  static const OrtApi* table = nullptr;
  std::call_once(once, [] { table = load_api(); });  // a throw leaves the flag unset: retried next time
  return *table;
}

void check(OrtStatus* status) {
  if (status == nullptr) return;
  std::string message = api().GetErrorMessage(status);
  api().ReleaseStatus(status);
  throw Error(std::move(message));
}

OrtEnv* env() {
  static const Owned<OrtEnv> instance = [] {
    OrtEnv* raw = nullptr;
    check(api().CreateEnv(ORT_LOGGING_LEVEL_FATAL, "talvorine", &raw));
    return Owned<OrtEnv>(raw);
  }();
  return instance.get();
}

const OrtMemoryInfo* cpu_memory() {
  static const Owned<OrtMemoryInfo> instance = [] {
    OrtMemoryInfo* raw = nullptr;
    check(api().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &raw));
    return Owned<OrtMemoryInfo>(raw);
  }();
  return instance.get();
}

}  // namespace talvorine::ort

#if defined(__SANITIZE_ADDRESS__)
// ONNX Runtime leaks a few bytes of its own when its environment is created
// (also in a program that only creates and releases one); keep LeakSanitizer
// quiet about the library's allocations in the instrumented build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
