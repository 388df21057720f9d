# bash completion for tallyvane: the command-line pieces, the source codes
# after /src, and the names of the user's download lists after /lst.
#
# A list name may hold blanks and other characters the shell reads, so the
# names are offered with backslashes before them, or as they are when the
# word was begun with a quote.

# The folder of the user's download lists, as the program finds it: "Data"
# beside the program when "Portable.dat" lies there, else
# $XDG_DATA_HOME/Tallyvane (~/.local/share/Tallyvane).
_tallyvane_list_folder() {
    local program=$1 path
    path=$(type -P -- "$program" 2>/dev/null)
    if [[ -n $path ]]; then
        path=$(readlink -f -- "$path" 2>/dev/null) || path=
        if [[ -n $path && -f ${path%/*}/Portable.dat ]]; then
            printf '%s\n' "${path%/*}/Data"
            return
        fi
    fi
    local data=${XDG_DATA_HOME:-}
    [[ $data == /* ]] || data=${HOME:-}/.local/share
    printf '%s\n' "$data/Tallyvane"
}

# Takes the shell's quoting off the word being completed: sets typed to the
# text and quote to the opening quote character when the word begins with
# one (both are the caller's locals).
_tallyvane_unquote() {
    local word=$1 i char
    typed= quote=
    if [[ $word == [\"\']* ]]; then
        quote=${word:0:1}
        typed=${word:1}
        [[ $quote == '"' ]] && typed=${typed//\\\"/\"}
        return
    fi
    for ((i = 0; i < ${#word}; i++)); do
        char=${word:i:1}
        if [[ $char == \\ ]] && ((i + 1 < ${#word})); then
            ((i++))
            char=${word:i:1}
        fi
        typed+=$char
    done
}

# A backslash before every character the shell would read.
_tallyvane_escape() {
    local text=$1 out= i char
    for ((i = 0; i < ${#text}; i++)); do
        char=${text:i:1}
        case $char in
            [[:space:]\\\'\"\$\`\&\;\|\<\>\(\)\*\?\[\]\{\}\~\#\!]) out+=\\$char ;;
            *) out+=$char ;;
        esac
    done
    printf '%s' "$out"
}

_tallyvane() {
    local cur=${COMP_WORDS[COMP_CWORD]} previous=
    ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    if [[ $previous == --report || $previous == --retry ]]; then
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi

    local typed quote candidates=() candidate
    _tallyvane_unquote "$cur"
    local lowered=${typed,,}

    if [[ $lowered == /src,* ]]; then
        for candidate in tiingo av mktdata mktstack eodhd; do
            candidates+=("/src,$candidate")
        done
    elif [[ $lowered == /lst,* ]]; then
        local folder file name
        folder=$(_tallyvane_list_folder "${COMP_WORDS[0]}")
        for file in "$folder"/*" List.csv"; do
            [[ -f $file ]] || continue
            name=${file##*/}
            name=${name% List.csv}
            # The command line is split at "/" and ",": such a name cannot travel on it.
            [[ $name == */* || $name == *,* ]] && continue
            candidates+=("/lst,$name")
        done
    elif [[ -z $typed || $typed == [/-]* ]]; then
        candidates=(/src, /yst /td /date1, /date2, /lst, /fnd, /mkl /help /? --update --report --plan --resume --retry)
    fi

    # Keywords are read in any case: match the typed keyword without regard to case.
    local keyword=${typed%%,*} rest=
    [[ $typed == *,* ]] && rest=${typed#*,}
    local matches=()
    for candidate in "${candidates[@]}"; do
        if [[ $typed == *,* ]]; then
            [[ ${candidate%%,*} == "${keyword,,}" && ${candidate#*,} == "$rest"* ]] || continue
            candidate=$keyword,${candidate#*,}
        else
            [[ ${candidate,,} == "${typed,,}"* ]] || continue
        fi
        matches+=("$candidate")
    done

    for candidate in "${matches[@]}"; do
        if [[ -n $quote ]]; then
            # Inside quotes the shell puts the text after the quote and closes it.
            COMPREPLY+=("$candidate")
        else
            COMPREPLY+=("$(_tallyvane_escape "$candidate")")
        fi
    done
    # A piece that ends in a comma waits for its value.
    if ((${#matches[@]} == 1)) && [[ ${matches[0]} == *, ]]; then
        compopt -o nospace 2>/dev/null
    fi
    return 0
}

complete -F _tallyvane tallyvane
