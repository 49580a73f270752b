#!/usr/bin/env bash
# Installs what is needed, builds the program twice (with AddressSanitizer and
# UndefinedBehaviorSanitizer, then optimised) and runs the whole test suite on both builds; the
# headless tests also run in a third build, with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
export GSETTINGS_BACKEND=memory
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
jobs=$(nproc)

bash tools/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DQOLM_SANITIZE=ON -DQOLM_WERROR=ON
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

# The jobs' threads meet in the headless tests: those once more under ThreadSanitizer. wx and GTK
# are not built with it, so the window tests stay out.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOLM_TSAN=ON -DQOLM_GUI=OFF \
    -DQOLM_WERROR=ON
cmake --build build-tsan -j "$jobs" --target app_tests
(cd build-tsan/tests/app && ./app_tests)

bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOLM_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
