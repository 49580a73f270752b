#!/usr/bin/env bash
# prepare_hostile_temp.sh DIR USER: run as root before a test runs as USER, lays out in DIR what
# another user (root here) can leave in temporary folders that USER may be given. The layout is
# described where the tests use it (PreparedTempFolderTest in WorkingFilesTest.cpp).
set -euo pipefail
dir=$1
user=$2
group=$(id -gn "$user")
name=TessarinOLMTOPSTTmpv2

mkdir -m 755 "$dir"
# The user's own folder and file, which the planted links point to.
mkdir -m 700 "$dir/victim"
printf "the user's own words" >"$dir/victim/own.txt"
chmod 600 "$dir/victim/own.txt"
chown -R "$user:$group" "$dir/victim"

# Folders others may write and search but not list.
for base in link planted empty; do
    mkdir "$dir/$base"
    chmod 733 "$dir/$base"
done
ln -s "$dir/victim" "$dir/link/$name"
mkdir "$dir/planted/$name"
chmod 777 "$dir/planted/$name"
python3 - "$dir/planted/$name" "$dir/victim/own.txt" <<'PY'
import os, sys
folder, target = sys.argv[1], sys.argv[2]
for number in range(0x10000):
    for extension in ("mht", "html"):
        os.symlink(target, os.path.join(folder, "Tmp%X.%s" % (number, extension)))
PY

# A folder the user cannot write to.
mkdir -m 755 "$dir/roots"
