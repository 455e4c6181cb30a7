# bash completion for vtproj-downgrade: options, project files and folders
# for PATH.
_vtproj_downgrade() {
  local cur prev words cword
  _init_completion || return

  case $prev in
    --messages)
      _filedir toml
      return
      ;;
    --files-from)
      _filedir
      return
      ;;
    -j | --threads | -h | --help | -V | --version)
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
    COMPREPLY=($(compgen -W '--recursive --files-from --null --skip-existing --json --quiet --messages
      --threads --help --version -r -0 -q -j -h -V --' -- "$cur"))
    return
  fi
  _filedir vtproj
}
complete -F _vtproj_downgrade vtproj-downgrade
