#!/usr/bin/env bash
# package-test.sh BUILD_DIR [--apt]: builds the Debian package from a built
# Release tree, installs it into a temporary root (dpkg-deb -x) and, with
# DESTDIR, `cmake --install` into another prefix that is then moved; runs both
# installed copies from an unrelated folder and compares what they print with
# the build tree's; checks the package's Depends and Recommends, its licence
# files, that it has no maintainer scripts and is made byte-identical twice,
# lintian, the completions
# in bash, zsh and fish (and where each shell finds them for a prefix other than
# /usr) and the manual page at several widths. With --apt it also installs the
# package with apt-get, runs it from the system path and removes it again.
# Needs dpkg-dev, lintian and man-db (installed here when missing, as root);
# zsh, fish and bash-completion are checked when they can be installed, else skipped.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: package-test.sh BUILD_DIR [--apt]" >&2; exit 2; }
build="$(cd "$1" && pwd)" || exit 2
apt_install=0
[ "${2:-}" = "--apt" ] && apt_install=1
for f in src/talvorine-terminal tests/pdf_text tests/model_fixtures/reranker/model.onnx; do
  [ -e "$build/$f" ] || { echo "$build/$f is missing: build the tree with its tests first" >&2; exit 2; }
done

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }
check() {  # check NAME COMMAND...: passes when the command succeeds
  local name="$1"; shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}
finish() {
  echo "package: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# ---- tools
need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v lintian >/dev/null || need+=(lintian)
command -v man >/dev/null || need+=(man-db)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null; } ||
    { echo "cannot install ${need[*]}" >&2; exit 2; }
fi
for shell in zsh fish bash-completion; do
  dpkg-query -W -f='${Status}' "$shell" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$shell" >/dev/null 2>&1 || true
done

tmp="$(cd "$(mktemp -d)" && pwd -P)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/cwd" "$tmp/pkg"

# ---- the package
deb="$tmp/pkg/talvorine-terminal_1.0.0_amd64.deb"
if (cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) && [ -f "$deb" ]; then
  pass "cpack -G DEB makes $(basename "$deb")"
else
  fail "cpack -G DEB"; cat "$tmp/cpack.log"; finish
fi

# What every run may load is a dependency; libcurl (fetching a page) and poppler
# (reading a PDF attachment) are loaded only by calls that no subcommand makes.
depends="$(dpkg-deb -f "$deb" Depends)" recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "     Depends: $depends"
echo "     Recommends: $recommends"
names() { tr ',' '\n' <<<"$1" | awk '{ print $1 }' | grep -qxF -- "$2"; }
for c in "Depends|libc6|yes" "Depends|libonig5|yes" "Depends|libstdc++6|yes" "Depends|libcurl4|no" \
  "Depends|libpoppler-cpp0v5|no" "Recommends|libcurl4|yes" "Recommends|libpoppler-cpp0v5|yes" \
  "Recommends|libc6|no"; do
  IFS='|' read -r field lib want <<<"$c"
  value="$depends"; [ "$field" = Recommends ] && value="$recommends"
  if [ "$want" = yes ]; then check "$field names $lib" names "$value" "$lib"
  else check "$field does not name $lib" bash -c "$(declare -f names); ! names \"\$1\" \"\$2\"" _ "$value" "$lib"; fi
done
# Nothing goes on the linker's path, so no maintainer script (ldconfig) is needed.
control_files="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | LC_ALL=C sort | xargs)"
check "the control archive holds control and md5sums only ($control_files)" \
  test "$control_files" = "./control ./md5sums"

