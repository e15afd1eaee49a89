#!/usr/bin/env bash
# The screenshot catalogue is complete and renders: every page and popup file of the app is
# named in app/screens.json, and scripts/screenshots writes every entry in each of its
# layouts and four languages at the layout's design size, with no blank picture or cut text.
#
#   screen-catalogue.sh SOURCE TOOL WORK
#
# A page or popup file is a QML file under app/qml/{pages,popups,horizontal,vertical,admin}
# whose name holds "Page" or "Popup"/"PopUp" (route wrappers and frames aside); an entry names it as its "popup", "page",
# "pageV", "popupV", or in its "covers" list (the pages a route shows).
set -euo pipefail
source=$1 tool=$2 work=$3
failures=0

named=$(grep -oE '"(popup|popupV|page|pageV)": *"[A-Za-z0-9_]+"|"covers": *\[[^]]*\]' \
  "$source/app/screens.json" | grep -oE '"[A-Za-z0-9_]+"' | tr -d '"' | sort -u)
for file in "$source"/app/qml/{pages,popups,horizontal,vertical,admin}/*.qml; do
  name=$(basename "$file" .qml)
  case "$name" in
  *Wrapper | *Frame) continue ;;  # a route's frame or a popup's shell, not a screen
  *Page* | *Popup* | *PopUp*) ;;
  *) continue ;;
  esac
  if ! grep -qx "$name" <<<"$named"; then
    echo "FAILED: ${file#"$source"/} has no entry in app/screens.json" >&2
    failures=$((failures + 1))
  fi
done

# An entry named twice would be rendered once and hide which of the two the tool read.
for entry in $(grep -oE '^  "[A-Za-z0-9_-]+":' "$source/app/screens.json" | sort | uniq -d); do
  echo "FAILED: app/screens.json names the entry ${entry%:} more than once" >&2
  failures=$((failures + 1))
done

rm -rf "$work"
KIOSK_SCREENSHOT=$tool "$source/scripts/screenshots" "$work" >"$work.log" 2>&1 || {
  grep -E "failed|: " "$work.log" | grep -v "QML Image" | head -40 >&2
  failures=$((failures + 1))
}

# Every entry, every layout it lists, four languages, at the design size.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for screen in $("$tool" --list); do
  for layout in $("$tool" --layouts-of "$screen"); do
    folder=horizontal size=1024x600
    [ "$layout" = v ] && folder=vertical size=1080x1920
    for lang in ko en zh ja; do
      picture=$work/$folder/$lang/$screen.png
      if [ ! -f "$picture" ]; then
        echo "FAILED: no picture ${picture#"$work"/}" >&2
        failures=$((failures + 1))
      elif [ "$(png_size "$picture")" != "$size" ]; then
        echo "FAILED: ${picture#"$work"/} is $(png_size "$picture"), not $size" >&2
        failures=$((failures + 1))
      fi
    done
  done
done
[ -f "$work/index.html" ] || { echo "FAILED: no index page" >&2; failures=$((failures + 1)); }
echo "screen catalogue: $failures failure(s)"
exit $((failures > 0))
