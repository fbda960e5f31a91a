#!/usr/bin/env bash
# The display-ending trials in a short form, for CI (scripts/test.sh): a few runs of
# each, on the saver named by JK_FAULT_SAVER (the build under test) or the Release
# build. Well under a minute on many cores.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
workers=$(( $(nproc) < 4 ? $(nproc) : 4 ))
"$here/session-end.sh" 1 "$workers"
"$here/early-loss.sh" 2 "$workers"
"$here/stopped-display.sh" 1 "$workers"
"$here/mute-socket.sh" 1 "$workers"
"$here/kill-during-ok.sh" 8 "$workers"
"$here/bare-server-starts.sh" 10
