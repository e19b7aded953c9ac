// Loading libcurl, in a process of its own whose library path holds a broken
// or unusable libcurl.so.4 (the program never fetches through its own command
// line, so the probe fetches).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "support/http_test_server.h"
#include "support/library_probe.h"
#include "support/model_fixtures.h"

namespace talvorine {
namespace {

using testing::ScratchDir;

// The file the loader takes for libcurl.so.4 in this process; empty when none.
std::string system_libcurl() {
  void* h = ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
  if (h == nullptr) return {};
  link_map* map = nullptr;
  std::string path = ::dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 ? map->l_name : "";
  ::dlclose(h);
  return path;
}

// Two attempts at fetching `url`, one line each.
std::string probe_fetch(const std::string& url, const std::string& library_path) {
  return testing::run_library_probe({"fetch", url}, library_path);
}

// A library of that name without libcurl's functions: every fetch gets the
// same error, and the process goes on.
TEST(HttpClientLoading, AnUnusableLibcurlCostsEachFetchAnError) {
  ScratchDir dir;
  testing::copy_file(testing::fake_onnxruntime("old_version"), dir.file("libcurl.so.4"));
  const std::string error = "error: libcurl could not be loaded: symbol curl_global_init missing from libcurl.so.4\n";
  EXPECT_EQ(probe_fetch("http://127.0.0.1:9/", dir.path().string()), error + error);
}

// A copy of libcurl cut short is passed over for the one the system provides.
TEST(HttpClientLoading, ABrokenLibcurlOnTheLibraryPathIsPassedOver) {
  const std::string curl = system_libcurl();
  ASSERT_NE(curl, "") << "libcurl.so.4 is not installed";
  ScratchDir dir;
  testing::copy_cut_short(curl, dir.file("libcurl.so.4"), 64 << 10);
  const testing::HttpTestServer server;
  EXPECT_EQ(probe_fetch(server.url("/page?body=ok"), dir.path().string()), "status 200\nstatus 200\n");
}

}  // namespace
}  // namespace talvorine
