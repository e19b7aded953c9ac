# The dependencies of the Windows build, cross-built into the prefixes named
# by TALVORINE_WINDOWS_DEPS (see cmake/toolchain-mingw64.cmake). Defines what
# the Linux part of the top CMakeLists.txt defines for src/: the include
# folders of the libraries opened at run time, ICU's libraries, poppler's and
# the ONNX Runtime header folder, and the DLLs to put beside the program.

# The C++ library's semaphores on this target wait through its own atomic
# wait, whose wake-up can be lost (a waiter may miss a release that lands
# just before it sleeps). std::stop_callback waits on one when a stop request
# runs it on another thread, so a task woken by shutdown could hang there
# for good. Semaphores of the threads library (sem_t) do not lose wake-ups.
add_compile_definitions(_GLIBCXX_USE_POSIX_SEMAPHORE=1)

pkg_check_modules(ONIG REQUIRED oniguruma)
pkg_check_modules(CURL REQUIRED libcurl)
# poppler and what it needs go into the PDF reader module, statically.
pkg_check_modules(POPPLER REQUIRED poppler-cpp)
add_library(talvorine_poppler INTERFACE)
target_compile_options(talvorine_poppler INTERFACE ${POPPLER_STATIC_CFLAGS})
target_link_libraries(talvorine_poppler INTERFACE ${POPPLER_STATIC_LDFLAGS})
set(TALVORINE_POPPLER_LIBRARIES talvorine_poppler)

# ICU's common library and data, as static archives (the program uses none of
# the i18n library); their Cflags tell the headers not to expect DLL imports.
pkg_check_modules(ICU REQUIRED icu-uc)
add_library(talvorine_icu INTERFACE)
target_compile_options(talvorine_icu INTERFACE ${ICU_STATIC_CFLAGS})
target_link_libraries(talvorine_icu INTERFACE ${ICU_STATIC_LDFLAGS})
set(TALVORINE_ICU_LIBRARIES talvorine_icu)

# nlohmann/json is headers only, the same on both systems: take the build
# machine's when no prefix has it, through a folder that holds nothing else
# (its own folder also holds the machine's C library headers).
find_package(nlohmann_json 3.11 QUIET)
if(NOT nlohmann_json_FOUND)
  find_path(NLOHMANN_JSON_HOST_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(_json_dir ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${_json_dir})
  file(CREATE_LINK ${NLOHMANN_JSON_HOST_DIR}/nlohmann ${_json_dir}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${_json_dir})
endif()

# ONNX Runtime: the same headers as on Linux; onnxruntime.dll is loaded on
# first use from beside the program. Its header spells two MSVC words that
# MinGW's headers leave undefined on x64.
set(TALVORINE_ORT_ROOT "${CMAKE_SOURCE_DIR}/.deps/onnxruntime" CACHE PATH "ONNX Runtime prefix (headers)")
find_path(ORT_INCLUDE_DIR onnxruntime_c_api.h PATHS ${TALVORINE_ORT_ROOT}/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TALVORINE_ORT_OPTIONS "-D_stdcall=" "-D_Return_type_success_(x)=")
set(ORT_LIBRARY onnxruntime.dll)
find_file(TALVORINE_ORT_DLL onnxruntime.dll PATH_SUFFIXES bin lib)

# The DLLs that the program opens at run time, copied beside it.
find_file(TALVORINE_ONIG_DLL libonig.dll PATH_SUFFIXES bin REQUIRED)
find_file(TALVORINE_CURL_DLL libcurl.dll PATH_SUFFIXES bin REQUIRED)
set(TALVORINE_RUNTIME_DLLS ${TALVORINE_ONIG_DLL} ${TALVORINE_CURL_DLL})
if(TALVORINE_ORT_DLL)
  list(APPEND TALVORINE_RUNTIME_DLLS ${TALVORINE_ORT_DLL})
else()
  message(WARNING "onnxruntime.dll not found under TALVORINE_WINDOWS_DEPS: the local models will not load")
endif()
