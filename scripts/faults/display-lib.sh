# Shared by the display-ending trials (sourced after lib.sh, not run): a display of
# a worker's own for each run, X (a private Xvfb) or Wayland (sway's headless
# backend, as the user nobody when run as root, since sway refuses root), the saver
# started on it in a sandbox with brick play and brick saving on, the moment the
# saver ends measured, and what it left checked: a brick layout that is whole or
# absent, no temporary, and only lines of the program's own voice on stderr.
lost_line="jangleshanks: lost the connection to the display"

# display_prepare: the packages, the work folder ($work), and for Wayland the saver
# copied where the trial's user can run it.
display_prepare() {
  fault_build
  "$top/scripts/setup.sh" --tests Xvfb xwininfo xmessage xdotool sway setpriv unshare install cmp >/dev/null
  work=$(mktemp -d /tmp/jk-faults-XXXXXX)
  chmod 755 "$work"
  cleanups+=("rm -rf '$work'")
  [[ ${#isolate[@]} -gt 0 ]] || workers=1  # without namespaces the copies would meet
  as_user=()
  if [[ $(id -u) -eq 0 ]]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
  mkdir -p "$work/bin"
  install -m 755 "$saver" "$work/bin/jangleshanks"
  run_saver=$work/bin/jangleshanks
}

# display_sandbox DIR: a sandbox (lib.sh's) the trial's user owns.
display_sandbox() {
  fault_sandbox "$1"
  [[ ${#as_user[@]} -eq 0 ]] || chown -R 65534:65534 "$1"
}

# display_up KIND DIR [XVFB-OPTION...]: a display for one run. X: an Xvfb on a free
# number of the worker's range ($first..$last); Wayland: sway headless with its
# runtime folder in DIR. Sets server_pid and saver_env (what the saver's environment
# names). False if it did not come up.
display_up() {
  local kind=$1 dir=$2 i
  shift 2
  server_kind=$kind
  if [[ $kind == x11 ]]; then
    server=$("$top/scripts/free-display.sh" "$first" "$last")
    Xvfb "$server" -screen 0 640x480x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    server_pid=$!
    disown "$server_pid"
    for i in $(seq 100); do
      DISPLAY=$server xwininfo -root >/dev/null 2>&1 && break
      sleep 0.05
    done
    DISPLAY=$server xwininfo -root >/dev/null 2>&1 || return 1
    saver_env=(DISPLAY="$server" XDG_RUNTIME_DIR="$dir/runtime")
    return 0
  fi
  local runtime=$dir/wl-runtime socket=""
  rm -rf "$runtime"
  mkdir -p "$runtime"
  [[ ${#as_user[@]} -eq 0 ]] || chown 65534:65534 "$runtime"
  chmod 700 "$runtime"
  printf 'xwayland disable\noutput * resolution 640x480 bg #203040 solid_color\n' >"$dir/sway.conf"
  "${as_user[@]}" env -i HOME="$dir" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
  server_pid=$!
  disown "$server_pid"
  for i in $(seq 200); do
    socket=$(cd "$runtime" && ls -1 wayland-? 2>/dev/null | head -n 1 || true)
    [[ -n $socket ]] && break
    sleep 0.025
  done
  [[ -n $socket ]] || return 1
  saver_env=(WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$runtime")
}

# display_down: the run's server gone, and what a killed one leaves behind.
display_down() {
  kill -CONT "$server_pid" 2>/dev/null || true
  kill -KILL "$server_pid" 2>/dev/null || true
  while [[ -e /proc/$server_pid ]]; do sleep 0.02; done
  if [[ $server_kind == x11 ]]; then
    local n=${server#:}
    [[ $(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock") == "$server_pid" ]] && rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  fi
  return 0
}

# saver_go DIR ARGS...: starts the saver in sandbox DIR on the run's display, as the
# trial's user on Wayland, its stderr in DIR/stderr; sets saver_pid and started_us.
saver_go() {
  local dir=$1 user=()
  shift
  [[ $server_kind == wayland ]] && user=("${as_user[@]}")
  rm -f "$dir/config/jangleshanks/flyshank.dat" "$dir/config/jangleshanks/".flyshank.dat.*
  : >"$dir/stderr"
  "${isolate[@]}" "${user[@]}" env -i PATH=/usr/bin:/bin HOME="$dir" XDG_CONFIG_HOME="$dir/config" \
    ASAN_OPTIONS=detect_leaks=0 \
    "${saver_env[@]}" "$run_saver" "$@" >/dev/null 2>>"$dir/stderr" &
  saver_pid=$!
  started_us=$(now_us)
}

# saver_caught: waits (up to 2 s) until the saver catches SIGTERM and SIGHUP, so that
# a signal after it meets the program's own handlers; early-signal.sh tries the
# moments before.
saver_caught() {
  local status i
  for ((i = 0; i < 400; i++)); do
    status=$(cat "/proc/$saver_pid/status" 2>/dev/null) || return 0
    if [[ $status =~ SigCgt:[[:space:]]*([0-9a-f]+) ]] && (( (16#${BASH_REMATCH[1]} & 0x4001) == 0x4001 )); then
      return 0
    fi
    sleep_us 5000
  done
}

# alive PID: the process exists and has not ended (a zombie has).
alive() {
  local state=""
  [[ -r /proc/$1/stat ]] || return 1
  { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null || return 1
  [[ $state != Z ]]
}

# saver_shown [hack]: true once the saver's window is mapped on X (xdotool), or once
# it has run 1.5 s on Wayland or in hack mode (no window of its own to look for);
# false if it ended first or after 10 s.
saver_shown() {
  local i
  if [[ $server_kind == wayland || ${1:-} == hack ]]; then
    sleep_us 1500000
    alive "$saver_pid"
    return
  fi
  for i in $(seq 200); do
    alive "$saver_pid" || return 1
    DISPLAY=$server xdotool search --onlyvisible --pid "$saver_pid" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# saver_end SINCE-US [SERVER-PID]: waits up to 3 s after SINCE (microseconds) for the
# saver's end; sets took_ms (from SINCE to the end; "hung" if it outlived the 3 s) and
# code. With a server given, its death counts as the moment instead where it came
# later (a killed server may take a while to go, answering nothing meanwhile).
saver_end() {
  local since=$1 server=${2:-}
  while alive "$saver_pid" && (( $(now_us) - since < 3000000 )); do
    if [[ -n $server ]] && ! alive "$server"; then since=$(now_us); server=""; fi
    sleep_us 5000
  done
  if alive "$saver_pid"; then
    took_ms=hung
    kill -KILL "$saver_pid" 2>/dev/null || true
  else
    took_ms=$(( ($(now_us) - since) / 1000 ))
    (( took_ms < 0 )) && took_ms=0
  fi
  code=0
  wait "$saver_pid" 2>/dev/null || code=$?
}

# saver_left DIR: what the run left, as "layout stderr": layout whole|none|torn (and
# +temporary), stderr quiet|lost|noopen|blind|other (a line of a library, or more
# than one line, is other, and is kept in $work/stderr-other; lost+notes is a
# library's lines in our voice before the lost-display line).
saver_left() {
  local dir=$1 user="$1/config/jangleshanks" layout=none said=quiet
  if [[ -e $user/flyshank.dat ]]; then
    layout=torn
    [[ $(stat -c %s "$user/flyshank.dat") -eq 588 ]] && layout=whole
  fi
  [[ $(fault_temporaries "$user") -eq 0 ]] || layout="$layout+temporary"
  local lines
  lines=$(grep -c . "$dir/stderr" || true)
  if [[ $lines -eq 1 ]]; then
    case $(cat "$dir/stderr") in
    "$lost_line") said=lost ;;
    "jangleshanks: cannot open the display"*) said=noopen ;;
    "jangleshanks: no window has shown"*) said=blind ;;
    *) said=other ;;
    esac
  elif [[ $lines -gt 1 ]]; then
    said=other
    # A library's notes of a start the loss cut short (in our voice), then our line.
    if [[ $(grep -c -v '^jangleshanks: ' "$dir/stderr") -eq 0 && $(grep -c -x "$lost_line" "$dir/stderr") -eq 1 &&
          $(tail -n 1 "$dir/stderr") == "$lost_line" ]]; then
      said=lost+notes
    fi
  fi
  [[ $said == other || $said == lost+notes ]] && cat "$dir/stderr" >>"$work/stderr-other"
  echo "$layout $said"
}

# display_report NAME: the outcomes, and the lines that were no voice of ours.
display_report() {
  echo "  outcomes ($1):"
  sort "$work/all" | uniq -c | sed 's/^/    /'
  if [[ -f $work/stderr-other ]]; then
    echo "  other stderr lines:"
    sort "$work/stderr-other" | uniq -c | sort -rn | head -n 20 | sed 's/^/    /'
  fi
}

# check_all_good GROUP GOOD TEXT: checks that every result line of the group (the lines
# of $work/all that start with GROUP) is good (starts with GOOD), and that there is one.
check_all_good() {
  local all good
  all=$(grep -c "^$1 " "$work/all" || true)
  good=$(grep -c "^$2 " "$work/all" || true)
  check "$3 ($good of $all)" test "$good" -eq "$all" -a "$all" -gt 0
}

# display_worker_range N: the worker's own display numbers.
display_worker_range() { first=$((150 + 12 * $1)); last=$((first + 11)); }

# worker N: run_jobs' worker for a trial whose runs each take a display of their own:
# its display numbers, a sandbox ($worker_sandbox's: by default one of the trial's
# user), and one_run for each of its jobs. A trial that sets its worker up otherwise
# defines its own after sourcing this file.
worker_sandbox=display_sandbox
worker() {
  local n=$1 dir="$work/worker$1" job
  trap - EXIT
  display_worker_range "$n"
  "$worker_sandbox" "$dir"
  while read -r job; do one_run "$dir" $job; done <"$work/jobs$n"
}
