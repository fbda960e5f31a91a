#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and runs all four at once, each over a
# scratch copy of its seed corpus (the committed corpus stays as it is). Fails
# when any target finds a crash; the input that found it is kept in
# build/fuzz/artifacts/ (replay: build/fuzz/tests/fuzz/<name>_fuzzer <input>).
#   fuzz.sh [libFuzzer option ...]       default: -max_total_time=20
# JK_FUZZ_WORK names the scratch folder for the growing corpora (default
# build/fuzz/work, emptied first).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh" --tests cmake ninja clang clang++
build="$top/build/fuzz"
# Assertions stay on (no NDEBUG), so the bitmaps' row checks hold under the fuzzers too.
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DJK_FUZZ=ON -DJK_BUILD_TESTS=OFF \
  -DJK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" >/dev/null
cmake --build "$build" --target fuzzers

options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=(-max_total_time=20)
work=${JK_FUZZ_WORK:-$build/work}
rm -rf "$work"
mkdir -p "$work" "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

names=(settings_file number_conversion brick_file command_line)
pids=()
for name in "${names[@]}"; do
  mkdir -p "$work/$name"
  # New inputs go to the first folder only; the committed seeds are read from the second.
  "$build/tests/fuzz/${name}_fuzzer" "${options[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$work/$name" "$top/tests/fuzz/corpus/$name" \
    >"$work/$name.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  log="$work/$name.log"
  if wait "${pids[$i]}"; then
    verdict=ok
    passed=$((passed + 1))
  else
    verdict=FAILED
    failed=$((failed + 1))
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n "s/^stat::average_exec_per_sec: *//p" "$log" | tail -n 1)
  echo "fuzz $name: ${inputs:-?} inputs, ${rate:-?} exec/s, $verdict"
  if [[ $verdict != ok ]]; then
    echo "---- $log (last lines)" >&2
    tail -n 60 "$log" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
