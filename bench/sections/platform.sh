# shellcheck shell=bash disable=SC2154  # build, work, seconds, xpid: bench/run's
# The window backend on its own, under bench/run's X server: presentation on
# the CPU path (whole frames and a few cells, at 960x720 and on a 4K screen),
# a game-like ticking window and the wait for a key, in CPU and memory.
# Sourced by bench/run: uses its row, need, failed, cpu_of, value, $build and $work.

section_present() {
  local bin
  need bin bench_platform_present "presentation on the CPU path" || return 0
  (cd "$work" && unset TARVOLK_RENDER && "$bin" --benchmark_repetitions=15 \
     --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/present.json" 2>"$work/present.err") ||
    failed present "$work/present.err"
  # present_figure KIND SIZE FIELD: the median of one benchmark's figure.
  present_figure() {
    jq -r --arg k "$1" --arg s "$2" --arg f "$3" '.benchmarks[] | select(.name|test($k)) | select(.name|test($s))
      | select(.aggregate_name=="median") | .[$f]' "$work/present.json" 2>/dev/null || true
  }
  local size label whole few px
  for size in 960/720 3840/2160; do
    label=${size/\//x}
    [[ $size == 3840/2160 ]] && label="3840x2160 (2880x2160 drawn)"
    whole=$(present_figure WholeFrame "$size" real_time)
    few=$(present_figure FewCells "$size" real_time)
    px=$(present_figure FewCells "$size" pixels_per_present)
    row "present $label, whole frame, CPU path: median" "${whole:+$(printf '%.3f ms' "$whole")}" \
        "$([[ $size == 960/720 ]] && echo '<= 1 ms' || echo '-')"
    row "present $label, 3 cells changed, CPU path: median" "${few:+$(printf '%.1f us' "$few")}" \
        "$([[ $size == 960/720 ]] && echo '-' || echo '<= 60 us')"
    row "present $label, 3 cells changed: window pixels sent" "${px:+$(printf '%.0f' "$px")}" \
        "$([[ $size == 960/720 ]] && echo '<= 5000' || echo '<= 40000')"
  done
}

section_tick() {
  local bin x0 x1
  need bin bench_platform_load "game-like ticks in a 960x720 window" || return 0
  x0="" x1=""
  [[ -z $xpid ]] || x0=$(cpu_of "$xpid")
  (cd "$work" && "$bin" tick "$seconds" >"$work/tick.out" 2>"$work/tick.err") || failed tick "$work/tick.err"
  [[ -z $xpid ]] || x1=$(cpu_of "$xpid")
  row "ticking window (30 ms, few cells): own CPU over ${seconds} s" "$(value cpu_percent "$work/tick.out")%" "<= 2% of one core"
  row "ticking window: tick period median" "$(value tick_median_ms "$work/tick.out") ms" "30.0 to 30.5 ms"
  row "ticking window: resident memory (peak)" "$(value rss_peak_mb "$work/tick.out") MB" "<= 30 MB"
  if [[ -n $x0 && -n $x1 ]]; then
    row "ticking window: X server (Xvfb) CPU beside it" \
        "$(awk -v a="$x0" -v b="$x1" -v s="$seconds" 'BEGIN { printf "%.3f%%", 100 * (b - a) / s }')" "-"
  else
    row "ticking window: X server CPU beside it" "n/a (X server not ours)" "-"
  fi
}

section_keywait() {
  local bin
  need bin bench_platform_load "key wait" || return 0
  (cd "$work" && "$bin" keywait "$seconds" >"$work/keywait.out" 2>"$work/keywait.err") ||
    failed keywait "$work/keywait.err"
  row "key wait: own CPU over ${seconds} s" "$(value cpu_percent "$work/keywait.out")%" "<= 0.5% of one core"
}

SECTIONS+=(present tick keywait)
