# What the programs' --help says, for the tests that hold the manual pages and the shell
# completions to it. Sourced by bash scripts.

# The first column of the option lines of "PROGRAM ARGUMENT... --help": its lines that begin
# with two spaces and a dash, read up to the first gap of two spaces.
help_entries()
{
    "$@" --help | sed -n 's/^  \(-[^ ]*\( [^ ]\+\)*\).*/\1/p'
}

# The option names in the entries on standard input, one a line, sorted.
option_names()
{
    tr ', ' '\n\n' | grep -E '^--?([A-Za-z][A-Za-z-]*)?$' | LC_ALL=C sort -u
}

# The options that "PROGRAM ARGUMENT... --help" lists, one a line, sorted.
help_options() { help_entries "$@" | option_names; }

# Those of them that take a value: their entry names it after them.
help_valued_options() { help_entries "$@" | grep ' [^-]' | option_names; }

# The commands that "tessera --help" lists under "Commands:", one a line, sorted.
help_commands()
{
    "$1" --help | sed -n '/^Commands:$/,/^$/s/^  \([a-z]\+\) .*/\1/p' | LC_ALL=C sort -u
}

# Fails unless the sorted lists $2 (what "$1" documents) and $4 (what "$3" documents) hold
# the same names; says which names only one side has.
same_names()
{
    local only1 only3
    only1=$(LC_ALL=C comm -23 <(printf '%s\n' "$2") <(printf '%s\n' "$4") | tr '\n' ' ')
    only3=$(LC_ALL=C comm -13 <(printf '%s\n' "$2") <(printf '%s\n' "$4") | tr '\n' ' ')
    [[ -z $only1 ]] || echo "in $1 but not in $3: $only1" >&2
    [[ -z $only3 ]] || echo "in $3 but not in $1: $only3" >&2
    [[ -z $only1 && -z $only3 ]]
}
