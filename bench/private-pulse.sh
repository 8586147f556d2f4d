#!/bin/bash
# A private PulseAudio server with a null sink, for measuring the desktop
# program against a real sound server by hand.
#
#   bench/private-pulse.sh start DIR   starts it in DIR (created), prints the
#                                      PULSE_SERVER value and the server's pid
#   bench/private-pulse.sh stop DIR    ends it by its pid and removes DIR
#
# Then, for example:
#   PULSE_SERVER=unix:DIR/pa/native SDL_AUDIODRIVER=pulseaudio build/run/ulvora
#   parec --server=unix:DIR/pa/native -d nullsink.monitor --raw --format=s16le \
#         --rate=22050 --channels=1 > heard.raw
set -euo pipefail

usage() {
    echo "usage: $0 start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
dir=$2

case $1 in
start)
    mkdir -p "$dir/pa" "$dir/home" "$dir/run"
    chmod 700 "$dir/run"
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        -L "module-null-sink sink_name=nullsink" \
        -L "module-native-protocol-unix socket=$dir/pa/native auth-anonymous=1" \
        >"$dir/pulseaudio.log" 2>&1 &
    echo $! >"$dir/pulseaudio.pid"
    for _ in $(seq 100); do
        [ -S "$dir/pa/native" ] && break
        if ! kill -0 "$(cat "$dir/pulseaudio.pid")" 2>/dev/null; then
            echo "pulseaudio did not start; see $dir/pulseaudio.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    [ -S "$dir/pa/native" ] || { echo "pulseaudio opened no socket" >&2; exit 1; }
    echo "PULSE_SERVER=unix:$dir/pa/native"
    echo "pid $(cat "$dir/pulseaudio.pid")"
    ;;
stop)
    if [ -f "$dir/pulseaudio.pid" ]; then
        pid=$(cat "$dir/pulseaudio.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
    rm -rf "$dir"
    ;;
*) usage ;;
esac
