#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing, with
# --tests also those of scripts/packages-test.txt, and then checks that every
# command the lists name, and every command given as an argument (the ones the
# calling script runs), is on PATH.
#   setup.sh [--tests] [command ...]
# As root it calls apt-get directly, otherwise through sudo; when neither is
# possible it says which packages to install and fails.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/packages.txt")
if [[ ${1:-} == --tests ]]; then
  lists+=("$here/packages-test.txt")
  shift
fi

# A list line is "package [command ...]"; "#" starts a comment.
packages=()
commands=()
declare -A provider=()
for list in "${lists[@]}"; do
  while IFS= read -r line || [[ -n "$line" ]]; do
    read -r -a words <<<"${line%%#*}"
    [[ ${#words[@]} -eq 0 ]] && continue
    packages+=("${words[0]}")
    for command in "${words[@]:1}"; do
      commands+=("$command")
      provider[$command]=${words[0]}
    done
  done < "$list"
done
commands+=("$@")

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done

if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  elif command -v sudo >/dev/null 2>&1 && [[ -t 0 ]]; then
    as_root=(sudo)
  else
    echo "jangleshanks: these Debian packages are missing and cannot be installed without root:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this command again." >&2
    exit 1
  fi

  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another install running at the same time holds apt's lock: wait for it.
  wait_for_lock=(-o DPkg::Lock::Timeout=600)
  "${as_root[@]}" apt-get "${wait_for_lock[@]}" update -qq
  "${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# A command that is still missing would only show up later as a puzzling failure
# of the build or of one test; name it now instead.
absent=()
declare -A seen=()
for command in "${commands[@]}"; do
  [[ -n "${seen[$command]:-}" ]] && continue
  seen[$command]=1
  command -v "$command" >/dev/null 2>&1 && continue
  if [[ -n "${provider[$command]:-}" ]]; then
    absent+=("$command (from package ${provider[$command]})")
  else
    absent+=("$command (no package of the lists provides it)")
  fi
done
if [[ ${#absent[@]} -gt 0 ]]; then
  joined=$(printf ', %s' "${absent[@]}")
  echo "jangleshanks set-up: missing after installing: ${joined:2}" >&2
  exit 1
fi
