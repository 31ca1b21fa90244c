#!/usr/bin/env bash
# Builds Lattix AI and runs the whole test suite, in stages:
#   format   every C++ file is clang-formatted
#   release  optimised build, warnings as errors, every test, the benchmarks built
#   asan     every test under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     the Qt-free tests (board, ai, game, tools) under ThreadSanitizer
# With stage names as arguments only those run. Any failure or sanitizer report fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(format release asan tsan)
jobs=$(nproc)

"$top/tools/install-packages.sh" cmake ninja-build g++ clang-format libgtest-dev libgmock-dev \
    libbenchmark-dev qt6-base-dev

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# build_and_test NAME CMAKE_OPTIONS...: configures build/NAME, builds it and runs its tests.
build_and_test() {
    local name=$1
    shift
    echo "== $name"
    cmake -S "$top" -B "$top/build/$name" -G Ninja -DLATTIX_WERROR=ON "$@" >/dev/null
    cmake --build "$top/build/$name" -j "$jobs"
    ctest --test-dir "$top/build/$name" --output-on-failure -j "$jobs" --timeout 600
}

check_format() {
    echo "== format"
    git -C "$top" ls-files -z '*.h' '*.cpp' | (cd "$top" && xargs -0 clang-format --dry-run --Werror)
    echo "all files formatted"
}

for stage in "${stages[@]}"; do
    case "$stage" in
    format) check_format ;;
    release) build_and_test release -DCMAKE_BUILD_TYPE=Release ;;
    asan) build_and_test asan -DCMAKE_BUILD_TYPE=Debug -DLATTIX_WITH_BENCH=OFF \
        -DLATTIX_SANITIZE=address,undefined ;;
    tsan) build_and_test tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLATTIX_WITH_BENCH=OFF \
        -DLATTIX_WITH_UI=OFF -DLATTIX_SANITIZE=thread ;;
    *) echo "unknown stage: $stage (format, release, asan, tsan)" >&2; exit 2 ;;
    esac
done
echo "== all stages passed: ${stages[*]}"
