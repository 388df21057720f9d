#!/usr/bin/env bash
# Pictures of the main window during a download, in English and in Dutch:
# docs/screenshots/main-window.png and main-window-nl.png; then the settings
# dialog's pages and its first start on the Accounts page (from its test). servicesim stands
# in for the data services (slowed down so the run can be seen); the window
# is drawn offscreen and grabs itself halfway through the run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${TALLYVANE_NO_BUILD:-}" ] || scripts/build.sh >/dev/null
source scripts/demo-home.sh

work="$PWD/build/screenshot"
rm -rf "$work"
mkdir -p "$work" docs/screenshots
use_demo_home "$work"
start_servicesim "$work" --latency-ms 150
trap 'kill $sim 2>/dev/null || true' EXIT

export QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu TALLYVANE_GUI_AUTORUN=go-exit
printf 'AAPL,Apple Inc\r\nMSFT,Microsoft\r\nKO,Coca-Cola\r\nIBM,IBM\r\nJNJ,Johnson & Johnson\r\nMCD,McDonalds\r\nNKE,Nike\r\nV,Visa\r\nWMT,Walmart\r\nDIS,Disney\r\n' \
  > "$XDG_DATA_HOME/Tallyvane/US Dow Jones Ind. Av. 30 List.csv"
for language in English Nederlands; do
  write_window_settings "$language"
  picture="docs/screenshots/main-window.png"
  [ "$language" = Nederlands ] && picture="docs/screenshots/main-window-nl.png"
  TALLYVANE_GUI_SCREENSHOT="$PWD/$picture" timeout 120 build/tallyvane
  echo "$picture"
done

TALLYVANE_SCREENSHOTS="$PWD/docs/screenshots" timeout 120 build/tests/gui/gui_SettingsDialogTest screenshots >/dev/null
ls docs/screenshots/settings-*.png docs/screenshots/first-start-accounts-*.png
