# shellcheck shell=bash disable=SC2154  # build, work, seconds, root: bench/run's
# The real game, tarvolk, in a window, measured from outside: start-up to the
# first intro frame, CPU and wake-ups while a level runs (960x720, 1920x1080
# and a 4K screen's 3840x2160) and while the help picture waits for a key, peak
# resident memory. Sourced by bench/run.

# Runs the probe; its key=value output goes to $work/window-MODE[-SIZE].out.
window_probe() {
  local mode=$1 n=$2 size=${3:-} bin=$build/bench/bench_window_probe
  # Checked here, not through need: a row added inside $(...) would be lost.
  if [[ ! -x $bin || ! -x $build/tarvolk || ! -f $build/tarvolk.pic ]]; then
    row "tarvolk in a window ($mode)" "not built (bench_window_probe, tarvolk)" "-"
    return 1
  fi
  local name=window-$mode${size:+-$size}
  # shellcheck disable=SC2086  # no size: no argument
  "$bin" "$build/tarvolk" "$build/tarvolk.pic" "$mode" "$n" "${xpid:-0}" $size \
    >"$work/$name.out" 2>"$work/$name.err" || failed "$name" "$work/$name.err"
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
  row "tarvolk start to first intro frame: median of 10" "$(value first_frame_median_ms "$out") ms" "<= 120 ms"
  row "tarvolk start to first intro frame: slowest of 10" "$(value first_frame_max_ms "$out") ms" "<= 150 ms"
}

# play_rows SIZE LABEL OWN_TARGET X_TARGET
play_rows() {
  local out=$work/window-play-$1.out
  row "tarvolk playing level 1, $2: own CPU over ${seconds} s" "$(value cpu_percent "$out")%" "$3"
  row "tarvolk playing, $2: X server (Xvfb) CPU beside it" "$(window_x_share "$out")" "$4"
  row "tarvolk playing, $2: wake-ups per second" "$(value wakeups_per_s "$out")" "<= 34 (one a tick)"
  row "tarvolk playing, $2: still in the level at the end" "$(value still_playing "$out")" "yes"
}

section_window_play() {
  window_probe play "$seconds" 960x720 || return 0
  play_rows 960x720 960x720 "<= 0.5% of one core" "<= 0.4%"
  row "tarvolk in a window: resident memory (VmHWM)" "$(value rss_peak_mb "$work/window-play-960x720.out") MB" "<= 30 MB"
  window_probe play "$seconds" 1920x1080 || return 0
  play_rows 1920x1080 "1920x1080" "-" "-"
  window_probe play "$seconds" 3840x2160 || return 0
  play_rows 3840x2160 "3840x2160 (2880x2160 drawn)" "<= 0.8% of one core" "<= 0.8%"
}

section_window_keywait() {
  window_probe keywait "$seconds" 960x720 || return 0
  local out=$work/window-keywait-960x720.out
  row "tarvolk waiting for a key (help picture): own CPU over ${seconds} s" "$(value cpu_percent "$out")%" "<= 0.05% of one core"
  row "tarvolk waiting: X server (Xvfb) CPU beside it" "$(window_x_share "$out")" "-"
  row "tarvolk waiting: wake-ups per second" "$(value wakeups_per_s "$out")" "<= 2"
}

SECTIONS+=(window_startup window_play window_keywait)
