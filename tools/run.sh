#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x build/quillmorn-olm ]; then
    exec build/quillmorn-olm "$@"
fi
# Until the window exists: list the members of the sample archive.
exec build/bench/olm-bench scan ../shared/fixtures/real/outlook_example.olm
