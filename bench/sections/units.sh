# shellcheck shell=bash disable=SC2154  # build, work, seconds, root: bench/run's
# Sourced by bench/run: the game's own work, measured by Google Benchmark on
# the headless machine. Uses its row, need, $build and $work.

# median_of OUTPUT NAME: the median real time of benchmark NAME in a console
# report (CSV cannot carry counters that differ between benchmarks).
median_of() {
  awk -v want="$2" '
    $1 ~ "^" want "(/repeats:[0-9]+)?_median$" {
      ns = $2 * ($3 == "ms" ? 1e6 : $3 == "us" ? 1e3 : $3 == "s" ? 1e9 : 1)
      if (ns >= 1e6) printf "%.3f ms", ns / 1e6
      else if (ns >= 1e3) printf "%.1f us", ns / 1e3
      else printf "%.0f ns", ns
      exit
    }
  ' "$1"
}

section_units() {
  local field pictures
  need field bench_field "playfield benchmarks" || return 0
  need pictures bench_picture "picture benchmarks" || return 0
  # These set their own repetitions.
  (cd "$work" && "$field" --benchmark_report_aggregates_only=true \
      --benchmark_color=false >"$work/field.txt" 2>"$work/field.err") || failed field "$work/field.err"
  (cd "$work" && "$pictures" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_color=false >"$work/picture.txt" 2>"$work/picture.err") || failed picture "$work/picture.err"
  row "actor work of one tick at level 9 (player and 11 balls, no capture): median" \
    "$(median_of "$work/field.txt" BM_TickLevel9)" "<= 20 us"
  row "capture of the whole remaining sea as one region: median" \
    "$(median_of "$work/field.txt" BM_CaptureWholeSea)" "<= 2 ms"
  row "capture of 756 one-cell regions: median" \
    "$(median_of "$work/field.txt" BM_CaptureManySmallRegions)" "<= 2 ms"
  row "read and unscramble one picture: median" \
    "$(median_of "$work/picture.txt" BM_ReadPicture)" "<= 1 ms"
  row "full fade-in, computation without the pacing: median" \
    "$(median_of "$work/picture.txt" BM_FadeInFull)" "<= 2 ms"
}
section_generate() {
  local tool=$build/tools/tarvolk-pics start end
  if [[ ! -x $tool ]]; then
    row "tarvolk-pics generate, whole default set" "not built (tarvolk-pics)" "-"
    return 0
  fi
  start=$(date +%s%N)
  taskset -c 0,1 "$tool" generate "$work/default.pic" >/dev/null 2>"$work/generate.err" ||
    failed generate "$work/generate.err"
  end=$(date +%s%N)
  row "tarvolk-pics generate, whole default set, on 2 cores" \
    "$(awk -v n=$((end - start)) 'BEGIN { printf "%.2f s", n / 1e9 }')" "<= 10 s"
}
SECTIONS+=(units generate)
