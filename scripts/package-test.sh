#!/usr/bin/env bash
# package-test.sh BUILD_DIR [--apt]: builds the Debian package from a built
# Release tree, installs it into a temporary root (dpkg-deb -x) and, with
# DESTDIR, `cmake --install` into another prefix that is then moved; runs both
# installed copies from an unrelated folder and compares what they print with
# the build tree's; checks the completions, the manual page, the package's
# Depends and lintian. With --apt it also installs the package with apt-get,
# runs it from the system path and removes it again.
# Needs dpkg-dev, lintian and man-db (installed here when missing, as root);
# zsh and fish are checked when they can be installed, else skipped.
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
for shell in zsh fish; do
  command -v "$shell" >/dev/null ||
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

depends="$(dpkg-deb -f "$deb" Depends)"
echo "     Depends: $depends"
for lib in libonig5 libcurl4 libpoppler-cpp0v5 libc6; do
  check "Depends names $lib" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done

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
  share/zsh/vendor-completions/_talvorine-terminal share/fish/vendor_completions.d/talvorine-terminal.fish \
  share/man/man1/talvorine-terminal.1.gz share/doc/talvorine-terminal/copyright \
  share/doc/talvorine-terminal/changelog.gz; do
  check "the package and the prefix hold $f" test -f "$tmp/deb/usr/$f" -a -f "$tmp/moved/$f"
done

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

# ---- completions and the manual page (those of the package)
share="$tmp/deb/usr/share"
check "bash completion parses (bash -n)" bash -n "$share/bash-completion/completions/talvorine-terminal"
check "bash completion completes the command table" \
  bash "$here/tests/package/completion_test.sh" "$share/bash-completion/completions/talvorine-terminal"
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
