#!/usr/bin/env bash
# The toolkit's public headers (include/vgademo/) as a program meets them:
# each compiles alone with only include/ on the path and every warning an
# error; together they declare none of the system's internal names, which a
# program may therefore use for its own; and the example programs build from
# them alone. Usage: public_headers_test.sh BIN_DIR (the build's bin/, whose
# parent's CMakeCache.txt names the compiler).
set -euo pipefail
bin=${1:?usage: public_headers_test.sh BIN_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$bin/../CMakeCache.txt" 2>/dev/null || true)
cxx=${cxx:-c++}
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -I "$root/include")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0 passed=0
check() {  # name, then the command
  local name=$1; shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name"
    sed 's/^/  /' "$work/out"
  fi
}

headers=("$root"/include/vgademo/*.h)
[[ ${#headers[@]} -ge 14 ]] || { echo "FAIL: only ${#headers[@]} public headers found"; exit 1; }
for h in "${headers[@]}"; do
  name=$(basename "$h")
  printf '#include <vgademo/%s>\n#include <vgademo/%s>\n' "$name" "$name" >"$work/alone.cpp"
  check "<vgademo/$name> on its own" "$cxx" "${flags[@]}" "$work/alone.cpp"
done

# The internal names, defined as a program's own after every public header:
# a header that declared one of them would make this a redefinition.
{
  for h in "${headers[@]}"; do echo "#include <vgademo/$(basename "$h")>"; done
  cat <<'CPP'
// The text module's jamo tables and glyph scratch, as globals and where
// the module keeps them.
int first, middle, end, hantable, cho_tb_yes, cho_tb_no, jong_tb, han_mem, eng_mem;
namespace hanout { int first, middle, end, hantable, cho_tb_yes, cho_tb_no, jong_tb, han_mem, eng_mem, reset; }
// The generators' internals and the modules' resets.
int dt, delta, _SinTable, PlasmaSeed, plasmaTarget;
namespace flame { int dt, delta, segmentStart, reset; }
namespace wave_table { int reset; }
namespace glib { int reset; }
namespace palette { int reset; }
// The scenes' data and routines, and the shell.
int _HeroImg, _FlamePlt, _FlamePlt2, _PlasmaPlt, _NullPlt, para;
int plasmaDemo, openPlasma, closePlasma, Tembrel, flameDemo, _Initialize, demo, _CloseAll;
namespace flamdemo { int reset; }
namespace plasdemo { int reset; }
namespace pc {  // the front ends' side of the PC
int boot, Clock, Sink, Frame, HostTime, standardHostTime, Ticks, now, seconds, mode, frames, dac;
int pushKey, keysWaiting, m, Machine, kKeyBufferSize, fopen, FileOpener, useFileOpener;
int mouseMoveTo, mouseButtons, mouseCursorShown, mouseInUse, mouseModeSet, MouseDriver, kMouseCallTicks;
}  // namespace pc
namespace pcx { int blockLimit; }
namespace shell { int main, reset; }
namespace glyph_rows { int parse; }
namespace host { int run; }
int main() { return first + end + dt + delta + flame::delta + hanout::end + pc::boot + pcx::blockLimit; }
CPP
} >"$work/names.cpp"
check "no internal name in the public headers" "$cxx" "${flags[@]}" "$work/names.cpp"

# A program of the toolkit needs nothing but the public headers.
for src in "$root"/examples/*/*.cpp; do
  check "${src#"$root"/} from include/ alone" "$cxx" "${flags[@]}" "$src"
done

echo "public headers: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
