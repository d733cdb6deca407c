#!/usr/bin/env bash
# Builds the Debian package (scripts/make-deb.sh) and tests it as a user
# meets it:
#   1. the shipped desktop entry, AppStream metainfo and the package pass
#      desktop-file-validate, appstreamcli and lintian without errors;
#   2. its dependencies hold no build tool;
#   3. the package, built as the project's version (1.0.5) with a throwaway
#      archive key and a file server on 127.0.0.1, carries the vendor's APT
#      source (a conffile), its key and the upgrade script; apt-get installs
#      it from a repository made by make-update --apt and served there by
#      python3 -m http.server; the installed program, started by an
#      unprivileged user with a new home folder on a virtual display, shows
#      its main window (with the window class the desktop entry names) and
#      makes data.fdb and Options.ini in that user's data folder, writing
#      nothing under /usr;
#   4. the installed kitlet-sum sums a small file;
#   5. updates through the repository: 1.0.6 (the same package with that
#      version) is refused by apt, the version staying, while the index is
#      tampered with and while the repository is signed by another key, and
#      installed by the package's upgrade script, the very file the program
#      hands to pkexec (run here directly as root: pkexec cannot ask anyone
#      for a password in CI); with the repository unreachable, apt-get update
#      of the other sources still works with apt's warning;
#   6. apt-get remove removes it, and the user's data stays, the source
#      resting where apt skips it (its key went) until the package comes
#      back; apt-get purge removes the source too.
# Needs root (or sudo) for installing and for the test user.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
step() { printf '\n==> %s\n' "$*"; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

WORK=$(mktemp -d)
chmod 755 "$WORK" # the test user reaches its home folder and file inside
TEST_USER=kitlet-pkgtest
XVFB_PID=""
APP_PID=""
HTTP_PID=""
SOURCE=/etc/apt/sources.list.d/motong-sum.sources
KEYRING=/usr/share/keyrings/motong-sum-archive-keyring.gpg
export GNUPGHOME="$WORK/gnupg"
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cleanup() {
  if [ -n "$APP_PID" ]; then $SUDO pkill -KILL -u "$TEST_USER" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "$HTTP_PID" ]; then kill "$HTTP_PID" 2>/dev/null || true; fi
  gpgconf --kill gpg-agent 2>/dev/null || true
  # Nothing of the test's repository stays configured on this computer.
  if grep -qs "127.0.0.1:$PORT/" "$SOURCE" "$SOURCE.dpkg-remove"; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q motong-sum >/dev/null 2>&1 || true
    $SUDO rm -f "$SOURCE" "$SOURCE.dpkg-remove"
    if [ -f "$WORK/tree$KEYRING" ] && cmp -s "$WORK/tree$KEYRING" "$KEYRING"; then $SUDO rm -f "$KEYRING"; fi
  fi
  $SUDO rm -f /var/lib/apt/lists/127.0.0.1*"$PORT"_apt_*
  $SUDO rm -rf "$WORK"
}
trap cleanup EXIT

step "a throwaway archive key and a file server on 127.0.0.1:$PORT"
mkdir -m 700 "$GNUPGHOME"
new_key() { # name: makes a key without passphrase, prints its fingerprint
  gpg --batch --quiet --passphrase '' --quick-gen-key "$1 <pkgtest@motong.example>" ed25519 sign never
  gpg --with-colons --list-secret-keys "$1" | awk -F: '/^fpr/ { print $10; exit }'
}
KEY=$(new_key "Package test archive")
OTHER_KEY=$(new_key "Package test stranger")
gpg --armor --export "$KEY" >"$WORK/archive-key.asc"
minisign -G -W -p "$WORK/minisign.pub" -s "$WORK/minisign.key" >/dev/null

step "building the package"
DEB=$(KITLET_APT_ARCHIVE_KEY="$WORK/archive-key.asc" KITLET_FILES_ROOT_URL="http://127.0.0.1:$PORT" \
  bash scripts/make-deb.sh | tail -n1)
[ -f "$DEB" ] || fail "no package made"
ls -l "$DEB"
BIN="$(dirname "$DEB")/bin"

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
# QtKeychain loads libsecret at run time; without it no password is kept.
echo "$DEPENDS" | tr ',' '\n' | grep -q '^ *libsecret-1-0\b' ||
  fail "the package does not bring libsecret for the keyring"

step "the vendor's source, its key and the upgrade script"
grep -qx "URIs: http://127.0.0.1:$PORT/apt/" "$WORK/tree$SOURCE" || fail "the source names another repository"
grep -qx "Signed-By: $KEYRING" "$WORK/tree$SOURCE" || fail "the source trusts another key"
gpg --show-keys --with-colons "$WORK/tree$KEYRING" | grep -q "^fpr:*$KEY:" || fail "the package holds another key"
dpkg-deb -I "$DEB" conffiles | grep -qx "$SOURCE" || fail "the source is no conffile"
UPGRADE=/usr/lib/motong-sum/apt-upgrade
[ "$(stat -c %a "$WORK/tree$UPGRADE")" = 755 ] || fail "the upgrade script is not executable"

