#!/bin/sh
# Runs a command under a private virtual X server (Xvfb): a free display found by the server
# itself, one 1600 x 900 screen of 24-bit colour whose framebuffer is kept in a temporary folder
# as an XWD file. The command gets DISPLAY, Z64_XVFB_FRAMEBUFFER (that file) and the X11 video
# driver for SDL; the server and the folder go when it ends. Answers the command's exit code.
#
#   run_under_xvfb.sh <command> [arguments...]
set -u

if [ "$#" -eq 0 ]; then
    echo "run_under_xvfb.sh: no command given" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run_under_xvfb.sh: Xvfb is not installed (Debian package xvfb;" \
         "scripts/install-deps.sh installs it)" >&2
    exit 1
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/z64-xvfb-XXXXXX") || exit 1
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server writes its display number on descriptor 3 once it accepts clients; a pipe makes
# the read wait for that, and end at once should the server stop first.
mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -fbdir "$folder" -nolisten tcp \
    3>"$folder/display" </dev/null >"$folder/server.log" 2>&1 &
server=$!
display=""
read -r display <"$folder/display"
if [ -z "$display" ]; then
    echo "run_under_xvfb.sh: Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
fi

unset WAYLAND_DISPLAY
DISPLAY=":$display" Z64_XVFB_FRAMEBUFFER="$folder/Xvfb_screen0" SDL_VIDEODRIVER=x11 "$@"
code=$?
exit "$code"