# Reproducible: the package made again, after the files it takes are touched, is the same bytes.
# (One time stamp for all of them, so that the build tree does not look out of date.)
touch -h -d "@$(date +%s)" "$build/src/talvorine-terminal" "$build"/lib/talvorine-terminal/* "$build"/packaging/docs/*
mkdir -p "$tmp/pkg2"
(cd "$build" && cpack -G DEB -B "$tmp/pkg2" >"$tmp/cpack2.log" 2>&1)
sums="$(cd "$tmp" && sha256sum pkg/*.deb pkg2/*.deb)"
sed 's/^/     /' <<<"$sums"
check "the package made twice is byte-identical" test "$(cut -d' ' -f1 <<<"$sums" | sort -u | wc -l)" -eq 1

lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
sed 's/^/     lintian: /' "$tmp/lintian.log"
check "lintian reports no error" bash -c '! grep -q "^E: " "$1"' _ "$tmp/lintian.log"

# ---- two installed copies: the package's and a moved cmake --install prefix
dpkg-deb -x "$deb" "$tmp/deb"
DESTDIR="$tmp/destdir" cmake --install "$build" --prefix /opt/talvorine >"$tmp/install.log" 2>&1 &&
  mv "$tmp/destdir/opt/talvorine" "$tmp/moved" &&
  pass "cmake --install with DESTDIR, prefix moved" || { fail "cmake --install"; cat "$tmp/install.log"; }

for f in bin/talvorine-terminal lib/talvorine-terminal/libtalvorine_pdf_reader.so \
  lib/talvorine-terminal/libonnxruntime.so.1 share/bash-completion/completions/talvorine-terminal \
  share/fish/vendor_completions.d/talvorine-terminal.fish \
  share/man/man1/talvorine-terminal.1.gz share/doc/talvorine-terminal/copyright \
  share/doc/talvorine-terminal/SOURCES share/doc/talvorine-terminal/changelog.gz; do
  check "the package and the prefix hold $f" test -s "$tmp/deb/usr/$f" -a -s "$tmp/moved/$f"
done
# zsh's folder for packages, and for anything installed elsewhere (Debian's $fpath has both).
check "the package holds the zsh completion in vendor-completions" \
  test -f "$tmp/deb/usr/share/zsh/vendor-completions/_talvorine-terminal"
check "the prefix holds the zsh completion in site-functions" \
  test -f "$tmp/moved/share/zsh/site-functions/_talvorine-terminal" -a ! -e "$tmp/moved/share/zsh/vendor-completions"
check "only the package holds the lintian overrides" \
  test -f "$tmp/deb/usr/share/lintian/overrides/talvorine-terminal" -a ! -e "$tmp/moved/share/lintian"

# ---- licences: the text of every licence that the copyright file names, and the exact
# Debian source of the components taken from Debian
# dep5_unknown_licences FILE: each licence that a Files paragraph names and no paragraph gives.
dep5_unknown_licences() {
  awk 'BEGIN { RS = ""; FS = "\n" }
    {
      files = 0; name = ""; text = 0
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Files:/) files = 1
        if ($i ~ /^License:/) { name = substr($i, 10); text = ($(i + 1) ~ /^ /) }
      }
      if (name == "") next
      if (!files || text) given[name] = 1
      if (files) {
        gsub(/[()]/, "", name)
        n = split(name, parts, / (and|or) /)
        for (j = 1; j <= n; j++) used[parts[j]] = 1
      }
    }
    END { for (l in used) if (!(l in given)) print l }' "$1"
}
doc="$tmp/deb/usr/share/doc/talvorine-terminal"
unknown="$(dep5_unknown_licences "$doc/copyright")"
check "copyright gives the text of every licence it names${unknown:+ (not: $unknown)}" test -z "$unknown"
check "SOURCES names a Debian source package for every component from Debian" \
  bash -c '! grep -q "no Debian package" "$1"' _ "$doc/SOURCES"
poppler_version="$(dpkg-query -W -f='${source:Version}' libpoppler-cpp-dev)"
check "SOURCES names poppler's source as built ($poppler_version)" \
  grep -qx "  Source: Debian source package poppler $poppler_version" "$doc/SOURCES"

check "no ELF file of the package or the prefix has a run path outside its own folder" \
  bash "$here/tests/package/run_path_test.sh" "$tmp/deb" "$tmp/moved"

# ---- what the installed programs print, against the build tree's
fixtures="$tmp/fixtures"
mkdir -p "$fixtures/models/bge_reranker"
/usr/bin/python3 "$here/tools/make_pdf_fixtures.py" "$fixtures" >/dev/null
cp "$build/tests/model_fixtures/reranker/model.onnx" "$build/tests/model_fixtures/reranker/tokenizer.json" \
  "$fixtures/models/bge_reranker/"
# The demonstration's measured durations and the card's time stamp differ from run to run.
mask() { sed -E 's/(Triaged in |Generated in )[^ ]*/\1{duration}/g; s/ALPHA_DIXON_[^ \n]*/ALPHA_DIXON_{ms}/g'; }
# run PROGRAM ARGS...: stdout, then stderr and the status, from an unrelated folder.
run() { (cd "$tmp/cwd" && env -u CLICOLOR_FORCE -u NO_COLOR -u CLICOLOR "$@" 2>"$tmp/err"; echo "status $?"; cat "$tmp/err"); }

