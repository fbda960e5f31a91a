# Shared by the fault trials (sourced, not run): the Release saver, a private
# Xvfb, sandboxes with brick play and brick saving on, and the two layouts a
# trial tells apart. JK_FAULT_SAVER names another saver binary to try (an older
# build, to see what a trial finds in it); the Release build is then not made.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$top/build/faults"
saver=${JK_FAULT_SAVER:-$build/jangleshanks}
display=""
xvfb_pid=""
cleanups=()

fault_cleanup() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" || true; done
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap fault_cleanup EXIT

# Each copy in a network namespace of its own where one can be had (as root), so that
# the copies of several workers do not take each other for a second copy: the
# single-copy lock is an abstract socket, one per user and network namespace.
isolate=()
if unshare -n true 2>/dev/null; then isolate=(unshare -n); fi

# Builds the Release saver in a folder of its own.
fault_build() {
  "$top/scripts/setup.sh" --tests Xvfb xdotool xwininfo cmp find mount umount unshare >/dev/null
  [[ -n ${JK_FAULT_SAVER:-} ]] && return
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DJK_BUILD_TESTS=OFF -DJK_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target jangleshanks >/dev/null
}

# Starts a private Xvfb on a display number nobody uses (above the tests' range,
# so that a test run beside the trials keeps its own).
fault_start_display() {
  display=$("$top/scripts/free-display.sh" 150 199)
  Xvfb "$display" -screen 0 800x600x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    DISPLAY=$display xwininfo -root >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb did not start on $display" >&2
  exit 1
}

# fault_sandbox DIR: the user folder (settings with brick play and saving on) and a
# private runtime folder under DIR.
fault_sandbox() {
  local dir=$1
  mkdir -p "$dir/config/jangleshanks" "$dir/runtime"
  chmod 700 "$dir/runtime"
  printf '[ScreenSaver.Jangleshanks]\nBounce=A\nBricks=1\nSaveBricks=1\nChange=0\n' \
    >"$dir/config/jangleshanks/Control.ini"
}

le32() {  # one 32-bit little-endian value as raw bytes
  local v=$1
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

# fault_layouts OLD NEW: OLD is a layout whose values carry high bits the saver
# drops on reading (each keeps its low 16 bits); NEW is what the saver writes back
# at shutdown when nobody moved a brick: the same values without those bits. So
# every whole file is one or the other, byte for byte.
fault_layouts() {
  local old=$1 new=$2 i
  : >"$old"; : >"$new"
  for ((i = 0; i < 49; i++)); do
    local x=$((40 + 15 * i)) y=$((200 + 7 * (i % 20))) kind=$((i % 7))
    { le32 $((x + 0x10000)); le32 $((y + 0x20000)); le32 $((kind + 0x30000)); } >>"$old"
    { le32 $x; le32 $y; le32 $kind; } >>"$new"
  done
}

# fault_start DIR: starts the saver in the sandbox; sets saver_pid.
fault_start() {
  local dir=$1
  DISPLAY=$display XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
    "${isolate[@]}" "$saver" >/dev/null 2>>"$dir/stderr" &
  saver_pid=$!
}

# fault_wait_window: true once the saver's window is mapped and its first brick
# scene has been set up (the layout read); false if it ended or took over 10 s.
fault_wait_window() {
  local i
  for i in $(seq 200); do
    kill -0 "$saver_pid" 2>/dev/null || return 1
    if DISPLAY=$display xdotool search --onlyvisible --pid "$saver_pid" >/dev/null 2>&1; then
      sleep 0.2
      kill -0 "$saver_pid" 2>/dev/null
      return
    fi
    sleep 0.05
  done
  return 1
}

# fault_temporaries FOLDER: how many temporaries of flyshank.dat lie in it.
fault_temporaries() {
  find "$1" -maxdepth 1 -name '.flyshank.dat.*' | wc -l
}

now_us() { echo $(($(date +%s%N) / 1000)); }

# sleep_us MICROSECONDS: waits without starting a process (a read with a time
# limit on a FIFO that never gets data), so short delays stay short.
sleep_us() {
  if [[ -z "${never_fd:-}" ]]; then
    local fifo
    fifo=$(mktemp -u /tmp/jk-never-XXXXXX)
    mkfifo "$fifo"
    exec {never_fd}<>"$fifo"
    rm -f "$fifo"
  fi
  read -r -t "$(printf '%d.%06d' $(($1 / 1000000)) $(($1 % 1000000)))" -u "$never_fd" _ || true
}

# fault_run_once DIR: one run of the saver in the sandbox, ended by SIGTERM once its
# brick scene is up; sets run_status to its exit code ("nostart" if it ended before
# its window showed, "hung" if it outlived 10 s after the signal).
fault_run_once() {
  local dir=$1 i
  fault_start "$dir"
  if ! fault_wait_window; then
    run_status=nostart
    wait "$saver_pid" 2>/dev/null && run_status="nostart 0" || run_status="nostart $?"
    return
  fi
  kill -TERM "$saver_pid"
  for i in $(seq 200); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$saver_pid" 2>/dev/null; then
    kill -KILL "$saver_pid"
    wait "$saver_pid" 2>/dev/null || true
    run_status=hung
    return
  fi
  run_status=0
  wait "$saver_pid" || run_status=$?
}

# fault_need_root: the file system trials mount a small tmpfs, which needs root.
fault_need_root() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: $(basename "$0") mounts a small tmpfs and needs root"
    exit 0
  fi
}

