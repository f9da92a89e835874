# The real game, tarvolk, in a 960x720 window, measured from outside: start-up
# to the first intro frame, CPU while a level runs and while the help picture
# waits for a key, peak resident memory. Sourced by bench/run.

# Runs the probe; its key=value output goes to $work/window-MODE.out.
window_probe() {
  local mode=$1 n=$2 bin=$build/bench/bench_window_probe
  # Checked here, not through need: a row added inside $(...) would be lost.
  if [[ ! -x $bin || ! -x $build/tarvolk || ! -f $build/tarvolk.pic ]]; then
    row "tarvolk in a window ($mode)" "not built (bench_window_probe, tarvolk)" "-"
    return 1
  fi
  "$bin" "$build/tarvolk" "$build/tarvolk.pic" "$mode" "$n" ${xpid:+"$xpid"} \
    >"$work/window-$mode.out" 2>"$work/window-$mode.err" || true
}

# The X server's share beside a figure, or why there is none.
window_x_share() {
  local v
  v=$(value x_cpu_percent "$1")
  if [[ -n $v ]]; then echo "$v%"; else echo "n/a (X server not ours)"; fi
}

section_window_startup() {
  window_probe startup 10 || return 0
  local out=$work/window-startup.out
  row "tarvolk start to mapped window: median of 10" "$(value window_median_ms "$out") ms" "-"
  row "tarvolk start to first intro frame: median of 10" "$(value first_frame_median_ms "$out") ms" "<= 150 ms"
  row "tarvolk start to first intro frame: slowest of 10" "$(value first_frame_max_ms "$out") ms" "-"
}

section_window_play() {
  window_probe play "$seconds" || return 0
  local out=$work/window-play.out
  row "tarvolk playing level 1, 960x720: own CPU over ${seconds} s" "$(value cpu_percent "$out")%" "<= 2% of one core"
  row "tarvolk playing: X server (Xvfb) CPU beside it" "$(window_x_share "$out")" "-"
  row "tarvolk playing: still in the level at the end" "$(value still_playing "$out")" "yes"
  row "tarvolk in a window: resident memory (VmHWM)" "$(value rss_peak_mb "$out") MB" "<= 30 MB"
}

section_window_keywait() {
  window_probe keywait "$seconds" || return 0
  local out=$work/window-keywait.out
  row "tarvolk waiting for a key (help picture): own CPU over ${seconds} s" "$(value cpu_percent "$out")%" "<= 0.5% of one core"
  row "tarvolk waiting: X server (Xvfb) CPU beside it" "$(window_x_share "$out")" "-"
}

SECTIONS+=(window_startup window_play window_keywait)