models="TALVORINE_MODEL_ROOT=$fixtures/models"
cases=(
  "demo|demo"
  "analyze -s DIXON|analyze -s DIXON"
  "--help|--help"
  "help sme-ipo|help sme-ipo"
  "-V|-V"
  "analyze without its option|analyze"
  "models through TALVORINE_MODEL_ROOT|analyze -s DIXON"
)
for copy in deb/usr moved; do
  bin="$tmp/$copy/bin/talvorine-terminal"
  for c in "${cases[@]}"; do
    name="${c%%|*}"; read -ra args <<<"${c#*|}"
    prefix=()
    [[ "$name" == models* ]] && prefix=(env "$models")
    expected="$(run "${prefix[@]}" "$build/src/talvorine-terminal" "${args[@]}" | mask)"
    actual="$(run "${prefix[@]}" "$bin" "${args[@]}" | mask)"
    if [ "$expected" = "$actual" ]; then
      pass "$copy: $name prints what the build tree prints"
    else
      fail "$copy: $name"; diff <(echo "$expected") <(echo "$actual") | head -20
    fi
  done
  # The model attaches, with the runtime of the installed copy.
  lib_dir="$(cd "$tmp/$copy/lib/talvorine-terminal" && pwd -P)"
  out="$(cd "$tmp/cwd" && env "$models" LD_DEBUG=files "$bin" analyze -s DIXON 2>&1)"
  check "$copy: the reranker attaches through TALVORINE_MODEL_ROOT" \
    grep -q "Successfully attached Local BGE Reranker: \"$fixtures/models/bge_reranker/model.onnx\"" <<<"$out"
  check "$copy: ONNX Runtime comes from the installed copy" \
    grep -q "calling init: $tmp/$copy/[^ ]*libonnxruntime.so.1" <<<"$out"
  # The PDF reader module of the installed copy, through a reader placed beside its program.
  cp "$build/tests/pdf_text" "$tmp/$copy/bin/pdf_text"
  for pdf in multipage.pdf accented.pdf corrupt_page.pdf; do
    expected="$("$build/tests/pdf_text" "$fixtures/$pdf" 2>/dev/null)"
    actual="$(cd "$tmp/cwd" && "$tmp/$copy/bin/pdf_text" "$fixtures/$pdf" 2>"$tmp/err")"
    if [ -n "$expected" ] && [ "$expected" = "$actual" ] &&
      grep -qx "module: $lib_dir/libtalvorine_pdf_reader.so" "$tmp/err"; then
      pass "$copy: $pdf read through the installed module"
    else
      fail "$copy: $pdf through the installed module"; cat "$tmp/err"
    fi
  done
  rm "$tmp/$copy/bin/pdf_text"
done

# ---- without the Recommends: a PDF module whose poppler cannot be found (its
# name in the module's dependencies changed), as on a system without poppler
mod="$tmp/moved/lib/talvorine-terminal/libtalvorine_pdf_reader.so"
cp "$mod" "$tmp/module.so"
/usr/bin/python3 -c 'import sys
data = open(sys.argv[1], "rb").read()
assert data.count(b"libpoppler-cpp.so") == 1
open(sys.argv[1], "wb").write(data.replace(b"libpoppler-cpp.so", b"libpoppler-cpx.so"))' "$mod"
cp "$build/tests/pdf_text" "$tmp/moved/bin/pdf_text"
out="$(cd "$tmp/cwd" && "$tmp/moved/bin/pdf_text" "$fixtures/multipage.pdf" 2>&1; echo "status $?")"
check "without poppler a PDF read fails with an error that names it" test "$(tail -1 <<<"$out")" = "status 1" -a \
  -n "$(grep -E 'the PDF reader is not available: .*libpoppler-cpx.so.0: cannot open shared object file' <<<"$out")"
