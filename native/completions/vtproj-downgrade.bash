# bash completion for vtproj-downgrade: options, and project files for PATH.
_vtproj_downgrade() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --messages)
      _filedir toml
      return
      ;;
    --threads)
      return
      ;;
    -h | --help | -V | --version)
      return
      ;;
  esac

  local i
  for ((i = 1; i < cword; i++)); do
    if [[ ${words[i]} == -- ]]; then
      _filedir vtproj
      return
    fi
  done

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--json --messages --threads --help --version --' -- "$cur"))
    return
  fi
  _filedir vtproj
}
complete -F _vtproj_downgrade vtproj-downgrade
