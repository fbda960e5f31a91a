#!/usr/bin/env bash
# Mute-socket trial: where the display should be, a socket that accepts a connection
# and then says nothing, or one that closes it at once: an X socket (DISPLAY) or a
# Wayland one (WAYLAND_DISPLAY), for the saver and for the setup dialog (/c), each
# left alone or sent SIGTERM 0 to 1.5 s after its handlers are in place. A run must
# end by itself within 2 s of its start with 2 and the line that says no display
# answers (the probe gives up after 1 s), or within 1 s of its SIGTERM with 1;
# never a crash.
#
#   scripts/faults/mute-socket.sh [RUNS [WORKERS]]
#       RUNS runs for each combination (default 5), spread over WORKERS workers
#       (default 4).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/display-lib.sh"
runs=${1:-5}
workers=${2:-4}
display_prepare
"$top/scripts/setup.sh" --tests perl >/dev/null

# listener PATH silent|close: a socket at PATH that holds every connection it
# accepts, or closes it at once; sets listener_pid.
listener() {
  # On a machine where no X server ran yet, the X sockets' folder is still to be made.
  [[ -d ${1%/*} ]] || { mkdir -p "${1%/*}"; chmod 1777 "${1%/*}"; }
  perl -MSocket -e '
    my ($path, $serves) = @ARGV;
    unlink $path;
    socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die "socket: $!";
    bind($s, pack_sockaddr_un($path)) or die "bind $path: $!";
    listen($s, 16) or die "listen: $!";
    chmod 0777, $path;
    my @held;
    while (accept(my $c, $s)) { if ($serves eq "close") { close $c } else { push @held, $c } }
  ' "$1" "$2" &
  listener_pid=$!
  for _ in $(seq 100); do [[ -S $1 ]] && return 0; sleep 0.01; done
  return 1
}

# one_run DIR KIND SERVES MODE ENDING: prints "KIND SERVES MODE ENDING verdict code
# took layout stderr".
one_run() {
  local dir=$1 kind=$2 serves=$3 mode=$4 ending=$5 args=() path verdict left since
  server_kind=mute
  mkdir -p "$dir/runtime"
  if [[ $kind == x11 ]]; then
    local number
    number=$("$top/scripts/free-display.sh" "$first" "$last")
    path=/tmp/.X11-unix/X${number#:}
    saver_env=(DISPLAY="$number" XDG_RUNTIME_DIR="$dir/runtime")
  else
    path=$dir/runtime/wayland-1
    saver_env=(WAYLAND_DISPLAY=wayland-1 XDG_RUNTIME_DIR="$dir/runtime")
  fi
  listener "$path" "$serves" || { echo "$kind $serves $mode $ending nolistener"; return; }
  [[ $mode == setup ]] && args=(/c)
  saver_go "$dir" "${args[@]}"
  since=$started_us
  if [[ $ending == TERM ]]; then
    saver_caught
    sleep_us $(( (RANDOM * 32768 + RANDOM) % 1500001 ))
    if alive "$saver_pid"; then since=$(now_us); kill -TERM "$saver_pid" 2>/dev/null || true; else ending=none; fi
  fi
  saver_end "$since"
  kill "$listener_pid" 2>/dev/null || true
  wait "$listener_pid" 2>/dev/null || true
  rm -f "$path"
  left=$(saver_left "$dir")
  verdict=bad
  if [[ $took_ms != hung ]]; then
    case "$ending $code ${left#* }" in
    "none 2 noopen") (( took_ms <= 2000 )) && verdict=good ;;
    # The probe may give up just as the signal comes: the run then ends by itself.
    "TERM 1 noopen" | "TERM 1 quiet" | "TERM 2 noopen") (( took_ms <= 1000 )) && verdict=good ;;
    esac
  fi
  echo "$kind $serves $mode $ending $verdict $code $took_ms $left"
}

# Its runs need no display of the trial's user: a plain sandbox.
worker_sandbox=fault_sandbox

jobs=()
for ((i = 0; i < runs; i++)); do
  for kind in x11 wayland; do
    for serves in silent close; do
      for mode in standalone setup; do
        for ending in none TERM; do jobs+=("$kind $serves $mode $ending"); done
      done
    done
  done
done
started=$(date +%s)
run_jobs
echo "mute-socket trial: ${#jobs[@]} runs in $(($(date +%s) - started)) s ($workers workers)"
for kind in x11 wayland; do
  for serves in silent close; do
    check_all_good "$kind $serves" "$kind $serves [a-z]* [A-Za-z]* good" \
      "$kind, a socket that is $serves: every run ended in time with 2 and its line, or 1 on SIGTERM"
  done
done
echo "  hung: $(grep -c ' hung ' "$work/all" || true)"
display_report "kind, socket, mode, ending, verdict, code, ms, layout, stderr"
if [[ $failures -ne 0 ]]; then echo "FAILED" >&2; exit 1; fi
echo "passed"
