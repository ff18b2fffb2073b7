#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation (once)
# and starts the program on it, with a loopback FTP server for the demo
# portal account that stops when the program ends.
#
# A fresh demo: rm -rf build/demo build/demo-ftp && bash scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target braluweb make_demo
BUILD=$(cd "$BUILD" && pwd)
DEMO="$BUILD/demo"
FTP="$BUILD/demo-ftp"

# One demo at a time: the program holds its installation while it runs.
exec 9>"$BUILD/demo.verrou"
if ! flock -n 9; then
  echo "La démo est déjà lancée : fermez le programme ouvert sur $DEMO avant d'en lancer une autre." >&2
  exit 1
fi

# The portal keeps a listing folder and a photo folder per member; the
# transfer changes into them and makes none (demo member DEMO01, no base
# folder).
mkdir -p "$FTP/racine/base/DEMO01" "$FTP/racine/photos/DEMO01"

# The demo account's password: drawn once, kept beside the demo, readable
# by the user only. It goes to the server and to the demo writer in files,
# never on a command line, where every local user reads it.
if [ ! -s "$FTP/passe" ]; then
  (umask 077 && /usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(12))' >"$FTP/passe")
fi
chmod 600 "$FTP/passe"
IFS= read -r PASSE <"$FTP/passe"
(umask 077 && printf 'demo:%s:elradfmw\n' "$PASSE" >"$FTP/comptes")
chmod 600 "$FTP/comptes"
unset PASSE

# Loopback server on a port the system picks; it also ends by itself when
# this script goes away.
rm -f "$FTP/port"
# Its own messages go to a file, not to the terminal.
/usr/bin/python3 tests/support/ftpserver.py --root "$FTP/racine" --log "$FTP/commandes.log" \
  --users "$FTP/comptes" --lifetime 86400 >"$FTP/port" 2>"$FTP/serveur.log" 9>&- &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q '^PORT ' "$FTP/port" 2>/dev/null && break
  kill -0 "$SERVER" 2>/dev/null || { echo "run.sh: the FTP server did not start" >&2; exit 1; }
  sleep 0.1
done
PORT=$(sed -n 's/^PORT //p' "$FTP/port")
[ -n "$PORT" ] || { echo "run.sh: the FTP server gave no port" >&2; exit 1; }

# Builds the demo the first time; afterwards only sets the account's port.
START=$("$BUILD/bin/make_demo" --out "$DEMO" --resources resources --ftp-port "$PORT" --ftp-password-file "$FTP/passe")
echo "Démo : $START (serveur FTP 127.0.0.1:$PORT, compte demo)"
echo "Journal du serveur FTP : $FTP/serveur.log (commandes reçues : $FTP/commandes.log)"
cd "$START"
"$BUILD/bin/braluweb" "$@" 9>&-
