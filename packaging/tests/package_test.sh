#!/usr/bin/env bash
# The Debian package as a new user meets it: built from the build in $1, unpacked with dpkg -x
# into a temporary root, its files checked with desktop-file-validate, appstreamcli and lintian,
# and its programs run from the unpacked bin. Vantor runs as an unprivileged user (uid 65534 when
# this runs as root) with a fresh home on the X server in DISPLAY; the check program $2, copied
# beside it, adds a memo through the memo store and loads the browser plugin as Vantor would.
set -euo pipefail
build=$(realpath "$1")
installcheck=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${DISPLAY:-}" ]; then
    echo "package_check: no X server (DISPLAY unset); skipped"
    exit 77
fi

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"

# The package.
started=$SECONDS
deb=$(VANTOR_PACKAGE_NO_SETUP=1 VANTOR_BUILD_DIR="$build" "$source_dir/scripts/package" "$tmp/deb")
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, made in $((SECONDS - started)) s"
root=$tmp/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6core6 libqt6widgets6 libqt6network6 libsqlcipher0 libical3 \
    libqt6webenginecore6-bin; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

for file in usr/bin/Vantor usr/bin/torvel usr/bin/vantor-cal usr/share/vantor/note.db \
    usr/share/applications/vantor.desktop usr/share/applications/torvel.desktop \
    usr/share/metainfo/cn.pellmar.vantor.metainfo.xml usr/share/man/man1/Vantor.1.gz \
    usr/share/man/man1/torvel.1.gz usr/share/man/man1/vantor-cal.1.gz \
    usr/share/doc/vantor/copyright usr/share/doc/vantor/changelog.gz; do
    [ -f "$root/$file" ] || fail "missing $file"
done
for size in 16 24 32 48 64 128 256; do
    for name in vantor torvel; do
        icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$name.png
        [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
            fail "icon $name at $size px"
    done
done
plugin=$(find "$root/usr/lib" -name libvantor_webengine.so)
[[ "$plugin" == "$root/usr/lib/"*"vantor/plugins/libvantor_webengine.so" ]] || fail "plugin at '$plugin'"
[ -f "$(dirname "$plugin")/libvantor_network.so" ] || fail "no network plugin beside '$plugin'"

# The files, as the desktop and Debian's tools read them.
desktop-file-validate "$root"/usr/share/applications/*.desktop && pass "desktop-file-validate" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml >/dev/null &&
    pass "appstreamcli validate" || fail "appstreamcli validate"
started=$SECONDS
lintian --fail-on error --allow-root "$deb" > "$tmp/lintian.txt" 2>&1 && pass "lintian" ||
    fail "lintian"
echo "lintian ($((SECONDS - started)) s):"
sed 's/^/    /' "$tmp/lintian.txt"
for page in Vantor torvel vantor-cal; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

# vantor-cal from the unpacked bin.
month=$("$root/usr/bin/vantor-cal" 2026 2)
[[ "$month" == *"2026年2月"* && "$month" == *"春节"* ]] && pass "vantor-cal runs" ||
    fail "vantor-cal printed: $month"

# Vantor as a user with a fresh home.
home=$tmp/home
mkdir "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
as_user() {
    "${run_as[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
touch "$tmp/before"
started=$SECONDS
if as_user VANTOR_QUIT_AFTER_SHOW=1 timeout 60 "$root/usr/bin/Vantor" > "$tmp/vantor.txt" 2>&1; then
    pass "the main window appears ($((SECONDS - started)) s)"
else
    fail "Vantor did not show its window: $(cat "$tmp/vantor.txt")"
fi
notedb=$home/.local/share/vantor/note.db
[ -f "$notedb" ] && [ "$(stat -c %u "$notedb")" = "$(stat -c %u "$home")" ] &&
    pass "Vantor made the user's note.db from the template" || fail "no note.db in $notedb"
cp "$installcheck" "$root/usr/bin/vantor-installcheck"
# The browser's sandbox needs namespaces that a container may not grant; that is not what is
# checked here.
as_user QTWEBENGINE_DISABLE_SANDBOX=1 timeout 120 "$root/usr/bin/vantor-installcheck" \
    "$notedb" "$home/.config/vantor/" "$plugin" || fail "vantor-installcheck"
# vantor-cal finds the same memo book as Vantor and lists the memo just added, and exports it.
today=$(as_user date +%F)
agenda=$(as_user "$root/usr/bin/vantor-cal" --agenda "$today" "$today" 2>&1) &&
    [[ "$agenda" == *"$today"$'\t-\t安装检查 '* ]] && pass "vantor-cal --agenda lists the memo" ||
    fail "vantor-cal --agenda printed: $agenda"
as_user "$root/usr/bin/vantor-cal" --export "$home/memos.ics" 2>/dev/null &&
    grep -q "安装检查" "$home/memos.ics" && pass "vantor-cal --export" ||
    fail "vantor-cal --export: $(as_user "$root/usr/bin/vantor-cal" --export "$home/memos.ics" 2>&1)"
changed=$(find "$root" -newer "$tmp/before" ! -path "$root/usr/bin" \
    ! -path "$root/usr/bin/vantor-installcheck")
[ -z "$changed" ] && pass "nothing was written into the installed tree" ||
    fail "written into the installed tree: $changed"

# Plugins come only from the install tree: the build's folder (which still holds both plugins) is
# named by no installed file, and a removed or broken installed plugin is reported as such.
with_build_path=$(grep -rlF --exclude=vantor-installcheck "$build" "$root" || true)
[ -z "$with_build_path" ] && pass "no installed file names the build folder" ||
    fail "installed files name the build folder $build: $with_build_path"
plugins=$(dirname "$plugin")
mv "$plugins" "$tmp/plugins.away"
as_user timeout 60 "$root/usr/bin/vantor-installcheck" --plugin-failure "$plugins" ||
    fail "a removed plugin folder"
mkdir "$plugins"
for name in libvantor_webengine.so libvantor_network.so; do
    echo "not a library" > "$plugins/$name"
done
as_user timeout 60 "$root/usr/bin/vantor-installcheck" --plugin-failure "$plugins/libvantor_" ||
    fail "a broken installed plugin"
rm -r "$plugins"
mv "$tmp/plugins.away" "$plugins"
rm "$root/usr/bin/vantor-installcheck"

if [ "$failures" -ne 0 ]; then
    echo "package_check: $failures check(s) failed"
    exit 1
fi
echo "package_check: all passed"
