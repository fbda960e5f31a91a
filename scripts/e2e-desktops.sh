#!/usr/bin/env bash
# Runs the end-to-end tests that drive the real program on the test display once per
# desktop, each on a private Xvfb of its own, all at once: under metacity, openbox and
# xfwm4, and with no window manager on a server started without -noreset, which resets
# whenever its last client leaves as a bare server does.
#   e2e-desktops.sh [--all] [build folder] [desktop ...]
# The build folder (default build/test) holds the built tests; scripts/test.sh builds it.
# The desktops are metacity, openbox, xfwm4 and reset (default: all four). Each one's
# output is in <build>/desktops/<desktop>/, and its failures are printed under its name.
# --all also runs the tests that known_faults leaves out.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

all=""
if [[ ${1:-} == --all ]]; then
  all=1
  shift
fi
build=${1:-$top/build/test}
[[ $# -gt 0 ]] && shift
desktops=("$@")
[[ ${#desktops[@]} -gt 0 ]] || desktops=(metacity openbox xfwm4 reset)

# The tests that use the shared test display. The others start servers of their own
# (the 4K, two-monitor and window-manager setup cases, the lost display) or need none.
saver_tests='SaverE2e.*:HackModeE2e.*:SessionBusE2e.*'
setup_tests='SetupE2e.*:SetupWheelAndFileE2e.*'

# Faults of the program that are known on some desktop, left out there until they are
# fixed: given a desktop's name, a gtest filter of the tests to leave out (such as
# "SetupE2e.A:SetupE2e.B"). None is known now.
known_faults() { :; }

for command in Xvfb xwininfo xprop metacity openbox xfwm4 dbus-run-session setsid timeout; do
  command -v "$command" >/dev/null ||
    { echo "jangleshanks desktops: $command is missing (scripts/setup.sh --tests installs it)" >&2; exit 1; }
done
for binary in saver_e2e_test setup_e2e_test; do
  [[ -x "$build/tests/e2e/$binary" ]] || { echo "jangleshanks desktops: $build/tests/e2e/$binary is not built" >&2; exit 1; }
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# What each desktop started: its server, and its window manager's process group.
servers=()
groups=()
cleanup() {
  local pid
  for pid in "${groups[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

answers() { DISPLAY=$1 xwininfo -root >/dev/null 2>&1; }
managed() { DISPLAY=$1 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts an Xvfb on a free number, as server_display and server_pid. The servers start
# one at a time, so that two never take the same number; a server that ends at once lost
# the number to someone else, and the next one is tried.
start_server() {
  local folder=$1 noreset=$2 display pid
  for _ in 1 2 3 4 5; do
    display=$("$top/scripts/free-display.sh")
    Xvfb "$display" -screen 0 1280x720x24 $noreset -nolisten tcp >"$folder/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      if answers "$display"; then
        servers+=("$pid")
        server_display=$display
        server_pid=$pid
        return 0
      fi
      sleep 0.05
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  return 1
}

# The window manager with a home and a session bus of its own (xfwm4 reads its settings
# over one; without it GLib would start a bus that outlives the run), no session manager
# and no accessibility bus, in a process group of its own that the end kills whole.
start_wm() {
  local name=$1 display=$2 folder=$3
  local -a command
  case $name in
    metacity) command=(metacity --replace) ;;
    openbox) command=(openbox --sm-disable) ;;
    xfwm4) command=(xfwm4 --replace --compositor=off --sm-client-disable) ;;
  esac
  mkdir -p "$folder/home"
  env -u SESSION_MANAGER -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" HOME="$folder/home" \
    XDG_CONFIG_HOME="$folder/home/.config" XDG_CACHE_HOME="$folder/home/.cache" \
    XDG_DATA_HOME="$folder/home/.local/share" NO_AT_BRIDGE=1 \
    setsid dbus-run-session -- "${command[@]}" >"$folder/wm.log" 2>&1 </dev/null &
  groups+=("$!")
}

# One desktop's tests, one at a time (they share the display's pointer); prints a summary.
run_tests() {
  local name=$1 display=$2 folder=$3 skip="" code=0
  [[ -n "$all" ]] || skip=$(known_faults "$name")
  local -a runs=("saver_e2e_test $saver_tests" "setup_e2e_test $setup_tests")
  for run in "${runs[@]}"; do
    read -r binary filter <<<"$run"
    [[ -n "$skip" ]] && filter="$filter-$skip"
    # Each wait in the tests has its own limit; this one bounds a hang they missed.
    JK_TEST_DISPLAY=$display timeout -k 10 300 "$build/tests/e2e/$binary" --gtest_filter="$filter" \
      --gtest_color=no >"$folder/$binary.log" 2>&1 || code=1
  done
  return $code
}

started=$(date +%s)
rm -rf "$build/desktops"
declare -A display_of=()
declare -A about=([metacity]="under metacity" [openbox]="under openbox" [xfwm4]="under xfwm4"
                  [reset]="no window manager, a server without -noreset")
for name in "${desktops[@]}"; do
  folder="$build/desktops/$name"
  mkdir -p "$folder"
  case $name in
    metacity|openbox|xfwm4) noreset=-noreset ;;
    reset) noreset="" ;;
    *) echo "jangleshanks desktops: no desktop '$name' (metacity, openbox, xfwm4, reset)" >&2; exit 2 ;;
  esac
  start_server "$folder" "$noreset" ||
    { echo "jangleshanks desktops: [$name] Xvfb did not start (see $folder/xvfb.log)" >&2; exit 1; }
  display_of[$name]=$server_display
  [[ $name == reset ]] || start_wm "$name" "$server_display" "$folder"
done
for name in "${desktops[@]}"; do
  [[ $name == reset ]] && continue
  up=""
  for _ in $(seq 200); do
    if managed "${display_of[$name]}"; then up=1; break; fi
    sleep 0.05
  done
  [[ -n "$up" ]] || { echo "jangleshanks desktops: [$name] did not manage the screen in 10 s:" >&2; cat "$build/desktops/$name/wm.log" >&2; exit 1; }
done

declare -A job_of=()
for name in "${desktops[@]}"; do
  run_tests "$name" "${display_of[$name]}" "$build/desktops/$name" &
  job_of[$name]=$!
done
failed=0
all_passed=0
all_failed=0
all_left=0
for name in "${desktops[@]}"; do
  folder="$build/desktops/$name"
  result=passed
  wait "${job_of[$name]}" || { result=FAILED; failed=1; }
  passed=0
  for count in $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$folder"/*_test.log); do
    passed=$((passed + count))
  done
  failures=0
  for count in $(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' "$folder"/*_test.log); do
    failures=$((failures + count))
  done
  # A test program that did not finish counts as one failure.
  [[ $result == FAILED && $failures -eq 0 ]] && failures=1
  left=""
  if [[ -z "$all" ]]; then
    skip=$(known_faults "$name")
    IFS=: read -r -a names <<<"$skip"
    all_left=$((all_left + ${#names[@]}))
    [[ ${#names[@]} -gt 0 ]] && left=", ${#names[@]} left out as known faults"
  fi
  all_passed=$((all_passed + passed))
  all_failed=$((all_failed + failures))
  echo "[$name] $result ${about[$name]} on ${display_of[$name]}: $passed tests passed$left (logs in $folder)"
  if [[ $result == FAILED ]]; then
    # The failing tests' own lines under the desktop's name, or the end of a test program
    # that did not finish (a crash, or the time limit).
    for log in "$folder"/*_test.log; do
      if grep -q '^\[==========\] .* ran\.' "$log"; then
        awk '/^\[ RUN      \]/ { block = "" } { block = block $0 "\n" }
             /^\[  FAILED  \] .*\(/ { printf "%s", block; block = "" }
             /^\[  FAILED  \] [0-9]+ tests?, listed below/ { listing = 1 }
             listing' "$log"
      else
        tail -n 40 "$log"
      fi | sed "s/^/[$name] /"
    done
  fi
done
echo "${#desktops[@]} desktops in $(( $(date +%s) - started )) s"
echo "desktops: $all_passed passed, $all_failed failed, $all_left skipped"
exit $failed
