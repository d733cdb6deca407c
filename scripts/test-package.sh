#!/usr/bin/env bash
# Builds the Debian package (scripts/make-deb.sh) and tests it as a user
# meets it:
#   1. the shipped desktop entry, AppStream metainfo and the package pass
#      desktop-file-validate, appstreamcli and lintian without errors;
#   2. its dependencies hold no build tool;
#   3. apt-get installs it; the installed program, started by an
#      unprivileged user with a new home folder on a virtual display, shows
#      its main window (with the window class the desktop entry names) and
#      makes data.fdb and Options.ini in that user's data folder, writing
#      nothing under /usr;
#   4. the installed kitlet-sum sums a small file;
#   5. apt-get removes it, and the user's data stays.
# Needs root (or sudo) for installing and for the test user.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
step() { printf '\n==> %s\n' "$*"; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

step "building the package"
DEB=$(bash scripts/make-deb.sh | tail -n1)
[ -f "$DEB" ] || fail "no package made"
ls -l "$DEB"

WORK=$(mktemp -d)
chmod 755 "$WORK" # the test user reaches its home folder and file inside
TEST_USER=kitlet-pkgtest
XVFB_PID=""
APP_PID=""
cleanup() {
  if [ -n "$APP_PID" ]; then $SUDO pkill -KILL -u "$TEST_USER" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  $SUDO rm -rf "$WORK"
}
trap cleanup EXIT

step "validators"
dpkg-deb -x "$DEB" "$WORK/tree"
desktop-file-validate "$WORK"/tree/usr/share/applications/*.desktop
appstreamcli validate --no-net "$WORK"/tree/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error --tag-display-limit 0 "$DEB" || fail "lintian found errors"

# The release list and the changelog name the package's version.
VERSION=$(dpkg-deb -f "$DEB" Version)
grep -q "<release version=\"$VERSION\"" "$WORK"/tree/usr/share/metainfo/*.metainfo.xml ||
  fail "the metainfo lists no release $VERSION"
zcat "$WORK/tree/usr/share/doc/motong-sum/changelog.gz" | head -n1 | grep -q "($VERSION)" ||
  fail "the changelog does not start with $VERSION"

step "dependencies"
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $DEPENDS"
if echo "$DEPENDS" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' |
  grep -Eq -- '^(.*-dev|build-essential|cmake|ninja-build|g\+\+(-[0-9]+)?|gcc(-[0-9]+)?|clang(-[0-9]+)?|dpkg-dev)$'; then
  fail "the package depends on a build tool"
fi

step "installing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$DEB"
[ -x /usr/bin/motong-sum ] && [ -x /usr/bin/kitlet-sum ] || fail "launchers missing"
[ -x /usr/lib/motong-sum/Kitlets_001_Sum ] || fail "program missing"
MARK="$WORK/installed"
touch "$MARK"
sleep 1

step "first start of the installed program as an unprivileged user"
id "$TEST_USER" >/dev/null 2>&1 ||
  $SUDO useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$TEST_USER"
USER_HOME="$WORK/home"
mkdir -p "$USER_HOME"
$SUDO chown "$TEST_USER" "$USER_HOME"
# The engine's shared lock folder as another user (root, the tests) left it:
# this user must still be able to open a database of their own.
$SUDO mkdir -p /tmp/firebird
$SUDO chmod 770 /tmp/firebird
N=97
while [ -e "/tmp/.X$N-lock" ]; do N=$((N + 1)); done
Xvfb ":$N" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do DISPLAY=":$N" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
$SUDO runuser -u "$TEST_USER" -- env -i HOME="$USER_HOME" PATH=/usr/bin:/bin DISPLAY=":$N" \
  LANG=C.UTF-8 QT_QPA_PLATFORM=xcb KITLET_STARTUP_TRACE=1 motong-sum >"$WORK/app.log" 2>&1 &
APP_PID=$!
WID=""
for _ in $(seq 150); do
  WID=$(DISPLAY=":$N" xdotool search --onlyvisible --class Kitlets_001_Sum 2>/dev/null | head -n1 || true)
  [ -n "$WID" ] && break
  kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/app.log"; fail "the program ended before its window showed"; }
  sleep 0.2
done
[ -n "$WID" ] || { cat "$WORK/app.log"; fail "no window of class Kitlets_001_Sum within 30 s"; }
echo "main window: $(DISPLAY=":$N" xdotool getwindowname "$WID")"
DATA="$USER_HOME/.local/share/motong/001_Sum"
# The start-up is over once the first page shows (the start-up trace says so);
# a request to end before that ends the run without recording it.
for _ in $(seq 300); do grep -q "first page" "$WORK/app.log" && break; sleep 0.1; done
grep -q "first page" "$WORK/app.log" || { cat "$WORK/app.log"; fail "the first page did not show"; }
[ -f "$DATA/data.fdb" ] || { cat "$WORK/app.log"; fail "no data.fdb in $DATA"; }
# A request to end closes the window in order; the options are written then.
$SUDO pkill -TERM -u "$TEST_USER" -f /usr/lib/motong-sum/Kitlets_001_Sum || true
for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end on SIGTERM"
APP_PID=""
[ -f "$DATA/Options.ini" ] || { cat "$WORK/app.log"; fail "no Options.ini in $DATA"; }
ls -l "$DATA"
WRITTEN=$(find /usr -xdev -newer "$MARK" -not -type d 2>/dev/null || true)
[ -z "$WRITTEN" ] || fail "written under /usr: $WRITTEN"

step "the installed kitlet-sum"
printf '1\n2.5 // 备注\n' >"$WORK/numbers.txt"
chmod 644 "$WORK/numbers.txt"
OUT=$($SUDO runuser -u "$TEST_USER" -- env -i LANG=C.UTF-8 PATH=/usr/bin:/bin kitlet-sum "$WORK/numbers.txt")
echo "$OUT"
[ "$OUT" = "共  2 个有效数据，合计：3.5" ] || fail "kitlet-sum printed: $OUT"
man -l /usr/share/man/man1/kitlet-sum.1.gz >/dev/null || fail "the manual page does not render"

step "removing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q motong-sum
[ ! -e /usr/bin/motong-sum ] && [ ! -e /usr/lib/motong-sum ] || fail "files left after removal"
[ -f "$DATA/data.fdb" ] && [ -f "$DATA/Options.ini" ] || fail "the user's data went with the package"
echo "package test passed: $(basename "$DEB") ($(du -k "$DEB" | cut -f1) KiB)"
