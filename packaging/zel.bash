# bash completion for zel: commands, their options, the values of the options
# that take one of a few, location names from `zel locations` (of the cache
# directory the line names), and files or directories elsewhere.
# Installed as share/bash-completion/completions/zel.
# shellcheck disable=SC2207  # COMPREPLY=($(compgen ...)), the usual idiom

_zel_global_options="--help --version --cache-dir --host-log --no-checks"

# The options of each command (for `project` and `relocdb`: their subcommands).
_zel_command_options() {
  local run="--report --changes --review --dry-run --strict --quiet --wait"
  case "$1" in
    relocate) echo "--plant --engr --retain-schedule --retain-constr-escalation --retain-engr-escalation $run" ;;
    scale) echo "--money --manhours --capacity --civil-option --engineering-option $run" ;;
    multipliers) echo "--plant --engr" ;;
    compare) echo "--engr --sort --format --output --chart --html --jobs" ;;
    review) echo "--report --output -o" ;;
    diff) echo "--output -o" ;;
    scenarios) echo "--plant --engr --output -o --wait" ;;
    history) echo "--format --changes --review" ;;
    undo | redo) echo "--to --force --wait" ;;
    "project export") echo "--no-history" ;;
    currency) echo "--project" ;;
    locations) echo "--long --format" ;;
    std-voltage) echo "--from --to --units --user" ;;
    "relocdb check") echo "--format" ;;
    "project import" | "relocdb import") echo "--wait" ;;
    "relocdb import-table" | "relocdb set-rates") echo "--dry-run --yes --wait" ;;
    "relocdb history") echo "--format" ;;
    "relocdb undo") echo "--wait" ;;
  esac
}

_zel() {
  local cur prev words cword
  if declare -F _init_completion >/dev/null 2>&1; then
    _init_completion || return
  else
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD - 1]}"
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  fi

  local commands="project relocdb relocate locations code currency std-voltage multipliers scale compare scenarios review diff history undo redo help"
  local command="" subcommand="" cache_dir="" i
  for ((i = 1; i < cword; i++)); do
    case "${words[i]}" in
      --cache-dir) cache_dir="${words[i + 1]}"; ((i++)) ;;
      --cache-dir=*) cache_dir="${words[i]#--cache-dir=}" ;;
      --host-log | --report | --changes | --review | --html | --output | -o | --wait | --plant | --engr | \
        --money | --manhours | --capacity | --civil-option | --engineering-option | --sort | \
        --format | --chart | --project | \
        --from | --to | --units | --user) ((i++)) ;;
      -*) ;;
      *)
        if [ -z "$command" ]; then
          command="${words[i]}"
        elif [ -z "$subcommand" ] && { [ "$command" = project ] || [ "$command" = relocdb ] || [ "$command" = help ]; }; then
          subcommand="${words[i]}"
        fi
        ;;
    esac
  done

  case "$prev" in
    --cache-dir)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --host-log | --report | --changes | --review | --html | --output | -o | --chart)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --project)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --plant | --engr)
      local IFS=$'\n' locations
      if [ -n "$cache_dir" ]; then
        locations="$(zel --cache-dir "$cache_dir" locations 2>/dev/null)"
      else
        locations="$(zel locations 2>/dev/null)"
      fi
      COMPREPLY=($(compgen -W "$locations" -- "${cur^^}"))
      # Names with blanks stay one word.
      for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]="$(printf '%q' "${COMPREPLY[i]}")"; done
      return
      ;;
    --from | --to)
      COMPREPLY=($(compgen -W "50 60" -- "$cur"))
      return
      ;;
    --units)
      COMPREPLY=($(compgen -W "V KV MV" -- "$cur"))
      return
      ;;
    --sort)
      COMPREPLY=($(compgen -W "name code currency frequency wire money manhours productivity engr-rate labour bulk" -- "$cur"))
      return
      ;;
    --format)
      if [ "$command" = relocdb ] && [ "$subcommand" = check ]; then
        COMPREPLY=($(compgen -W "table json" -- "$cur"))
      elif [ "$command" = compare ]; then
        COMPREPLY=($(compgen -W "table csv json xlsx" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "table csv json" -- "$cur"))
      fi
      return
      ;;
    --money | --manhours | --capacity | --civil-option | --engineering-option | --user)
      return
      ;;
  esac

  if [ -z "$command" ]; then
    if [[ "$cur" == -* ]]; then
      COMPREPLY=($(compgen -W "$_zel_global_options" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  if [[ "$cur" == -* ]]; then
    local options
    options="$(_zel_command_options "$command${subcommand:+ $subcommand}")"
    COMPREPLY=($(compgen -W "$options $_zel_global_options" -- "$cur"))
    return
  fi

  case "$command" in
    project)
      if [ -z "$subcommand" ]; then
        COMPREPLY=($(compgen -W "import export" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))  # DIR, then FILE
      fi
      ;;
    relocdb)
      case "$subcommand" in
        "") COMPREPLY=($(compgen -W "import export check export-table import-table set-rates history diff undo" -- "$cur")) ;;
        import | export-table | import-table | set-rates) COMPREPLY=($(compgen -f -- "$cur")) ;;
      esac
      ;;
    relocate | scale | multipliers | compare | scenarios | history | undo | redo)
      COMPREPLY=($(compgen -d -- "$cur"))  # the project directory
      ;;
    diff)
      COMPREPLY=($(compgen -f -- "$cur"))  # A and B: directories or interchange files
      ;;
    help)
      # zel help COMMAND [SUBCOMMAND]: the commands, then those of project and relocdb.
      case "$subcommand" in
        "") COMPREPLY=($(compgen -W "${commands% help}" -- "$cur")) ;;
        project) COMPREPLY=($(compgen -W "import export" -- "$cur")) ;;
        relocdb) COMPREPLY=($(compgen -W "import export check export-table import-table set-rates history diff undo" -- "$cur")) ;;
      esac
      ;;
  esac
}
complete -F _zel zel
