#!/usr/bin/env bash
# ICU for Windows, from Debian's source package: the common library ("uc") and a data
# archive holding only what the program reads, both static.
#
# The program uses ICU's common library alone (character properties, case mapping,
# normalization, the grapheme iterator, charset conversion), so the i18n library is not
# built. Debian's source ships ICU's data prebuilt (source/data/in/icudt72l.dat), not the
# sources that ICU's data build tool and its filter file work on, so the data is cut
# down by taking items out of that archive with icupkg, as the Linux build does
# (scripts/icu_data.sh).
# A cross build of ICU runs ICU's own tools (icupkg, pkgdata) on the build machine: those
# of Debian's icu-devtools, built from the same source package, so that only the
# configuration of a native build is needed, not its compilation.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
icu_disable=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)

build_icu() {
  local prefix="$1" work="$2" src
  src="$(debian_source icu 72.1 "$work")/source"

  # The native side: its configuration and Debian's build of the tools.
  local tools_version
  tools_version="$(dpkg-query -W -f='${Version}' icu-devtools)"
  case "$tools_version" in 72.1-*) ;; *) echo "icu-devtools is $tools_version, not 72.1"; return 1 ;; esac
  mkdir -p native/lib native/bin
  (cd native && CC=gcc CXX=g++ "$src/configure" "${icu_disable[@]}")
  make -C native config/icucross.mk config/icucross.inc
  ln -s /usr/sbin/icupkg /usr/bin/pkgdata native/bin/

  # The data the program reads, in place of the whole archive.
  local dat="$src/data/in/icudt72l.dat"
  bash "$repo_root/scripts/icu_data.sh" native/bin/icupkg "$dat" "$work/icudt72l.dat"
  cp "$work/icudt72l.dat" "$dat"

  mkdir -p cross/lib cross/bin
  (cd cross && CC=${mingw_host}-gcc-posix CXX=${mingw_host}-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 \
     "$src/configure" --host=$mingw_host --with-cross-build="$work/native" \
     --enable-static --disable-shared --disable-tools "${icu_disable[@]}" --prefix="$prefix")
  sed -i 's|/icupkg -d \$(BUILDDIR) --list|/icupkg --ignore-deps -d $(BUILDDIR) --list|' cross/data/Makefile
  make -C cross/common -j "$jobs"
  make -C cross/data -j "$jobs"
  make -C cross/common install

  # The usual library names, so that -licuuc -licudata (and CMake's FindICU) find them.
  mv "$prefix/lib/libsicuuc.a" "$prefix/lib/libicuuc.a"
  cp cross/lib/sicudt.a "$prefix/lib/libicudata.a"
  mkdir -p "$prefix/lib/pkgconfig"
  cat > "$prefix/lib/pkgconfig/icu-uc.pc" <<PC
prefix=$prefix
Name: icu-uc
Description: International Components for Unicode: common library and the program's data
Version: 72.1
Libs: -L\${prefix}/lib -licuuc -licudata
Cflags: -I\${prefix}/include -DU_STATIC_IMPLEMENTATION
PC
}
cached_build icu 72.1 build_icu "$repo_root/scripts/icu_data.sh"
