#!/usr/bin/env bash
# Builds leavemsg and starts it in the ready demo folder demo/, here in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

mkdir -p demo
cd demo
# The splash image is made by the owner's tool; an existing one is left alone.
[ -e USR.SCR ] || ../build/leavemsg-admin splash
# No password is built in: the owner chooses it on the first run.
if [ ! -e PW.TXT ]; then
  echo "Choose the owner's password for the private menu (M)."
  ../build/leavemsg-admin passwd
fi
exec ../build/leavemsg
