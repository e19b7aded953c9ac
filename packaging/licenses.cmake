# SOURCES, installed beside the copyright file: each component that the package holds or
# uses, with its licence and the exact source it was built with. A Debian source package
# and its version are those of the package that holds the file this build used.

# Sets <out> to "Debian source package <name> <version>" of the package holding <file>.
function(talvorine_debian_source file out)
  file(REAL_PATH "${file}" _path)
  # With /usr merged, a package may list the file under /lib rather than /usr/lib.
  set(_candidates "${_path}" "${file}")
  list(TRANSFORM _candidates REPLACE "^/usr/lib/" "/lib/" OUTPUT_VARIABLE _merged)
  set(_owner "")
  foreach(_candidate IN LISTS _candidates _merged)
    if(_owner STREQUAL "")
      execute_process(COMMAND dpkg-query -S "${_candidate}" OUTPUT_VARIABLE _owner
                      RESULT_VARIABLE _rc ERROR_QUIET)
      if(NOT _rc EQUAL 0)
        set(_owner "")
      endif()
    endif()
  endforeach()
  if(_owner STREQUAL "")
    set(${out} "${file}, which no Debian package on the build machine holds" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "[:,].*" "" _package "${_owner}")
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${_package}
                  OUTPUT_VARIABLE _source OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "Debian source package ${_source}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc_nonshared.a
                OUTPUT_VARIABLE _libc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(ICU_UC_ARCHIVE)
  set(_icu ${ICU_UC_ARCHIVE})
else()
  list(GET ICU_LINK_LIBRARIES 0 _icu)
endif()
list(GET POPPLER_LINK_LIBRARIES 0 _poppler)
list(GET ONIG_LINK_LIBRARIES 0 _onig)
list(GET CURL_LINK_LIBRARIES 0 _curl)
talvorine_debian_source(${_libstdcxx} TALVORINE_GCC_SOURCE)
talvorine_debian_source(${_libc} TALVORINE_GLIBC_SOURCE)
talvorine_debian_source(${_icu} TALVORINE_ICU_SOURCE)
talvorine_debian_source(${_poppler} TALVORINE_POPPLER_SOURCE)
talvorine_debian_source(${_onig} TALVORINE_ONIG_SOURCE)
talvorine_debian_source(${_curl} TALVORINE_CURL_SOURCE)
talvorine_debian_source(${nlohmann_json_DIR}/nlohmann_jsonConfig.cmake TALVORINE_JSON_SOURCE)
file(STRINGS ${TALVORINE_ORT_ROOT}/VERSION TALVORINE_ORT_VERSION LIMIT_COUNT 1)

configure_file(SOURCES.in SOURCES @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/SOURCES DESTINATION share/doc/talvorine-terminal)
