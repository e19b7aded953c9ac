#include "models/ort_api.h"

#include <initializer_list>
#include <string>

#include "platform/environment_override.h"
#include "platform/error.h"
#include "platform/load_once.h"
#include "platform/system_libraries.h"

namespace talvorine::ort {
namespace {

using GetApiBaseFn = const OrtApiBase* (*)();

}  // namespace

const OrtApi* load_api(std::initializer_list<const char*> candidates) {
  const OrtApi* table = nullptr;
  try {
    // The library stays loaded for the life of the process.
    DynamicLibrary::open(candidates, [&table](const DynamicLibrary& lib) {
      const OrtApiBase* base = lib.function<GetApiBaseFn>("OrtGetApiBase")();
      if (base == nullptr) throw Error("OrtGetApiBase returned no API");
      table = base->GetApi(ORT_API_VERSION);
      if (table == nullptr) {
        const char* version = base->GetVersionString();
        throw Error("ONNX Runtime " + std::string(version ? version : "(unknown version)") +
                    " does not offer C API version " + std::to_string(ORT_API_VERSION));
      }
    });
  } catch (const Error& e) {
    throw e.context("ONNX Runtime library could not be loaded");
  }
  return table;
}

const OrtApi& api() {
  static const LoadOnce<const OrtApi*, Error> table([] {
    // The soname first (LD_LIBRARY_PATH, then the system's folders; the
    // program has no run path), then the runtime that the build or the
    // package put in the program's library folder, so that an unusable one
    // found first is passed over for it.
    const std::string own = own_library_path(kOnnxRuntimeLibrary);
    return load_api({kOnnxRuntimeLibrary, own.c_str()});
  });
  return *table.get();
}

void check(OrtStatus* status) {
  if (status == nullptr) return;
  std::string message = foreign_message(api().GetErrorMessage(status));
  api().ReleaseStatus(status);
  throw Error(std::move(message));
}

OrtEnv* env() {
  static const Owned<OrtEnv> instance = [] {
    OrtEnv* raw = nullptr;
    {
      // Unless this variable is set when the environment is created (it is
      // read then only), the Linux runtime starts recording usage events: a
      // device id and an event database under the user's cache folder, and
      // files in the temporary folder.
      const EnvironmentOverride no_usage_events("ORT_DISABLE_TELEMETRY", "1");
      check(api().CreateEnv(ORT_LOGGING_LEVEL_FATAL, "talvorine", &raw));
    }
    Owned<OrtEnv> owned(raw);
    // The Windows runtime reads no such variable: its events go out through
    // the system's event tracing, which this switch turns off.
    check(api().DisableTelemetryEvents(raw));
    return owned;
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
