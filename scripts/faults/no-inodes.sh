#!/usr/bin/env bash
# No free inodes: first the user folder, then the runtime folder (where the
# single-copy lock lives) is a tmpfs whose every inode is taken. With a full user
# folder the shutdown cannot make its temporary: the old layout and the settings
# must stay whole and no temporary may be left. With a full runtime folder the
# saver must end cleanly (no hang, no signal) and touch no file; once its lock
# file exists from an earlier run, it runs and saves the bricks as usual.
#
#   scripts/faults/no-inodes.sh [RUNS]      (needs root for the tmpfs; skips otherwise)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_need_root
fault_prepare
runs=${1:-10}

# fill_inodes FOLDER: takes every free inode of the file system under FOLDER.
fill_inodes() {
  local i=0
  while { : >"$1/.inode$i"; } 2>/dev/null; do i=$((i + 1)); done
  echo "  took $i free inodes: $(df --output=iused,iavail "$1" | tail -1 | xargs) (used, free)"
}

echo "user folder without free inodes, $runs runs:"
fault_sandbox "$work/box"
user="$work/box/config/jangleshanks"
cp "$user/Control.ini" "$work/settings.before"
fault_mount_tmpfs "$user" "nr_inodes=32,size=1m,mode=0700"
cp "$work/settings.before" "$user/Control.ini"
cp "$work/old.dat" "$user/flyshank.dat"
fill_inodes "$user"
fault_runs_keep_files "$work/box" "$runs"
rm -f "$user"/.inode*
fault_run_once "$work/box"
check "with inodes again the shutdown writes the new layout" cmp -s "$user/flyshank.dat" "$work/new.dat"

echo "runtime folder without free inodes:"
fault_sandbox "$work/run"
runtime="$work/run/runtime"
fault_mount_tmpfs "$runtime" "nr_inodes=16,size=64k,mode=0700"
cp "$work/old.dat" "$work/run/config/jangleshanks/flyshank.dat"
fill_inodes "$runtime"
ended=0
for ((i = 0; i < runs; i++)); do
  fault_run_once "$work/run"
  case $run_status in
    hung) echo "  run $i hung" ;;
    nostart\ 1 | 1) ended=$((ended + 1)) ;;
    *) echo "  run $i ended with: $run_status" ;;
  esac
done
check "every run ended cleanly with exit code 1 ($ended of $runs)" test "$ended" -eq "$runs"
check "the layout was not touched" cmp -s "$work/run/config/jangleshanks/flyshank.dat" "$work/old.dat"
check "no temporary left" test "$(fault_temporaries "$work/run/config/jangleshanks")" -eq 0
echo "  stderr:"; sort "$work/run/stderr" 2>/dev/null | uniq -c | sed 's/^/    /'
# The lock file made while there was room: the saver runs on a full runtime folder.
rm -f "$runtime"/.inode*
fault_run_once "$work/run"
fill_inodes "$runtime"
fault_run_once "$work/run"
check "with its lock file already there it runs and saves (exit $run_status)" test "$run_status" = 1
check "and the new layout is whole" cmp -s "$work/run/config/jangleshanks/flyshank.dat" "$work/new.dat"

[[ $failures -eq 0 ]] && echo "passed" || { echo "FAILED: $failures" >&2; exit 1; }
