# Sourced by the bench scripts. bench_work_folder [DIR]: sets `work` to DIR, which is kept, or to a
# fresh folder removed when the script exits.
bench_work_folder() {
    if [ -n "${1:-}" ]; then
        work=$1
    else
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
    fi
}

# bench_arguments [BUILD_DIR] [WORK_DIR] [CASE...]: the usage of the scripts that run named cases.
# Sets `build` (default: $root/build), `work` as bench_work_folder does, and the array `cases`.
bench_arguments() {
    build=${1:-$root/build}
    bench_work_folder "${2:-}"
    shift $(( $# < 2 ? $# : 2 ))
    cases=("$@")
}

# bench_window_setup: what a window bench runs in, once `work` and `window` are set: a home of its
# own in the work folder, settings kept in memory, no accessibility bus, UTC time stamps; and the
# bench program and /usr/bin/time, without which it stops.
bench_window_setup() {
    mkdir -p "$work/home"
    export GSETTINGS_BACKEND=memory HOME="$work/home" NO_AT_BRIDGE=1 TZ=UTC
    [ -x "$window" ] || { echo "no $window: build the main_road_bench target first" >&2; exit 1; }
    [ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }
}
