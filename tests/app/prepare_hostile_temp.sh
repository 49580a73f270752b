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

# The user's temporary folder reached through a link of the user's own, $dir/share/vtmp ->
# $dir/mine, kept in a folder everyone may write to (no sticky bit). Once the test creates
# share/go, root swaps that link (share/swapping: it has begun), as fast as it can, between mine
# and evil, whose TessarinOLMTOPSTTmpv2 leads to the links to victim/own.txt planted above;
# share/stop ends the swapping with the link on mine again (share/stopped says so). Without a
# word from the test it ends by itself, and when the folder is gone.
mkdir -m 700 "$dir/mine"
chown "$user:$group" "$dir/mine"
mkdir -m 755 "$dir/evil"
ln -s "$dir/planted/$name" "$dir/evil/$name"
mkdir "$dir/share"
chmod 777 "$dir/share"
ln -s "$dir/mine" "$dir/share/vtmp"
python3 - "$dir/share" "$dir/mine" "$dir/evil" >/dev/null 2>&1 <<'PY' &
import os, sys, time
share, mine, evil = sys.argv[1:4]
link, spare = os.path.join(share, "vtmp"), os.path.join(share, ".vtmp")
deadline = time.time() + 300
try:
    while not os.path.exists(os.path.join(share, "go")):
        if time.time() > deadline or not os.path.isdir(share):
            sys.exit(0)
        time.sleep(0.01)
    turn = 0
    os.symlink(evil, spare)
    os.rename(spare, link)
    open(os.path.join(share, "swapping"), "w").close()
    while not os.path.exists(os.path.join(share, "stop")) and time.time() < deadline:
        for _ in range(200):
            turn ^= 1
            os.symlink(evil if turn else mine, spare)
            os.rename(spare, link)
    os.symlink(mine, spare)
    os.rename(spare, link)
    open(os.path.join(share, "stopped"), "w").close()
except OSError:
    pass  # the folder was removed under the loop
PY
