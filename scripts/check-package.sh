#!/usr/bin/env bash
# Builds the Debian package in a build folder and checks it the way a desk
# gets it:
#   1. what it holds: both programs (stripped), the compressed manual pages,
#      copyright and changelog, the unit, the sysusers.d and tmpfiles.d files,
#      the kiosk set-up's examples, and the libraries it depends on;
#   2. lintian finds no error and no warning;
#   3. the unit: systemd-analyze security rates it 0.4 or lower;
#   4. as root: dpkg installs it, the user leavemsg (no login shell) and
#      /var/lib/leavemsg (0700) are there, systemd-analyze verify passes,
#      the program runs as that user in that folder as the unit starts it,
#      and a purge leaves the machine as it was (and leaves a user leavemsg
#      that was there before the install).
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: scripts/check-package.sh BUILD_DIR}"
highest_exposure=0.4

fail() { echo "check-package: $*" >&2; exit 1; }

# The tools of the check, from Debian's own packages.
bash "$source_dir/scripts/install-deps.sh" --with-package

package="$(bash "$source_dir/scripts/make-package.sh" "$build")"
build="$(cd "$build" && pwd)"
name="$(basename "$package")"

# 1. What it holds.
contents="$(dpkg-deb -c "$package" | awk '{print $NF}')"
depends="$(dpkg-deb -f "$package" Depends)"
# One package name a line, without version conditions.
depended_on="$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')"
missing=0
for path in ./usr/bin/leavemsg ./usr/bin/leavemsg-admin \
            ./usr/share/man/man1/leavemsg.1.gz ./usr/share/man/man1/leavemsg-admin.1.gz \
            ./usr/share/doc/leavemsg/copyright ./usr/share/doc/leavemsg/changelog.gz \
            ./usr/share/doc/leavemsg/README.md ./usr/share/doc/leavemsg/docs/desk.md \
            ./usr/lib/systemd/system/leavemsg@.service ./usr/lib/sysusers.d/leavemsg.conf \
            ./usr/lib/tmpfiles.d/leavemsg.conf \
            ./usr/share/doc/leavemsg/examples/sysctl-leavemsg-desk.conf \
            ./usr/share/doc/leavemsg/examples/logind-leavemsg-desk.conf \
            ./usr/share/doc/leavemsg/examples/leavemsg-desk.keymap \
            ./usr/share/doc/leavemsg/examples/leavemsg-desk-keys.service; do
  if ! grep -qxF "$path" <<<"$contents"; then
    echo "check-package: $name lacks $path" >&2
    missing=1
  fi
done
for library in libc6 libstdc++6 libtinfo6 libcrypt1; do
  if ! grep -qxF "$library" <<<"$depended_on"; then
    echo "check-package: $name does not depend on $library (Depends: $depends)" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

unpacked="$(mktemp -d)"
# A tmux server of its own for each run of the program: a server being shut
# down would not take a new session.
tmux_socket="leavemsg-check-package-$$"
desk_runs=0
installed_here=0
user_made_here=0
clean_up() {
  for run in $(seq "$desk_runs"); do tmux -L "$tmux_socket-$run" kill-server 2>/dev/null || true; done
  [ "$installed_here" -eq 0 ] || dpkg --purge leavemsg >/dev/null 2>&1 || true
  [ "$user_made_here" -eq 0 ] || userdel leavemsg 2>/dev/null || true
  rm -rf "$unpacked"
}
trap clean_up EXIT
dpkg-deb -x "$package" "$unpacked"
for program in leavemsg leavemsg-admin; do
  version="$("$unpacked/usr/bin/$program" --version)"
  grep -q "^$program " <<<"$version" || fail "$program --version said: $version"
  if readelf -S "$unpacked/usr/bin/$program" | grep -q '\.debug_'; then
    fail "$program in the package is not stripped"
  fi
done
for page in leavemsg leavemsg-admin; do
  header="$(zcat "$unpacked/usr/share/man/man1/$page.1.gz" | head -n 1)"
  grep -q "^\.TH ${page^^} 1 .*\"leavemsg $(dpkg-deb -f "$package" Version)\"" <<<"$header" ||
    fail "$page.1.gz starts with: $header"
done

# 2. lintian, on the package as built.
lintian --fail-on error,warning "$package" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian found errors or warnings in $name"

# 3. The unit's sandbox, rated without a running systemd.
unit="$unpacked/usr/lib/systemd/system/leavemsg@.service"
rating="$(systemd-analyze security --offline=yes "$unit" 2>&1)" || { echo "$rating" >&2; fail "systemd-analyze security failed"; }
exposure="$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' <<<"$rating")"
[ -n "$exposure" ] || { echo "$rating" >&2; fail "systemd-analyze security gave no exposure level"; }
awk -v got="$exposure" -v most="$highest_exposure" 'BEGIN { exit !(got <= most) }' ||
  { echo "$rating" >&2; fail "the unit's exposure is $exposure, more than $highest_exposure"; }

echo "check-package: $name holds both programs (stripped), the manual pages, copyright, changelog and the desk service"
echo "check-package: Depends: $depends"
echo "check-package: lintian: no errors or warnings; the unit's exposure: $exposure (at most $highest_exposure)"

# 4. Installed, as on a desk. Only as root, and only on a machine that has no
#    leavemsg of its own, so that the purge at the end restores it exactly.
if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: not root, so the package is not installed and run here"
  exit 0