# fault_mount_tmpfs FOLDER OPTIONS: a tmpfs of its own on FOLDER, unmounted at the end.
fault_mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" jk-faults "$1"
  cleanups+=("umount '$1'")
}

failures=0
# check WHAT CONDITION...: prints the outcome of one check and counts a failure.
check() {
  local what=$1; shift
  if "$@"; then echo "  ok: $what"; else echo "  FAILED: $what"; failures=$((failures + 1)); fi
}

# fault_prepare: the Release saver built, a private display, a work folder removed
# at the end ($work), and the two layouts in it ($work/old.dat, $work/new.dat).
fault_prepare() {
  fault_build
  fault_start_display
  work=$(mktemp -d /tmp/jk-faults-XXXXXX)
  cleanups+=("rm -rf '$work'")
  fault_layouts "$work/old.dat" "$work/new.dat"
}

# fault_runs_keep_files BOX RUNS: RUNS runs of the saver in sandbox BOX whose user
# folder cannot take a write; each must end normally (exit code 1) and leave the
# old layout and the settings as they were ($work/settings.before), with no
# temporary beside them.
fault_runs_keep_files() {
  local box=$1 runs=$2 user="$1/config/jangleshanks" i
  local ok_runs=0 bad_layout=0 bad_settings=0 left=0
  for ((i = 0; i < runs; i++)); do
    fault_run_once "$box"
    [[ $run_status == 1 ]] && ok_runs=$((ok_runs + 1)) || echo "  run $i ended with: $run_status"
    cmp -s "$user/flyshank.dat" "$work/old.dat" || bad_layout=$((bad_layout + 1))
    cmp -s "$user/Control.ini" "$work/settings.before" || bad_settings=$((bad_settings + 1))
    left=$((left + $(fault_temporaries "$user")))
  done
  check "every run ended normally with exit code 1 ($ok_runs of $runs)" test "$ok_runs" -eq "$runs"
  check "the old layout stayed whole, byte for byte ($bad_layout changed)" test "$bad_layout" -eq 0
  check "the settings file stayed whole ($bad_settings changed)" test "$bad_settings" -eq 0
  check "no temporary left ($left found)" test "$left" -eq 0
  echo "  stderr:"; sort "$box/stderr" | uniq -c | sed 's/^/    /'
}

# Spreads the array jobs (one job a word list) over $workers workers in turn, runs the
# function worker N for each (it reads its jobs from $work/jobsN) and gathers what they
# print in $work/all. The workers' shells report every copy a signal ended; anything
# else they say is shown.
run_jobs() {
  local w i p pids=()
  for ((w = 0; w < workers; w++)); do : >"$work/jobs$w"; done
  for ((i = 0; i < ${#jobs[@]}; i++)); do echo "${jobs[i]}" >>"$work/jobs$((i % workers))"; done
  for ((w = 0; w < workers; w++)); do worker "$w" >"$work/results$w" 2>"$work/shell$w" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || echo "a worker ended with $?: see its lines below" >&2; done
  cat "$work"/shell* | grep -Ev '^[^ ]+: line [0-9]+: +[0-9]+ (Hangup|Interrupt|Terminated|Killed) ' >&2 || true
  cat "$work"/results* >"$work/all"
}
