# shellcheck shell=bash disable=SC2154  # build, work, seconds, root: bench/run's
# The web edition in headless Chromium, each case in a browser of its own:
# navigation to the first picture (online, and offline from the service
# worker), the bytes before it, the download, the browser's CPU while waiting and while
# playing, the tick period, packing a player's photos.
# Needs a site from scripts/build-web (TARVOLK_WEB_SITE, default
# build/web-site) and the browser tests' node modules. Sourced by bench/run.

section_web() {
  local site=${TARVOLK_WEB_SITE:-$root/build/web-site}
  if [[ ! -f $site/tarvolk.wasm || ! -d $root/web/node_modules/puppeteer-core ]]; then
    row "web edition" "not built (scripts/build-web build/web-site; scripts/setup --bench)" "-"
    return 0
  fi
  node "$root/bench/web.mjs" "$site" "$seconds" >"$work/web.out" 2>"$work/web.err" || failed web "$work/web.err"
  local out=$work/web.out
  row "web: navigation to first picture, local server, median of 10" "$(value first_picture_median_ms "$out") ms" "<= 250 ms"
  row "web: navigation to first picture, slowest of 10" "$(value first_picture_max_ms "$out") ms" "<= 400 ms"
  row "web: bytes over the network before the first picture, median" "$(value bytes_before_first_picture_kb "$out") KB" "<= 400 KB"
  row "web: navigation to first picture offline (service worker), median of 10" "$(value offline_first_picture_median_ms "$out") ms" "<= 200 ms"
  row "web: navigation to first picture offline (service worker), slowest of 10" "$(value offline_first_picture_max_ms "$out") ms" "-"
  row "web: script + wasm, gzipped" "$(value gzip_kb "$out") KB" "<= 300 KB"
  row "web: the packer of own images (scripts + wasm), gzipped, loaded when used" "$(value packer_gzip_kb "$out") KB" "-"
  row "web: all code gzipped, the packer included" "$(value all_code_gzip_kb "$out") KB" "<= 400 KB"
  row "web: browser CPU (all processes), a blank page, for reference" "$(value blank_cpu_percent "$out")%" "-"
  row "web: browser CPU (all processes), waiting on the help picture" "$(value help_cpu_percent "$out")%" "<= blank + 0.2%"
  row "web: browser CPU (all processes), playing level 1" "$(value play_cpu_percent "$out")%" "<= 6% of a core"
  row "web: frames presented while playing, over ${seconds} s" "$(value play_presents "$out")" "-"
  row "web: packing 24 photos of 12 megapixels in the page, the packer's loading included" "$(value pack_photos_ms "$out") ms ($(value pack_photos_cpu_s "$out") s of CPU)" "<= 10000 ms"
  row "web: tick period in the browser, median ($(value ticks_measured "$out") ticks)" "$(value tick_median_ms "$out") ms" "30.0 to 31.0 ms"
}

SECTIONS+=(web)
