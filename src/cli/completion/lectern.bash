# Completion for lectern in bash: the commands, each command's options, the values of the options
# that take a fixed set, the key names of snapshot --keys, and the files each command reads.
# It needs nothing of the bash-completion package, which loads it from
# share/bash-completion/completions when lectern is first completed.

_lectern_commands="build lint info extract show snapshot html help"

# The options of lectern build that say how a document is read and what it stores, and how the
# findings are reported: build, lint, show, snapshot and html take them all.
_lectern_document_options="--title --notice --encoding --code-page --plain --markup --replace --tabs --colour --direct-video
    --restrict-keys --auto-scroll --bookmark --search --column --save-as --footer --insert-mode
    --color -Werror -w -v --verbose"

_lectern_key_names="Esc Enter Backspace Tab Space Up Down Left Right PgUp PgDn Home End Ins Del
    F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Shift+F1 Ctrl+S Alt+S Ctrl+U Alt+U
    Keypad0 Keypad2 Keypad4 Keypad7 Keypad9 KeypadPoint"

_lectern_options_of() {
    case $1 in
        build | lint) echo "-o --output --force $_lectern_document_options" ;;
        info) echo "--layout --raw" ;;
        extract) echo "-o --output --force --utf-8 --crlf --exact" ;;
        show) echo "--emulate --mono --allow-commands --files --allow-printing --less-keys --mouse -q --quiet $_lectern_document_options" ;;
        snapshot) echo "-o --output --force --format --keys --mono --cursor --time-limit $_lectern_document_options" ;;
        html) echo "-o --output --force --mono $_lectern_document_options" ;;
    esac
    echo "-h --help"
}

# Directories, and the files whose names end in one of the extensions (all files without any).
_lectern_files() {
    local current=$1 extensions=$2 line extension
    compopt -o filenames 2>/dev/null
    while IFS= read -r line; do
        if [[ -d $line || -z $extensions ]]; then
            COMPREPLY+=("$line")
            continue
        fi
        for extension in $extensions; do
            if [[ $line == *.$extension ]]; then
                COMPREPLY+=("$line")
                break
            fi
        done
    done < <(compgen -f -- "$current")
}

# A key list is one word of names separated by blanks: the last name is completed, after what the
# word already holds.
_lectern_keys() {
    local current=${1#[\"\']} before="" name
    if [[ $current == *" "* ]]; then
        before="${current% *} "
        current=${current##* }
    fi
    for name in $(compgen -W "$_lectern_key_names" -- "$current"); do
        COMPREPLY+=("$before$name")
    done
}

_lectern() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]} command="" index
    COMPREPLY=()
    # bash splits "--encoding=u" at the "=": the value is completed as after "--encoding u".
    if [[ $current == = ]]; then
        current=""
    elif [[ $previous == = && $COMP_CWORD -ge 2 ]]; then
        previous=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    for ((index = 1; index < COMP_CWORD; index++)); do
        if [[ ${COMP_WORDS[index]} != -* ]]; then
            command=${COMP_WORDS[index]}
            break
        fi
    done
    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$_lectern_commands -h --help -V --version" -- "$current"))
        return
    fi
    if [[ $command == help ]]; then
        [[ $COMP_CWORD -eq $((index + 1)) ]] && COMPREPLY=($(compgen -W "$_lectern_commands" -- "$current"))
        return
    fi

    case $previous in
        --encoding) COMPREPLY=($(compgen -W "auto utf-8 cp437 latin1 cp1252 cp850 utf-16" -- "$current")); return ;;
        --code-page) COMPREPLY=($(compgen -W "437 850 852 866 737" -- "$current")); return ;;
        --tabs) COMPREPLY=($(compgen -W "keep 2 4 8" -- "$current")); return ;;
        --auto-scroll) COMPREPLY=($(compgen -W "forward backward" -- "$current")); return ;;
        --color) COMPREPLY=($(compgen -W "auto always never" -- "$current")); return ;;
        --format) COMPREPLY=($(compgen -W "png ansi html" -- "$current")); return ;;
        --keys) _lectern_keys "$current"; return ;;
        --bookmark) COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8 9" -- "$current")); return ;;
        --title | --search | --column | --save-as | --footer | --colour | --time-limit) return ;;
        --files) compopt -o dirnames 2>/dev/null; COMPREPLY=($(compgen -d -- "$current")); return ;;
        --notice) _lectern_files "$current" ""; return ;;
        -o | --output)
            case $command in
                build) _lectern_files "$current" "EXE exe" ;;
                snapshot) _lectern_files "$current" "png PNG ansi txt html" ;;
                html) _lectern_files "$current" "html htm" ;;
                *) _lectern_files "$current" "" ;;
            esac
            return ;;
    esac

    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$(_lectern_options_of "$command")" -- "$current"))
        return
    fi
    case $command in
        info | extract) _lectern_files "$current" "EXE exe" ;;
        *) _lectern_files "$current" "" ;;
    esac
}

complete -F _lectern lectern
