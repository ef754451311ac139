#!/usr/bin/env bash
# What Vantor loads before its window is first painted: none of the libraries that only a later
# action needs (the memo book's SQLCipher and OpenSSL, the network stack and its Kerberos and
# proxy libraries, libical, the browser engine). The dynamic loader names every library it loads.
#   startup_libraries_test.sh <Vantor>
set -uo pipefail
vantor="${1:?Vantor}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"

XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch" QT_QPA_PLATFORM=offscreen \
    QTWEBENGINE_DISABLE_SANDBOX=1 VANTOR_QUIT_AFTER_SHOW=1 LD_DEBUG=files \
    timeout 60 "$vantor" >"$scratch/out" 2>"$scratch/loads"
status=$?
if [ "$status" -ne 0 ] || ! grep -qx painted "$scratch/out"; then
    echo "Vantor did not paint its window and end cleanly (status $status)" >&2
    exit 1
fi
failed=0
for library in libsqlcipher libcrypto libQt6Network libgssapi_krb5 libproxy libical \
    libQt6WebEngine libvantor_network libvantor_webengine; do
    if grep -q "file=[^ ]*$library" "$scratch/loads"; then
        echo "loaded before the first paint: $library" >&2
        failed=1
    fi
done
exit "$failed"
