# Shared by run.sh and screenshot.sh (sourced, not run): a demo home folder
# with servicesim on loopback and settings that use its demo keys.

# start_servicesim <folder> [servicesim options...]: starts servicesim from the
# build folder $build (build/ when unset), exports the TALLYVANE_<SERVICE>_URL
# variables, sets $sim to its process id.
start_servicesim() {
  local folder=$1
  shift
  "${build:-build}/servicesim" --port 0 --print-env --key demo "$@" > "$folder/servicesim.out" &
  sim=$!
  for _ in $(seq 1 50); do
    [ "$(wc -l < "$folder/servicesim.out")" -ge 6 ] && break
    sleep 0.1
  done
  if [ "$(wc -l < "$folder/servicesim.out")" -lt 6 ]; then
    echo "servicesim did not start" >&2
    return 1
  fi
  while IFS= read -r line; do
    case "$line" in TALLYVANE_*=*) export "${line?}" ;; esac
  done < "$folder/servicesim.out"
}

# use_demo_home <folder>: HOME and the XDG folders inside the folder.
use_demo_home() {
  export HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" XDG_DATA_HOME="$1/home/.local/share"
  unset XDG_DOCUMENTS_DIR
  mkdir -p "$HOME/Documents/Tallyvane Downloads" "$XDG_CONFIG_HOME/Tallyvane" "$XDG_DATA_HOME/Tallyvane"
}

# write_window_settings <language>: settings for the window with every demo key
# filled in, historical quotes from the start of last month, no notices.
write_window_settings() {
  local language=$1 month
  month=$(( $(date +%-m) - 2 ))
  [ "$month" -lt 0 ] && month=0
  {
    printf '%s\r\n' \
      "OpslagPad=$HOME/Documents/Tallyvane Downloads/" \
      "TempPad=${TMPDIR:-/tmp}/" \
      "Output-formaat=Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7," \
      "Datum-formaat=YYYY-MM-DD" "Scheiding=," "Taal=$language" "TA-program=MetaStock ASCII 8 columns" \
      "Landcode=0" "Last used list=0" "OneFilePerStock=True" "LastDownload=1" "Today=False" \
      "DayStart=0" "MonthStart=$month" "YearStart=18" "DayEnd=-1" "MonthEnd=11" "YearEnd=18" \
      "CompleteList=True" "Fund=0" "Show notifications=0" "No quotes found=0" "DlSource=Tiingo" \
      "Alpha Vantage API Key=demo" "Tiingo API key=demo" "Market Data API key=demo" \
      "Market Stack API key=demo" "EODHD API key=demo"
  } > "$XDG_CONFIG_HOME/Tallyvane/settings.ini"
  chmod 600 "$XDG_CONFIG_HOME/Tallyvane/settings.ini"
}
