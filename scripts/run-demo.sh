#!/usr/bin/env bash
# Builds leavemsg and starts it in the ready demo folder demo/, here in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The build shows its progress: the first one takes a while.
echo "run-demo: building leavemsg in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target leavemsg leavemsg-admin

mkdir -p demo
cd demo
# The splash image is made by the owner's tool; an existing one is left alone.
[ -e USR.SCR ] || ../build/leavemsg-admin splash
# No password is built in: the owner chooses it on the first run.
if [ ! -e PW.TXT ]; then
  echo "Choose the owner's password for the private menu (M)."
  ../build/leavemsg-admin passwd
fi

cat <<'EOF'

leavemsg starts with its splash screen. Then you are the owner: fill in the
status panel, four texts with Enter after each one: your name, your location,
when you will be back and where you can be reached (the departure time is
stamped for you). After that a visitor presses L to leave a message, and the
owner presses M for the private menu (Q there quits).

EOF
read -r -p "Press Enter to start leavemsg. " _
exec ../build/leavemsg
