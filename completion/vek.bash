# bash completion for vekmon, xfer, xfer-en, vekboard and vekrun: the options, their values and the
# serial devices this computer has. Installed once under each program's name.

_vek_serial_devices() {
  local device
  for device in /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM* /dev/ttyS*; do
    [[ -e $device ]] && printf '%s\n' "$device"
  done
}

_vek_programs() {
  local cur prev words cword split
  _init_completion -s -n : || return
  case $prev in
    --com[1-4])
      COMPREPLY=($(compgen -W "board none rfc2217:// $(_vek_serial_devices)" -- "$cur"))
      [[ $cur == rfc2217:* ]] && compopt -o nospace
      __ltrim_colon_completions "$cur"
      return ;;
    --lpt[1-3] | --log)
      _filedir
      [[ $prev == --lpt* ]] && COMPREPLY+=($(compgen -W "none" -- "$cur"))
      return ;;
    --drive) return ;;
    --color)
      COMPREPLY=($(compgen -W "auto always never" -- "$cur"))
      return ;;
    --log-time)
      COMPREPLY=($(compgen -W "none wall relative" -- "$cur"))
      return ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--com1= --com2= --com3= --com4= --lpt1= --lpt2= --lpt3= --drive
      --log --log-time= --color= --list-ports --no-mouse --board- --help --version" -- "$cur"))
    [[ ${COMPREPLY-} == *= || ${COMPREPLY-} == --board- ]] && compopt -o nospace
    return
  fi
  [[ ${words[0]##*/} == vekmon ]] && _filedir cfg
}

_vek_board() {
  local cur prev words cword split
  _init_completion -s || return
  case $prev in
    --device)
      COMPREPLY=($(compgen -W "$(_vek_serial_devices)" -- "$cur"))
      return ;;
    --memory | --dump)
      _filedir '@(hex|bin|com)'
      return ;;
    --rfc2217 | --run) return ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--pty --device --rfc2217 --memory --run --fast --dump --baud=
      --burst= --silent --answer-from-esc= --stop-echo-after= --drop-every= --flip-record=
      --hold-rts --garbage= --no-ack --not-ready --deaf --help --version" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
  fi
}

_vek_run() {
  local cur prev words cword split
  _init_completion -s -n : || return
  case $prev in
    --com1)
      COMPREPLY=($(compgen -W "board rfc2217:// $(_vek_serial_devices)" -- "$cur"))
      [[ $cur == rfc2217:* ]] && compopt -o nospace
      __ltrim_colon_completions "$cur"
      return ;;
    -f | --script)
      _filedir vr
      return ;;
    --boards | --junit)
      _filedir
      return ;;
    --transcript)
      _filedir -d
      return ;;
    -e | --step | -j | --jobs | --timeout | --baud) return ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "--script --step --jobs --boards --timeout --baud --json --junit
      --transcript --com1= --board- --help --version" -- "$cur"))
    [[ ${COMPREPLY-} == *= || ${COMPREPLY-} == --board- ]] && compopt -o nospace
    return
  fi
  _filedir '@(vr|hex|bin)'
}

complete -F _vek_programs vekmon xfer xfer-en
complete -F _vek_board vekboard
complete -F _vek_run vekrun
