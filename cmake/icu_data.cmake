# talvorine_icu_data: ICU's data cut down to what the program reads
# (scripts/icu_data.sh), a static library that stands in for Debian's
# libicudata.a, which holds all of it. Needs ICU_DATA_ARCHIVE, ICU_PKG and
# ICU_VERSION (the version of the icu-uc module).
string(REGEX MATCH "^[0-9]+" ICU_MAJOR "${ICU_VERSION}")
set(_icu_dir ${CMAKE_BINARY_DIR}/icu_data)
set(ICU_DAT ${_icu_dir}/icudt${ICU_MAJOR}l.dat)
add_custom_command(
  OUTPUT ${ICU_DAT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_icu_dir}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/icu_data.sh ${ICU_PKG} ${ICU_DATA_ARCHIVE} ${ICU_DAT}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/icu_data.sh ${ICU_DATA_ARCHIVE}
  COMMENT "Cutting ICU's data down")
configure_file(${CMAKE_CURRENT_LIST_DIR}/icu_data.c.in ${_icu_dir}/icu_data.c @ONLY)
add_library(talvorine_icu_data STATIC ${_icu_dir}/icu_data.c)
set_source_files_properties(${_icu_dir}/icu_data.c PROPERTIES OBJECT_DEPENDS ${ICU_DAT})
