# shellcheck shell=bash disable=SC2154  # build, work, seconds, root: bench/run's
# Figures of the simulated game: tick work under the automatic player, the
# bot's game speed over 20 and over 100 virtual minutes, and a scripted
# level-1 game through tarvolk-sim.
# Sourced by bench/run: uses its row, need, value, $build and $work.

section_sim_tick() {
  local bin
  need bin bench_sim "tick work during bot play" || return 0
  (cd "$work" && "$bin" --benchmark_filter=TickWork --benchmark_format=json >"$work/sim_tick.json" 2>"$work/sim_tick.err") ||
    failed sim_tick "$work/sim_tick.err"
  local q='.benchmarks[] | select(.name|test("TickWork")) | .'
  sim_us() { jq -r "$q$1" "$work/sim_tick.json" 2>/dev/null | awk '{ if ($1 != "" && $1 != "null") printf "%.1f us", $1 }'; }
  row "tick work, level 1, bot play: median" "$(sim_us level1_median_us)" "-"
  row "tick work, level 1, bot play: worst" "$(sim_us level1_worst_us)" "-"
  row "tick work, level 9, bot play: median" "$(sim_us level9_median_us)" "<= 50 us"
  row "tick work, level 9, bot play: worst" "$(sim_us level9_worst_us)" "<= 2 ms"
  row "bot's own work per tick: median" "$(sim_us bot_median_us)" "-"
}

section_sim_bot() {
  local bin
  need bin bench_sim "bot game speed" || return 0
  (cd "$work" && "$bin" --benchmark_filter=BotGame --benchmark_format=json >"$work/sim_bot.json" 2>"$work/sim_bot.err") ||
    failed sim_bot "$work/sim_bot.err"
  # NAME: the benchmark's name up to its "/iterations:1".
  bot_tps() {
    jq -r --arg n "$1/" '.benchmarks[] | select(.name | startswith($n)) | .ticks_per_s' "$work/sim_bot.json" 2>/dev/null |
      awk '{ if ($1 != "" && $1 != "null") printf "%.0f", $1 }'
  }
  row "bot game, 20 virtual minutes: ticks per second" "$(bot_tps BM_BotGame)" ">= 20000"
  row "bot game, 100 virtual minutes (to level ~138): ticks per second" "$(bot_tps BM_BotGameLong)" ">= 25000"
}

# A whole level-1 game from a key script: intro skipped, a cut across the sea,
# Esc in the level, Esc ends a name entry if the table asks, Esc quits.
section_sim_script() {
  local sim=$build/tarvolk-sim
  if [[ ! -x $sim || ! -f $build/tarvolk.pic ]]; then
    row "scripted level-1 game through tarvolk-sim" "not built (tarvolk-sim)" "-"
    return 0
  fi
  local dir=$work/sim_script
  mkdir -p "$dir"
  cp "$build/tarvolk.pic" "$dir/"
  printf '%s\n' "1000 Space" "5000 Down" "8000 Right" "9500 Down" "12000 Left" "14000 Up" \
    "20000 Right" "21000 Down" "60000 Esc" "66000 Esc" "70000 Esc" >"$dir/keys.txt"
  local t0 t1 rc=0
  t0=$(date +%s%N)
  (cd "$dir" && "$sim" --seed 1 --keys keys.txt --report report.json >/dev/null 2>&1) || rc=$?
  t1=$(date +%s%N)
  local ticks
  ticks=$(jq -r .ticks "$dir/report.json" 2>/dev/null || true)
  local ms=$(( (t1 - t0) / 1000000 ))
  row "scripted level-1 game to the quit sequence: wall time (status $rc, ${ticks:-?} ticks)" "${ms} ms" "-"
  row "scripted level-1 game: ticks per second" \
      "$(awk -v n="${ticks:-0}" -v t="$t0" -v u="$t1" 'BEGIN { if (u > t) printf "%.0f", n / ((u - t) / 1e9) }')" "-"
}

SECTIONS+=(sim_tick sim_bot sim_script)