for c in demo "analyze -s DIXON" mcp; do
  read -ra args <<<"$c"
  expected="$(run "$build/src/talvorine-terminal" "${args[@]}" </dev/null | mask)"
  actual="$(run "$tmp/moved/bin/talvorine-terminal" "${args[@]}" </dev/null | mask)"
  check "without poppler $c prints what the build tree prints" test "$expected" = "$actual"
done
rm "$tmp/moved/bin/pdf_text"
mv "$tmp/module.so" "$mod"

# ---- completions and the manual page (those of the package)
share="$tmp/deb/usr/share"
check "bash completion parses (bash -n)" bash -n "$share/bash-completion/completions/talvorine-terminal"
check "the completions complete the command table in bash, zsh and fish" \
  bash "$here/tests/package/completion_test.sh" "$share/bash-completion/completions/talvorine-terminal" \
  "$share/zsh/vendor-completions/_talvorine-terminal" "$share/fish/vendor_completions.d/talvorine-terminal.fish"
if command -v zsh >/dev/null; then
  check "zsh completion parses (zsh -n)" zsh -n "$share/zsh/vendor-completions/_talvorine-terminal"
else
  echo "skip zsh completion: zsh is not installed"
fi
if command -v fish >/dev/null; then
  check "fish completion parses (fish -n)" fish -n "$share/fish/vendor_completions.d/talvorine-terminal.fish"
  fish_out="$(fish -c "source $share/fish/vendor_completions.d/talvorine-terminal.fish; complete -C 'talvorine-terminal ana'")"
  check "fish completion completes a subcommand" grep -q "^analyze" <<<"$fish_out"
else
  echo "skip fish completion: fish is not installed"
fi
page="$share/man/man1/talvorine-terminal.1.gz"
MANWIDTH=80 man --warnings -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err"
check "man -l renders the page without warnings" test -s "$tmp/man.txt" -a ! -s "$tmp/man.err"
cat "$tmp/man.err"
for word in demo analyze concall shell mca gst sme-ipo credit insider mf-overlap technicals scuttlebutt mcp help \
  TALVORINE_MODEL_ROOT TALVORINE_WORKER_THREADS NO_COLOR "EXIT STATUS"; do
  check "the manual page names $word" grep -q -- "$word" "$tmp/man.txt"
done
flat="$(tr -s ' \n' '  ' <"$tmp/man.txt")"
for text in "writes no files" "sends nothing over the network" "help --help exits with status 2" \
  "TCS, INFY, HDFCBANK, RELIANCE, LT, DIXON, KAYNES, BEL, HAL, TRENT, TATAELXSI, KPITTECH, SOLARINDS, TITAN, POLYCAB, SUZLON, ZOMATO, TATAMOTORS, BHARTIARTL, ITC." \
  "llmmodel.onnx, visionmodel.onnx, vision_encoder.onnx and tokenizer.json exist"; do
  check "the manual page says \"${text:0:60}\"" grep -qF -- "$text" <<<"$flat"
done
# No name is broken across a line end at any width: no hyphenation at all (U+2010 at a line
# end), and no break at the hyphen of an option, a file name or a subcommand.
for width in 60 80 120; do
  MANWIDTH=$width man -l "$page" 2>/dev/null | /usr/bin/python3 -c '
import re, sys
lines = sys.stdin.read().split("\n")
names = {"talvorine-terminal", "sme-ipo", "mf-overlap", "qwen2-vl-2b", "bge_reranker"}
for line, following in zip(lines, lines[1:] + [""]):
    m = re.search(r"(\S*)([-\u2010])$", line)
    if not m or not m.group(1):
        continue
    word = (m.group(1) + "-" + (following.split() or [""])[0]).strip(".,;:()")
    if m.group(2) == "\u2010" or word.startswith("-") or re.search(r"[._/]", word) or word in names:
        print(word)' >"$tmp/broken.txt"
  check "MANWIDTH=$width: no name broken at a line end ($(xargs <"$tmp/broken.txt"))" test ! -s "$tmp/broken.txt"
