#!/usr/bin/env bash
# run-unprivileged.sh [--setup SCRIPT] PROGRAM [ARGS...]: runs a test program as a user whom file
# permissions bind.
# Some behaviours only show for such a user (a file in a read-only folder cannot be deleted, a
# link in a read-only folder cannot be removed), and CI runs as root. Started as root, the program
# is copied where that user can read it and runs as "nobody" with a home and temporary folder of
# its own; started by anyone else, it simply runs.
# With --setup, root first runs `bash SCRIPT DIR USER` to lay out in DIR what another user could
# have left for that user, and the program finds DIR in $QOLM_PREPARED. Only root can do that:
# started by anyone else, the run ends with 77, which the test's registration counts as skipped.
set -euo pipefail
setup=
if [ "${1:-}" = --setup ]; then
    setup=$2
    shift 2
fi
program=$1
shift
if [ "$(id -u)" != 0 ]; then
    if [ -n "$setup" ]; then
        echo "run-unprivileged.sh: only root can lay out another user's files" >&2
        exit 77
    fi
    exec "$program" "$@"
fi
user=${QOLM_UNPRIVILEGED_USER:-nobody}
group=$(id -gn "$user")
work=$(mktemp -d /tmp/qolm-unprivileged-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
install -m 755 "$program" "$work/"
mkdir -m 700 "$work/home" "$work/tmp"
chown "$user:$group" "$work/home" "$work/tmp"
prepared=
if [ -n "$setup" ]; then
    prepared="$work/prepared"
    bash "$setup" "$prepared" "$user"
fi
cd "$work"
HOME="$work/home" TMPDIR="$work/tmp" QOLM_PREPARED="$prepared" \
    setpriv --reuid="$user" --regid="$group" --clear-groups -- "$work/$(basename "$program")" "$@"
