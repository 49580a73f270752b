#!/usr/bin/env bash
# Installs what is needed, builds the program twice (with AddressSanitizer and
# UndefinedBehaviorSanitizer, then optimised) and runs the whole test suite on both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
export GSETTINGS_BACKEND=memory
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)

bash tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQOLM_SANITIZE=ON -DQOLM_WERROR=ON
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOLM_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