done

# ---- where each shell finds the completions of a prefix other than /usr
# The search lists are the shells' own defaults (bash-completion's, zsh's $fpath, fish's
# vendor folders), asked from each shell; /usr/local is installed under DESTDIR, ~/.local
# under a scratch HOME. Where no default list holds the prefix, the README's line is used.
home="$tmp/home"
mkdir -p "$home"
DESTDIR="$tmp/local" cmake --install "$build" --prefix /usr/local >/dev/null 2>&1
cmake --install "$build" --prefix "$home/.local" >/dev/null 2>&1
search_dirs() {  # search_dirs SHELL [XDG_DATA_DIRS]: the folders the shell reads completions from
  local xdg=(env -u XDG_DATA_DIRS -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home")
  [ -n "${2:-}" ] && xdg+=(XDG_DATA_DIRS="$2")
  case $1 in
    bash) "${xdg[@]}" bash -c 'source /usr/share/bash-completion/bash_completion; set -x
            __load_completion no-such-command' 2>&1 | sed -nE 's/.*\[\[ -d (.*) \]\].*/\1/p' ;;
    zsh) "${xdg[@]}" zsh -fc 'print -l $fpath' ;;
    fish) "${xdg[@]}" fish -c 'printf "%s\n" $fish_complete_path' ;;
  esac
}
finds() {  # finds SHELL ROOT PREFIX FILE [XDG_DATA_DIRS]: a default folder under PREFIX holds FILE
  local dir
  while read -r dir; do
    [[ "$dir" == "$3"/* && -f "$2$dir/$4" ]] && return 0
  done < <(search_dirs "$1" "${5:-}")
  return 1
}
if [ -f /usr/share/bash-completion/bash_completion ] && command -v zsh >/dev/null && command -v fish >/dev/null; then
  for c in "bash|/usr/local|talvorine-terminal|" "zsh|/usr/local|_talvorine-terminal|" \
    "fish|/usr/local|talvorine-terminal.fish|/usr/local/share:/usr/share" \
    "bash|~/.local|talvorine-terminal|" "fish|~/.local|talvorine-terminal.fish|"; do
    IFS='|' read -r sh prefix file xdg <<<"$c"
    root="$tmp/local"; [ "$prefix" = "~/.local" ] && { root=""; prefix="$home/.local"; }
    check "$sh finds the completion of $prefix${xdg:+ (XDG_DATA_DIRS=$xdg)}" finds "$sh" "$root" "$prefix" "$file" "$xdg"
  done
  # The README's lines where no default reaches: zsh for ~/.local, fish for /usr/local without XDG_DATA_DIRS.
  check "zsh finds the completion of ~/.local after the README's fpath line" env HOME="$home" zsh -fc \
    'fpath=(~/.local/share/zsh/site-functions $fpath); autoload -Uz compinit; compinit -u -D; [[ -n ${_comps[talvorine-terminal]} ]]'
  check "fish finds the completion of /usr/local after the README's fish_complete_path line" \
    env -u XDG_DATA_DIRS HOME="$home" PATH="$tmp/local/usr/local/bin:$PATH" fish -c \
    "set -p fish_complete_path $tmp/local/usr/local/share/fish/vendor_completions.d; complete -C 'talvorine-terminal an' | string match -q 'analyze*'"
else
  echo "skip the shells' search paths: bash-completion, zsh or fish is not installed"
fi

# ---- optional: the package through apt-get, run from the system path
if [ "$apt_install" = 1 ]; then
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/apt.log" 2>&1; then
    pass "apt-get install ./$(basename "$deb")"
    expected="$(run "$build/src/talvorine-terminal" demo | mask)"
    actual="$(run talvorine-terminal demo | mask)"
    check "installed talvorine-terminal demo prints what the build tree prints" test "$expected" = "$actual"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq talvorine-terminal >/dev/null 2>&1
  else
    fail "apt-get install"; cat "$tmp/apt.log"
  fi
fi

finish
