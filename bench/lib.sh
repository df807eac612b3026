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

# BENCH_DISPLAY picks the display number (a free one on a shared machine).
start_x() {
  local display=":${BENCH_DISPLAY:-$((500 + RANDOM % 400))}"
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 0.5
  # A display still held by another server is answered by that one, not ours.
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "bench: no X server of our own on $display (is the display in use?)" >&2
    kill "$wm_pid" 2>/dev/null
    exit 1
  fi
  export DISPLAY=$display
  trap stop_x EXIT
}

# Waits for them to be gone, so a run that follows finds the display free.
stop_x() {
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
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
