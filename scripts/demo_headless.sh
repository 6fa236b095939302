#!/usr/bin/env bash
# Runs the demonstration configuration without a display: tessavo started as
# for automation (no dialogs) on Qt's offscreen platform, and valdock-client
# watching the values of every simulated family arrive for a few seconds.
# Run from the repository root after a build (MV_BUILD_DIR names another
# build folder); used by run.sh.
# Usage: scripts/demo_headless.sh <configuration file> [seconds]
set -euo pipefail
file=$1
seconds=${2:-5}
build=${MV_BUILD_DIR:-build}
client=$build/tools/valdock_client/valdock-client
mvreg=$build/tools/mvreg

# tessavo leads a process group of its own, which the tip viewer it starts
# (also for automation) joins; the run ends the whole group with itself.
QT_QPA_PLATFORM=offscreen setsid "$build/app/tessavo" -Embedding "$file" >/dev/null 2>&1 &
program=$!
end_program() {
  kill -TERM -- "-$program" 2>/dev/null || kill -TERM "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  # The viewer is tessavo's child, not ours: wait until it has ended too.
  local pid
  for pid in $(pgrep -g "$program" || true); do
    timeout 10 tail --pid="$pid" -s 0.1 -f /dev/null || true
  done
}
trap end_program EXIT

# Values of all channels, at most one per channel and second.
events=$(printf '%s\n' \
  '{"create": "Valdock.DataShare.1", "as": "watcher"}' \
  '{"call": "RegisterSinkType", "on": "watcher", "args": [8, {"cy": "10000000"}]}' \
  "{\"wait\": $((seconds * 1000))}" | "$client" | grep '"event"' || true)

# The reserved names of the seven source slots say whose channels are whose.
declare -A source
for slot in 1 2 3 4 5 6 7; do
  source[$slot]=$("$mvreg" get 'HKLM\Software\Marvelt Virerovaraz\Valdock' "ReservedApps_$slot" \
                  2>/dev/null || true)
done
family_of() {
  local id=$1 name=${source[$(( (id >> 24) & 7 ))]}
  case "$name" in
    Tessavo*) echo "logger" ;;  # the logger cards' channels are in the program's own range
    TR5120*) echo "measuring system" ;;
    VChannels*) echo "virtual channels" ;;
    Busnet*)
      case $(( (id >> 20) & 15 )) in
        1) echo "bus network" ;; 2) echo "Gantner module network" ;; 3) echo "e.gate" ;;
        *) echo "bus networks" ;;
      esac ;;
    *) echo "${name:-unknown source}" ;;
  esac
}

# One "id value" pair per line from both event shapes.
pairs=$(sed -n \
  -e 's/.*"NewMeasValue", "on": "watcher", "args": \[\(-\{0,1\}[0-9]*\), \([^,]*\),.*/\1 \2/p' \
  -e 's/.*"NewMeasValues".*"i4", "values": \[\([^]]*\)\]}, {"array": "r8", "values": \[\([^]]*\)\].*/\1|\2/p' \
  <<<"$events" | while IFS= read -r line; do
    if [[ $line == *"|"* ]]; then
      IFS=', ' read -r -a ids <<<"${line%%|*}"
      IFS=', ' read -r -a values <<<"${line#*|}"
      for i in "${!ids[@]}"; do echo "${ids[$i]} ${values[$i]:-}"; done
    else
      echo "$line"
    fi
  done)

declare -A channels=() values=() last=() family_of_id=()
while read -r id value; do
  [ -n "$id" ] || continue
  # Once per channel: a command substitution per value is slow.
  [ -n "${family_of_id[$id]:-}" ] || family_of_id[$id]=$(family_of "$id")
  family=${family_of_id[$id]}
  channels[$family]+=" $id"
  values[$family]=$(( ${values[$family]:-0} + 1 ))
  last[$family]=$value
done <<<"$pairs"

if [ ${#values[@]} -eq 0 ]; then
  echo "No values arrived in $seconds s." >&2
  exit 1
fi
echo "Values that arrived at a valdock-client sink in $seconds s:"
for family in "${!values[@]}"; do
  count=$(tr ' ' '\n' <<<"${channels[$family]}" | sort -u | grep -c . || true)
  printf '  %-24s %4d values from %3d channels, latest %s\n' \
    "$family" "${values[$family]}" "$count" "${last[$family]}"
done | sort
