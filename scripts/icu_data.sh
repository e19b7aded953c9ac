#!/usr/bin/env bash
# icu_data.sh <icupkg> <ICU data: a .dat archive, or the libicudata.a that holds one> <out.dat>
#
# Cuts ICU's data down to what the program reads, for the Linux and the Windows
# builds alike. The program uses ICU's common library alone (character
# properties, case mapping, normalization, the grapheme iterator, charset
# conversion); NFC, NFD, the properties and case mapping are compiled into that
# library, so the data needs only:
#   nfkc.nrm                  NFKC and NFKD
#   brkitr/root.res, char.brk the root locale's grapheme cluster rules
#   cnvalias.icu, *.cnv       every charset converter, so that a page in any
#                             charset decodes the same everywhere
# The output is named as ICU names its archive (icudt<major>l.dat): icupkg takes
# the items' package name from it.
set -euo pipefail
icupkg="$1" input="$2" output="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/icu-data.XXXXXX")"
trap 'rm -rf "$work"' EXIT

dat="$input"
case "$input" in
  *.a)
    # Debian's static data library: one object whose read-only data is the archive.
    # (icupkg wants it under the archive's own name.)
    mkdir "$work/full"
    (cd "$work" && ar x "$input")
    dat="$work/full/$(basename "$output")"
    objcopy -O binary --only-section=.rodata "$work"/icudt*_dat.o "$dat"
    ;;
esac

"$icupkg" -l "$dat" | grep -E '^(nfkc\.nrm|brkitr/root\.res|brkitr/char\.brk|cnvalias\.icu|[^/]*\.cnv)$' > "$work/keep.txt"
mkdir "$work/items" "$work/out"
"$icupkg" -x "$work/keep.txt" -d "$work/items" "$dat"
# brkitr/root.res names the other iterators' rules and dictionaries, which stay out.
"$icupkg" --ignore-deps -s "$work/items" -a "$work/keep.txt" new "$work/out/$(basename "$output")"
mv "$work/out/$(basename "$output")" "$output"
