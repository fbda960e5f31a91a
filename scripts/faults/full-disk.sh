#!/usr/bin/env bash
# Full file system: the user folder is a small tmpfs filled to the last byte. The
# saver's shutdown cannot write the brick layout; the old layout and the settings
# must stay whole, no temporary may be left, and the saver must still end
# normally (exit code 1, not hung, not by a signal).
#
#   scripts/faults/full-disk.sh [RUNS]      (needs root for the tmpfs; skips otherwise)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_need_root
fault_prepare
runs=${1:-20}

fault_sandbox "$work/box"
user="$work/box/config/jangleshanks"
cp "$user/Control.ini" "$work/settings.before"
fault_mount_tmpfs "$user" "size=64k,mode=0700"
cp "$work/settings.before" "$user/Control.ini"
cp "$work/old.dat" "$user/flyshank.dat"
# Fill it to the last byte: whatever the saver writes finds no room.
dd if=/dev/zero of="$user/filler" bs=4096 2>/dev/null || true
dd if=/dev/zero of="$user/filler2" bs=1 2>/dev/null || true
echo "user folder full, $runs runs: $(df --output=size,avail "$user" | tail -1 | xargs) (KiB size, free)"
fault_runs_keep_files "$work/box" "$runs"

# Room again: the next run writes the new layout whole.
rm -f "$user/filler" "$user/filler2"
fault_run_once "$work/box"
check "with room again the shutdown writes the new layout" cmp -s "$user/flyshank.dat" "$work/new.dat"
[[ $failures -eq 0 ]] && echo "passed" || { echo "FAILED: $failures" >&2; exit 1; }
