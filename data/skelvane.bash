# bash completion for skelvane: its options, folders after --home, and netlist reports
# (*.NET, *.net) as the report.
_skelvane() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_CWORD:+${COMP_WORDS[COMP_CWORD - 1]}}
  case $prev in
    --home)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    -o | --output | --answers | --summary | --preview)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--batch --check --lint --answers --home --output --quiet --strict
      --summary --preview --verbose --help --version -b -o -q -v -h -V' -- "$cur"))
    return
  fi
  local IFS=$'\n'
  COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X '!*.[Nn][Ee][Tt]' -- "$cur"))
}
complete -o filenames -F _skelvane skelvane
