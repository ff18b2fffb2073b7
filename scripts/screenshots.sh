#!/usr/bin/env bash
# Takes the screenshots of docs/ that show the demo installation: the
# selection, the parameters window and a page of the mapping wizard. The program runs on a
# fresh demo under Xvfb; windows are captured one by one (there is no
# window manager, so they have no frame).
#
#   bash scripts/screenshots.sh            (inside the virtual display it starts)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

if [ -z "${ZD_SHOTS_INNER:-}" ]; then
  bash scripts/setup.sh
  missing=()
  for p in xdotool x11-apps imagemagick; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
  BUILD=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j "$(nproc)" --target braluweb make_demo
  export ZD_SHOTS_BUILD
  ZD_SHOTS_BUILD=$(cd "$BUILD" && pwd)
  ZD_SHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x900x24" bash "$0"
fi

WORK=$(mktemp -d /tmp/zd_shots_XXXXXX)
APP=""
cleanup() {
  [ -n "$APP" ] && kill "$APP" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

START=$("$ZD_SHOTS_BUILD/bin/make_demo" --out "$WORK/demo" --resources resources \
  --ftp-port 2121)
export ZD_REGISTRY_FILE="$WORK/registre.json" XDG_CONFIG_HOME="$WORK/config"

# The window whose title is exactly $1, once it is shown.
window() {
  for _ in $(seq 1 100); do
    local w
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  echo "screenshots.sh: no window \"$1\"" >&2
  return 1
}
click() {  # window x y (inside the window)
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 1
}
capture() {  # window file
  xwd -id "$1" -silent | convert xwd:- "$ROOT/docs/$2"
  echo "docs/$2"
}

(cd "$START" && exec "$ZD_SHOTS_BUILD/bin/braluweb") >"$WORK/braluweb.log" 2>&1 &
APP=$!
MAIN=$(window "Zelbor Diffusion")
sleep 3  # the intake runs at the first activation

click "$MAIN" 352 224  # "Sélection"
SEL=$(window "Sélection des biens")
sleep 1
capture "$SEL" selection-demo.png
click "$SEL" 962 542  # "Fermer"
sleep 1
xdotool search --onlyvisible --name "^Sélection des biens\$" >/dev/null 2>&1 &&
  { echo "screenshots.sh: the selection window did not close" >&2; exit 1; }

click "$MAIN" 352 444  # "Paramètres"
PARAM=$(window "Paramètres")
capture "$PARAM" parameters.png

click "$PARAM" 196 124  # "Assistant au paramétrage..."
WIZ=$(window "Assistant de paramétrage Zelbor Diffusion")
click "$WIZ" 600 531  # "Suivant >": the rubrics of the first genre
click "$WIZ" 120 372  # "Étage" of the catalogue becomes the candidate
capture "$WIZ" wizard.png
