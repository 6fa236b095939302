#!/usr/bin/env bash
# A short look at the data-sharing server at work: one client publishes a
# channel and a few values, a second client watches them arrive. Run from the
# repository root after a build; used by run.sh while the main program is not
# part of the build.
set -euo pipefail
client=build/tools/valdock_client/valdock-client
build/server/valdock -RegServer

coproc CLIENT { "$client"; }
send() { echo "> $1"; echo "$1" >&"${CLIENT[1]}"; }
answer() { local line; read -r line <&"${CLIENT[0]}"; echo "< $line"; REPLY_LINE=$line; }
ask() { send "$1"; answer; while [[ $REPLY_LINE == '{"event"'* ]]; do answer; done; }

ask '{"create": "Valdock.DataShare.1", "as": "source"}'
ask '{"call": "RegisterSource", "on": "source", "args": ["Demo|Demo"]}'
source_id=$(sed -n 's/.*"ret": *\(-\{0,1\}[0-9]*\).*/\1/p' <<<"$REPLY_LINE")
channel=$((source_id + 1))
ask "{\"call\": \"AddChannel\", \"on\": \"source\", \"args\": [$channel, \"Force\", \"Demo load cell\", \"kN\"]}"

ask '{"create": "Valdock.DataShare.1", "as": "watcher"}'
# Channel changes and values of all channels, at most one value per 100 ms.
ask '{"call": "RegisterSinkType", "on": "watcher", "args": [9, {"cy": "1000000"}]}'

for i in 1 2 3 4 5; do
  ask "{\"call\": \"AddValue\", \"on\": \"source\", \"args\": [$channel, $i.25]}"
  ask '{"wait": 150}'
done
ask '{"call": "ChannelCount", "on": "watcher", "args": []}'
exec {CLIENT[1]}>&-
while read -r line <&"${CLIENT[0]}"; do echo "< $line"; done
echo "The server ends by itself a few seconds after its last client."
