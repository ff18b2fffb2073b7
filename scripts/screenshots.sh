#!/usr/bin/env bash
# Takes the pictures of docs/ that show the program on the demo installation:
# every window the user reaches from the main window, each captured by its
# window id (without the frame), under a virtual display with a window manager
# (Xvfb and openbox), from a fresh demo and a loopback FTP server.
#
#   bash scripts/screenshots.sh
#
# A picture whose pixels did not change is left as it is, so the work tree
# stays clean when nothing changed on screen.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

if [ -z "${ZD_SHOTS_INNER:-}" ]; then
  bash scripts/setup.sh
  missing=()
  for p in openbox xdotool x11-apps x11-utils imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
  BUILD=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target braluweb make_demo
  export ZD_SHOTS_BUILD
  ZD_SHOTS_BUILD=$(cd "$BUILD" && pwd)
  ZD_SHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x900x24 -dpi 96" bash "$0"
fi

WORK=$(mktemp -d /tmp/zd_shots_XXXXXX)
APP="" WM="" SERVER=""
cleanup() {
  # The server may be held (stopped): it takes the signal once let go.
  for p in $APP $SERVER $WM; do kill "$p" 2>/dev/null || true; done
  [ -n "$SERVER" ] && kill -CONT "$SERVER" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

openbox >"$WORK/openbox.log" 2>&1 &
WM=$!
sleep 1

# The demo account's server, as scripts/run.sh starts it: the password is
# drawn here and handed over in files only the user reads.
FTP="$WORK/ftp"
mkdir -p "$FTP/racine/base/DEMO01" "$FTP/racine/photos/DEMO01"
(umask 077 && /usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(12))' >"$FTP/passe")
IFS= read -r PASSE <"$FTP/passe"
(umask 077 && printf 'demo:%s:elradfmw\n' "$PASSE" >"$FTP/comptes")
unset PASSE
# Uploads are read at a modest pace, and the server holds the run at its
# 13th upload (the 12th photo) so that the transfer window is caught at
# the same point every time.
/usr/bin/python3 tests/support/ftpserver.py --root "$FTP/racine" --log "$FTP/commandes.log" \
  --users "$FTP/comptes" --read-limit 400000 --hold-at 13 --lifetime 600 \
  >"$FTP/port" 2>"$FTP/serveur.log" &
SERVER=$!
for _ in $(seq 1 100); do grep -q '^PORT ' "$FTP/port" 2>/dev/null && break; sleep 0.1; done
PORT=$(sed -n 's/^PORT //p' "$FTP/port")

# The demo's registry and the key that seals its account password, away
# from the user's own.
export ZD_REGISTRY_FILE="$WORK/registre.json" XDG_CONFIG_HOME="$WORK/config"
START=$("$ZD_SHOTS_BUILD/bin/make_demo" --out "$WORK/demo" --resources resources \
  --ftp-port "$PORT" --ftp-password-file "$FTP/passe")
mkdir -p "$WORK/shots"

# The newest visible window whose title matches $1 (an extended regular
# expression), once it is shown.
window() {
  for _ in $(seq 1 150); do
    local w
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  echo "screenshots.sh: no window \"$1\"" >&2
  return 1
}
gone() {  # waits until no visible window's title matches $1
  for _ in $(seq 1 900); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "screenshots.sh: the window \"$1\" stays open" >&2
  return 1
}
click() {  # window x y (inside the window)
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.7
}
# The window's own picture, read by its id: what Xvfb shows on its screen
# is not always what a window holds.
capture() {  # window file
  sleep 0.5
  xwd -id "$1" -silent | convert xwd:- -strip "$WORK/shots/$2"
  echo "docs/$2"
}
# What the screen shows where the window is, windows over it included.
capture_ecran() {  # window file
  sleep 0.5
  local x y w h
  x=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *//p')
  y=$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')
  h=$(xwininfo -id "$1" | sed -n 's/^ *Height: *//p')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage -strip "$WORK/shots/$2"
  echo "docs/$2"
}

(cd "$START" && exec "$ZD_SHOTS_BUILD/bin/braluweb") >"$WORK/braluweb.log" 2>&1 &
APP=$!
MAIN=$(window "^Zelbor Diffusion\$")
sleep 3  # the intake runs at the first activation
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
# The main window centres its four rows of picture and caption.
BX=$((WIDTH / 2 - 160))
BY=$((HEIGHT / 2 - 165 + 36))
capture "$MAIN" main-window.png

click "$MAIN" $BX $BY  # "Sélection"
SEL=$(window "^Sélection des biens\$")
sleep 1
capture "$SEL" selection-demo.png
click "$SEL" 962 542  # "Fermer"
gone "^Sélection des biens\$"

click "$MAIN" $BX $((BY + 110))  # "Transfert"
PCOMM=$(window "^Transfert des biens\$")
click "$PCOMM" 206 22  # the portal list
xdotool key Down Return
sleep 0.5
click "$PCOMM" 384 380  # the run button
QUESTION=$(window "^Transfert Zelbor Diffusion\$")  # listings were rejected: go on?
capture "$QUESTION" transfer-question.png
click "$QUESTION" 350 74  # "Oui"
TRANSFERT=$(window "^Transfert vers ")
for _ in $(seq 1 300); do grep -qx HOLD "$FTP/commandes.log" && break; sleep 0.1; done
grep -qx HOLD "$FTP/commandes.log" || { echo "screenshots.sh: the run never reached the held upload" >&2; exit 1; }
sleep 2  # the program waits on the held upload and paints meanwhile
capture "$TRANSFERT" transfer-window-running.png
capture_ecran "$PCOMM" transfer-screen-running.png  # the transfer window over it
kill -CONT "$SERVER"
gone "^Transfert vers "
capture "$PCOMM" transfer-screen.png

click "$PCOMM" 466 114  # the rejects button
REJ=$(window "^Liste des biens non valides\$")
capture "$REJ" rejects.png
xdotool windowactivate --sync "$REJ" key alt+a  # "Aperçu"
sleep 2
PREVIEW=$(window "^Liste des biens non valides\$")
capture "$PREVIEW" rejects-preview.png
xdotool windowactivate --sync "$PREVIEW" key alt+F4
gone "^Liste des biens non valides\$"
click "$PCOMM" 444 380  # quit
gone "^Transfert des biens\$"

click "$MAIN" $BX $((BY + 220))  # "Paramètres"
PARAM=$(window "^Paramètres\$")
capture "$PARAM" parameters.png

# A window of the parameters: opened by a click, captured, closed by its
# frame's close button.
from_parameters() {  # x y title-regex file
  click "$PARAM" "$1" "$2"
  local w
  w=$(window "$3")
  capture "$w" "$4"
  xdotool windowactivate --sync "$w" key alt+F4
  gone "$3"
}
from_parameters 710 196 "^Paramétrage du transfert FTP" ftp-options.png  # first account's picture
from_parameters 196 48 "^Paramètrage genres" genres.png                   # genres by hand
from_parameters 196 82 "^Paramétrage rubriques Zelbor" rubrics.png       # rubrics by hand
from_parameters 708 137 "^Paramétrage des sources\$" sources.png          # "Modifier..."

click "$PARAM" 196 124  # "Assistant au paramétrage..."
WIZ=$(window "^Assistant de paramétrage Zelbor Diffusion\$")
click "$WIZ" 600 531  # "Suivant >": the rubrics of the first genre
click "$WIZ" 120 372  # "Étage" of the catalogue becomes the candidate
capture "$WIZ" wizard.png


# Only pictures whose pixels changed replace the ones in docs/.
for f in "$WORK"/shots/*.png; do
  name=$(basename "$f")
  # The report preview carries the time it was printed: a few hundred
  # pixels may differ without the picture having changed.
  if [ -f "docs/$name" ]; then
    diff=$(compare -metric AE "docs/$name" "$f" null: 2>&1 || true)
    total=$(identify -format '%[fx:w*h]' "$f")
    if awk -v d="$diff" -v t="$total" 'BEGIN { exit !(d ~ /^[0-9.e+]+$/ && d + 0 < t / 200) }'; then
      continue
    fi
  fi
  cp "$f" "docs/$name"
  echo "docs/$name changed"
done