fi
if dpkg-query -W -f='${Status}' leavemsg 2>/dev/null | grep -q "installed" || getent passwd leavemsg >/dev/null ||
   [ -e /var/lib/leavemsg ]; then
  fail "this machine already has leavemsg (the package, its user or /var/lib/leavemsg); it is left alone"
fi
wants_before="$(ls /etc/systemd/system/*.wants 2>/dev/null || true)"
installed_here=1
dpkg -i "$package" >/dev/null || fail "dpkg could not install $name"

shell="$(getent passwd leavemsg | cut -d: -f7)"
home="$(getent passwd leavemsg | cut -d: -f6)"
[ "$shell" = /usr/sbin/nologin ] || fail "the user leavemsg has the login shell $shell"
[ "$home" = /var/lib/leavemsg ] || fail "the user leavemsg has the home $home"
folder="$(stat -c '%U:%G %a' /var/lib/leavemsg)"
[ "$folder" = "leavemsg:leavemsg 700" ] || fail "/var/lib/leavemsg is $folder, not leavemsg:leavemsg 700"
man_check=()
command -v man >/dev/null || man_check=(--man=no)
systemd-analyze verify "${man_check[@]}" leavemsg@tty1.service || fail "systemd-analyze verify found faults in the unit"

desk() { tmux -L "$tmux_socket-$desk_runs" -f /dev/null "$@"; }
# The program as the unit starts it: the user leavemsg, its folder, umask 077,
# nothing of this shell's environment but a terminal type.
start_desk() {
  desk kill-server 2>/dev/null || true
  desk_runs=$((desk_runs + 1))
  desk new-session -d -s desk -x 80 -y 25 \
    "runuser -u leavemsg -- env -i TERM=tmux-256color sh -c 'umask 077 && cd /var/lib/leavemsg && exec /usr/bin/leavemsg'; echo \"ended with \$?\"; sleep 120"
}
# Polls the screen for a text, for at most 20 seconds.
wait_for_screen() {
  for _ in $(seq 200); do
    desk capture-pane -p -t desk | grep -qF "$1" && return 0
    sleep 0.1
  done
  echo "check-package: the desk never showed \"$1\"; the screen was:" >&2
  desk capture-pane -p -t desk >&2
  exit 1
}

# Before the owner has made the splash: the notice, and an ordinary end.
start_desk
wait_for_screen "THE FILE USR.SCR IS MISSING, PRESS ENTER"
desk send-keys -t desk Enter
wait_for_screen "ended with 0"

# The owner makes it as root with -C; the file is the desk user's, so the
# program shows it and goes on to the main screen, where a visitor's message
# is stored in the folder.
leavemsg-admin -C /var/lib/leavemsg splash >/dev/null
image="$(stat -c '%U:%G %a' /var/lib/leavemsg/USR.SCR)"
[ "$image" = "leavemsg:leavemsg 600" ] || fail "USR.SCR made as root with -C is $image, not leavemsg:leavemsg 600"
start_desk
wait_for_screen "LEAVE A MESSAGE"
for text in Owner Office Soon "ext 1"; do
  desk send-keys -t desk -l "$text"
  desk send-keys -t desk Enter
done
wait_for_screen "ext 1"
desk send-keys -t desk -l L
wait_for_screen "You Must Complete the Entry!"
desk send-keys -t desk -l "Package check"
desk send-keys -t desk Enter
for _ in 1 2 3 4 5 6 7; do desk send-keys -t desk Enter; done
wait_for_screen "Is This Correct (Y/N)?"
desk send-keys -t desk -l Y
wait_for_screen "Number of Messages: 1"
listed="$(runuser -u leavemsg -- leavemsg-admin -C /var/lib/leavemsg list)"
grep -q "Package check" <<<"$listed" || fail "leavemsg-admin list as leavemsg did not show the message: $listed"
messages="$(stat -c '%U:%G %a' /var/lib/leavemsg/MESSAGE.TXT)"
[ "$messages" = "leavemsg:leavemsg 600" ] || fail "MESSAGE.TXT is $messages, not leavemsg:leavemsg 600"
desk kill-server

# The console the owner would enable it on, then the purge: nothing is left.
systemctl enable leavemsg@tty1.service >/dev/null 2>&1 || fail "systemctl enable leavemsg@tty1.service failed"
dpkg --purge leavemsg >/dev/null || fail "dpkg could not purge leavemsg"
installed_here=0
getent passwd leavemsg >/dev/null && fail "the purge left the user leavemsg"
getent group leavemsg >/dev/null && fail "the purge left the group leavemsg"
[ -e /var/lib/leavemsg ] && fail "the purge left /var/lib/leavemsg"
[ "$(ls /etc/systemd/system/*.wants 2>/dev/null || true)" = "$wants_before" ] ||
  fail "the purge left the unit enabled in /etc/systemd/system"
echo "check-package: installed, ran as leavemsg in /var/lib/leavemsg (missing-image notice, main screen, a message) and purged without a trace"

# A user leavemsg that was there before the install is the machine's: the
# purge leaves it.
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin leavemsg
user_made_here=1
installed_here=1
dpkg -i "$package" >/dev/null || fail "dpkg could not install $name beside an existing user leavemsg"
dpkg --purge leavemsg >/dev/null || fail "dpkg could not purge leavemsg"
installed_here=0
getent passwd leavemsg >/dev/null || fail "the purge deleted the user leavemsg that was there before the install"
userdel leavemsg
user_made_here=0
echo "check-package: a user leavemsg that was there before the install stays after the purge"
