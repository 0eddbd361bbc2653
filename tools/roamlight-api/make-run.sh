#!/usr/bin/env bash
# `make run`: starts the stand-in web API on a free loopback port with its
# data under <build>/run-home/server, draws the sample albums into the photo
# library of the app's home (<build>/run-home/app/Pictures), dated in the
# last days as a phone's photos are (redrawn on the first run of each day;
# other albums are left alone), then the app runner (tools/roamlight)
# against it: a phone-sized window when there is a display, else script
# lines read from the terminal. The stand-in stops when the runner ends.
# With HEAVY set, the stand-in adds its heavy account (--heavy) and the
# library gets an album "Years" of 5,000 photos (links to the sample ones).
# Usage: [HEAVY=1] make-run.sh <build dir> "<stand-in options>" [runner arguments...]
set -euo pipefail
build=$1
standin_args=$2
shift 2

# The screen list and the usage need no stand-in. Options, the script and
# the screen of --open are checked before anything starts, so a mistake is
# reported once and no stand-in is left waiting.
case " $* " in *" --list "* | *" --help "* | *" -h "*) exec "$build/tools/roamlight" "$@" ;; esac
"$build/tools/roamlight" --dry-run "$@"

home="$build/run-home"
mkdir -p "$home/server" "$home/app"
# The device's photo library: the sample albums, taken in the last days. A
# library drawn on an earlier day is drawn again, so a first trip of its
# photos spans days, not years.
pictures="$home/app/Pictures"
drawn="$home/sample-library.day"
today=$(date -u +%F)
if [ -x "$build/tools/gen_sample_library" ] && [ "$(cat "$drawn" 2>/dev/null)" != "$today" ]; then
    mkdir -p "$pictures"
    rm -rf "$pictures/Switzerland" "$pictures/Shanghai"
    "$build/tools/gen_sample_library" --recent "$pictures"
    echo "$today" >"$drawn"
fi
if [ -n "${HEAVY:-}" ]; then
    standin_args="$standin_args --heavy"
    years="$pictures/Years"
    if [ ! -f "$years/IMG_5000.JPG" ]; then
        mkdir -p "$years"
        mapfile -t samples < <(find "$pictures/Switzerland" "$pictures/Shanghai" -name 'IMG_*.JPG' 2>/dev/null | sort)
        [ "${#samples[@]}" -gt 0 ] || { echo "make run: no sample photos to fill the album Years" >&2; exit 1; }
        for i in $(seq 1 5000); do
            ln -f "${samples[$(((i - 1) % ${#samples[@]}))]}" "$years/$(printf 'IMG_%04d.JPG' "$i")"
        done
    fi
fi
url_file=$(mktemp)
# shellcheck disable=SC2086 # the options are words on purpose
"$build/tools/roamlight-api" --port 0 --data "$home/server" $standin_args >"$url_file" &
standin=$!
cleanup() {
    kill "$standin" 2>/dev/null || true
    wait "$standin" 2>/dev/null || true
    rm -f "$url_file"
}
trap cleanup EXIT

# The stand-in prints its base URL once it listens (the first start seeds first).
url=""
for _ in $(seq 1 600); do
    url=$(head -n 1 "$url_file" || true)
    [ -n "$url" ] && break
    kill -0 "$standin" 2>/dev/null || { echo "make run: the stand-in web API did not start" >&2; exit 1; }
    sleep 0.1
done
[ -n "$url" ] || { echo "make run: the stand-in web API did not answer in time" >&2; exit 1; }
echo "Stand-in web API at $url (sign in as demo / roamlight); data in $home/server"

"$build/tools/roamlight" --home "$home/app" --api "$url" "$@"
