# Bash completion of korvex-cli (docs/cli.md): its commands, the options of each, the ids of the
# conversion types as korvex-cli itself lists them, folders for --out and watch, PDFs for pdf.
_korvex_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} command= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      types | convert | pdf | watch)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    --type)
      local program=${COMP_WORDS[0]/#\~/$HOME}
      mapfile -t COMPREPLY < <(compgen -W "$("$program" types 2>/dev/null | awk '/^[^ ]/ { print $1 }')" -- "$cur")
      return
      ;;
    --out)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --at-once | --dpi)
      return
      ;;
  esac
  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "types convert pdf watch --help --version" -- "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    local options="--json --help"
    case $command in
      convert) options+=" --type --out --at-once" ;;
      pdf) options+=" --png --jpeg --dpi --with-pdf-name --out --at-once" ;;
      watch) options+=" --type --pdf --png --jpeg --dpi --with-pdf-name --out --subfolders --existing --at-once" ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  [[ $command == types ]] && return
  compopt -o filenames 2>/dev/null
  if [[ $command == watch ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  elif [[ $command == pdf ]]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[pP][dD][fF]' -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _korvex_cli korvex-cli
