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
