#!/usr/bin/env bash
# run-unprivileged.sh PROGRAM [ARGS...]: runs a test program as a user whom file permissions bind.
# Some behaviours only show for such a user (a file in a read-only folder cannot be deleted, a
# link in a read-only folder cannot be removed), and CI runs as root. Started as root, the program
# is copied where that user can read it and runs as "nobody" with a home and temporary folder of
# its own; started by anyone else, it simply runs.
set -euo pipefail
program=$1
shift
if [ "$(id -u)" != 0 ]; then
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
cd "$work"
HOME="$work/home" TMPDIR="$work/tmp" \
    setpriv --reuid="$user" --regid="$group" --clear-groups -- "$work/$(basename "$program")" "$@"
