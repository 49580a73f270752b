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
