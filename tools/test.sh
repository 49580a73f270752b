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

# The jobs' threads meet in the headless tests: every headless test program once more under
# ThreadSanitizer, side by side (each takes a minute or two there). wx and GTK are not built with
# it, so the window tests stay out.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOLM_TSAN=ON -DQOLM_GUI=OFF \
    -DQOLM_WERROR=ON
headless=(platform olm mime app)
cmake --build build-tsan -j "$jobs" --target "${headless[@]/%/_tests}"
pids=()
for area in "${headless[@]}"; do
    (cd "build-tsan/tests/$area" && "./${area}_tests" >"${area}_tests.tsan.log" 2>&1) &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    log="build-tsan/tests/${headless[$i]}/${headless[$i]}_tests.tsan.log"
    if ! wait "${pids[$i]}"; then
        cat "$log"
        echo "${headless[$i]}_tests failed under ThreadSanitizer" >&2
        failed=1
    else
        grep -E '^\[  PASSED  \]' "$log" | sed "s/^/${headless[$i]}_tests: /"
    fi
done
[ "$failed" = 0 ]

bash tools/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOLM_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
