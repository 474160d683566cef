#!/bin/sh
# sway-session.sh COMMAND [ARG...]: runs COMMAND inside a headless sway (pixman renderer, no input
# devices; wtype and swaymsg give it input), with WAYLAND_DISPLAY, SWAYSOCK and XDG_RUNTIME_DIR set
# and no DISPLAY. sway refuses to run as root, so as root both sway and the command run as the
# unprivileged user velbrant-test (made when missing) in a runtime folder it owns. The session
# ends with the command; its status is the command's. VB_SWAY_CPU=N runs sway on core N,
# VB_SWAY_SCALE=N gives the output scale N.
set -eu
user=velbrant-test
run_as=
if [ "$(id -u)" -eq 0 ]; then
  # Two sessions may start at once (ctest -j): the one that loses the race finds the user made.
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null ||
    id "$user" >/dev/null
  run_as="runuser -u $user --"
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/velbrant-sway.XXXXXX")
[ "$(id -u)" -eq 0 ] && chown "$user" "$runtime"
chmod 700 "$runtime"
sway_pid=
status=1
cleanup() {
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
  exit $status
}
trap cleanup EXIT
trap 'status=1; exit' INT TERM
cat > "$runtime/config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0 scale ${VB_SWAY_SCALE:-1}
default_border none
xwayland disable
default_floating_border none
focus_follows_mouse no
for_window [app_id=".*"] floating enable
CONFIG
# In a session of its own, so that ending it reaches nothing of ours; VB_SWAY_CPU pins it (benchmarks).
pin=
[ -n "${VB_SWAY_CPU:-}" ] && pin="taskset -c $VB_SWAY_CPU"
setsid $pin $run_as env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 sway -c "$runtime/config" \
  >"$runtime/sway.log" 2>&1 &
sway_pid=$!
i=0
while [ $i -lt 100 ]; do
  if ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && [ -S "$runtime/wayland-1" ]; then break; fi
  if ! kill -0 "$sway_pid" 2>/dev/null; then
    echo "sway-session: sway did not start:" >&2
    cat "$runtime/sway.log" >&2
    exit 1
  fi
  sleep 0.05
  i=$((i + 1))
done
sock=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
if [ -z "$sock" ]; then
  echo "sway-session: sway made no sockets in $runtime" >&2
  cat "$runtime/sway.log" >&2
  exit 1
fi
# The command runs as that user too, unless it cannot reach the program (a tree in a folder only
# root may enter): then it runs as root, a client of the user's compositor, and starts what must
# not run as root (another sway) as VB_SWAY_USER.
command_as=$run_as
if [ -n "$run_as" ] && ! $run_as test -x "$1"; then
  echo "sway-session: $user cannot run $1; running it as root" >&2
  command_as=
fi
status=0
$command_as env -u DISPLAY VB_SWAY_USER="$([ -n "$run_as" ] && echo "$user")" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$sock" \
  VB_SWAY_LOG="$runtime/sway.log" "$@" || status=$?
exit $status
