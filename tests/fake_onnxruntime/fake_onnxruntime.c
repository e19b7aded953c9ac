/* Stand-ins for an ONNX Runtime the program cannot use, each built as
 * libonnxruntime.so.1 in a folder of its own:
 *   FAKE_ORT_NO_ENTRY  - exports no OrtGetApiBase at all;
 *   otherwise          - an older runtime: GetApi refuses every version. */
#include <onnxruntime_c_api.h>
#include <stddef.h>

#ifdef FAKE_ORT_NO_ENTRY

int fake_onnxruntime_placeholder(void) { return 0; }

#else

static const OrtApi* ORT_API_CALL get_api(uint32_t version) NO_EXCEPTION {
  (void)version;
  return NULL;
}

static const char* ORT_API_CALL get_version_string(void) NO_EXCEPTION { return "1.0.0"; }

static const OrtApiBase kApiBase = {get_api, get_version_string};

const OrtApiBase* ORT_API_CALL OrtGetApiBase(void) NO_EXCEPTION { return &kApiBase; }

#endif