step "installing 1.0.5 from the vendor's repository"
SITE="$WORK/site"
publish() { # version, package, OpenPGP key
  "$BIN/make-update" --program "$BIN/Kitlets_001_Sum" --version "$1" --key "$WORK/minisign.key" \
    --out "$SITE" --apt "$3" --package "$2" >/dev/null
}
publish 1.0.5 "$DEB" "$KEY"
python3 -m http.server -b 127.0.0.1 -d "$SITE" "$PORT" >"$WORK/http.log" 2>&1 &
HTTP_PID=$!
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break; sleep 0.1; done
# As a user adds the vendor's repository by hand: its source and key, then apt.
$SUDO install -m 644 "$WORK/tree$SOURCE" "$SOURCE"
$SUDO install -m 644 "$WORK/tree$KEYRING" "$KEYRING"
vendor_update() {
  $SUDO apt-get update -q -o Dir::Etc::sourcelist=sources.list.d/motong-sum.sources \
    -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
}
vendor_update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --allow-downgrades \
  motong-sum=1.0.5
installed() { dpkg-query -W -f='${Version}' motong-sum; }
[ "$(installed)" = 1.0.5 ] || fail "installed $(installed), not 1.0.5"
dpkg-query -W -f='${Conffiles}\n' motong-sum | grep -q "^ $SOURCE " || fail "dpkg keeps no conffile $SOURCE"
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

step "updates through the repository"
# 1.0.6: the same package with another version; a second build would only take longer.
dpkg-deb -R "$DEB" "$WORK/pkg-1.0.6"
sed -i 's/^Version: .*/Version: 1.0.6/' "$WORK/pkg-1.0.6/DEBIAN/control"
DEB106="$WORK/motong-sum_1.0.6_$(dpkg-deb -f "$DEB" Architecture).deb"
dpkg-deb --build --root-owner-group "$WORK/pkg-1.0.6" "$DEB106" >/dev/null
[ "$(stat -c %U:%a "$UPGRADE")" = root:755 ] || fail "the upgrade script is not root's"
if $SUDO "$UPGRADE" motong-sum >/dev/null 2>&1; then fail "the upgrade script took an argument"; fi
refused() { # what apt must say
  if $SUDO "$UPGRADE" >"$WORK/upgrade.log" 2>&1; then cat "$WORK/upgrade.log"; fail "apt took $1"; fi
  grep -q "$2" "$WORK/upgrade.log" || { cat "$WORK/upgrade.log"; fail "apt refused $1 for another reason"; }
  [ "$(installed)" = 1.0.5 ] || fail "$1 changed the version to $(installed)"
  echo "refused: $1"
}
publish 1.0.6 "$DEB106" "$KEY"
cp "$SITE/apt/Packages" "$WORK/Packages"
sed -i 's/^Version: 1.0.6$/Version: 1.0.7/' "$SITE/apt/Packages"
refused "a tampered index" "Hash Sum mismatch"
publish 1.0.6 "$DEB106" "$OTHER_KEY"
refused "a repository signed by another key" "NO_PUBKEY"
publish 1.0.6 "$DEB106" "$KEY"
$SUDO "$UPGRADE" >"$WORK/upgrade.log" 2>&1 || { cat "$WORK/upgrade.log"; fail "the upgrade failed"; }
[ "$(installed)" = 1.0.6 ] || fail "the upgrade left $(installed)"
cmp -s "$WORK/tree$SOURCE" "$SOURCE" || fail "the upgrade changed the source"
echo "upgraded to $(installed)"
# The vendor's server down: the other sources still update, with apt's warning.
kill "$HTTP_PID"
wait "$HTTP_PID" 2>/dev/null || true
HTTP_PID=""
$SUDO apt-get update -q >"$WORK/update.log" 2>&1 || { cat "$WORK/update.log"; fail "apt-get update failed"; }
grep -q "^W: .*127.0.0.1:$PORT" "$WORK/update.log" || { cat "$WORK/update.log"; fail "no warning about the repository"; }
if grep -q "^E: " "$WORK/update.log"; then cat "$WORK/update.log"; fail "apt-get update reported an error"; fi

step "removing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q motong-sum
[ ! -e /usr/bin/motong-sum ] && [ ! -e /usr/lib/motong-sum ] || fail "files left after removal"
[ -f "$DATA/data.fdb" ] && [ -f "$DATA/Options.ini" ] || fail "the user's data went with the package"
# Removed, not purged: the source rests under a name apt skips, as its key went.
[ ! -e "$SOURCE" ] && [ -f "$SOURCE.dpkg-remove" ] && [ ! -e "$KEYRING" ] ||
  fail "the removed package left its source active or its key"
# Installed again, the package has its source back.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$DEB106" >/dev/null
[ -f "$SOURCE" ] && [ ! -e "$SOURCE.dpkg-remove" ] && [ -f "$KEYRING" ] ||
  fail "the package installed again has no source"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q motong-sum
[ ! -e "$SOURCE" ] && [ ! -e "$SOURCE.dpkg-remove" ] && [ ! -e "$KEYRING" ] ||
  fail "the vendor's source or key stayed after purge"
echo "package test passed: $(basename "$DEB") ($(du -k "$DEB" | cut -f1) KiB)"
