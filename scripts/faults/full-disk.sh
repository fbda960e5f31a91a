#!/usr/bin/env bash
# Full file system: the user folder is a small tmpfs filled to the last byte. The
# saver's shutdown cannot write the brick layout; the old layout and the settings
# must stay whole, no temporary may be left, and the saver must still end
# normally (exit code 1, not hung, not by a signal).
#
#   scripts/faults/full-disk.sh      (needs root for the tmpfs; skips otherwise)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fault_need_root
fault_build
fault_start_display
work=$(mktemp -d /tmp/jk-faults-XXXXXX)
cleanups+=("rm -rf '$work'")
fault_layouts "$work/old.dat" "$work/new.dat"

fault_sandbox "$work/staging"
fault_sandbox "$work/box"
user="$work/box/config/jangleshanks"
fault_mount_tmpfs "$user" "size=64k,mode=0700"
cp "$work/staging/config/jangleshanks/Control.ini" "$work/old.dat" "$user/"
mv "$user/old.dat" "$user/flyshank.dat"
cp "$user/Control.ini" "$work/settings.before"
# Fill it: whatever the saver writes finds no room.
dd if=/dev/zero of="$user/filler" bs=4096 2>/dev/null || true
dd if=/dev/zero of="$user/filler2" bs=1 2>/dev/null || true
echo "user folder: $(df -h --output=size,avail "$user" | tail -1 | xargs) (size, free)"

trials=${1:-20}
echo "$trials runs with a full user folder:"
for ((i = 0; i < trials; i++)); do
  fault_run_once "$work/box"
  [[ $run_status == 1 ]] || echo "  run $i ended with: $run_status"
  [[ $run_status == 1 ]] && ok_runs=$((${ok_runs:-0} + 1))
  cmp -s "$user/flyshank.dat" "$work/old.dat" || bad_layout=$((${bad_layout:-0} + 1))
  cmp -s "$user/Control.ini" "$work/settings.before" || bad_settings=$((${bad_settings:-0} + 1))
  left=$(( ${left:-0} + $(fault_temporaries "$user") ))
done
check "every run ended normally with exit code 1 (${ok_runs:-0} of $trials)" test "${ok_runs:-0}" -eq "$trials"
check "the old layout stayed whole, byte for byte (${bad_layout:-0} changed)" test "${bad_layout:-0}" -eq 0
check "the settings file stayed whole (${bad_settings:-0} changed)" test "${bad_settings:-0}" -eq 0
check "no temporary left (${left} found)" test "$left" -eq 0

# Room again: the next run writes the new layout whole.
rm -f "$user/filler" "$user/filler2"
fault_run_once "$work/box"
check "with room again the shutdown writes the new layout" cmp -s "$user/flyshank.dat" "$work/new.dat"
echo "stderr of the runs:"; sort "$work/box/stderr" | uniq -c | sed 's/^/  /'
[[ $failures -eq 0 ]] && echo "passed" || { echo "FAILED: $failures" >&2; exit 1; }
