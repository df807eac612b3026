# Shared by the benchmarks: a build, the probe, a private X server and the
# machine's load.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OV_BUILD_DIR:-$root/build}
export OV_BUILD_DIR=$build

ensure_build() {
  if [ ! -x "$build/ombrelvistan" ] || [ ! -x "$build/ombrelvistan-e2e" ]; then
    (cd "$root" && scripts/build -DOV_E2E=ON) >&2
  fi
}

ensure_probe() {
  probe=$build/bench/paint_probe
  if [ ! -x "$probe" ] || [ "$root/bench/paint_probe.cpp" -nt "$probe" ]; then
    mkdir -p "$build/bench"
    g++ -O2 -std=c++20 "$root/bench/paint_probe.cpp" -o "$probe" -lX11
  fi
}

# The X server picks a display no other server holds and says which
# (-displayfd); both it and the window manager are ended by their pids.
start_x() {
  local said
  said=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -s 0 -nolisten tcp 3>"$said" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_x EXIT
  for _ in $(seq 600); do [ -s "$said" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
  local number
  number=$(head -n1 "$said")
  rm -f "$said"
  if [ -z "$number" ]; then
    echo "bench: the X server named no display" >&2
    exit 1
  fi
  export DISPLAY=":$number"
  DISPLAY=$DISPLAY openbox >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
}

# Waits for them to be gone, so a run that follows finds the display free.
stop_x() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait ${wm_pid:-} ${xvfb_pid:-} 2>/dev/null || true
}

# The machine's load, before and after a run: figures taken on a busy shared
# machine read worse than on a quiet one.
print_load() {
  read -r one five _ < /proc/loadavg
  echo "bench.load.$1 $one load_1m"
  echo "bench.load.$1.5m $five load_5m"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan"; exit } if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
