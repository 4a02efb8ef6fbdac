#!/usr/bin/env bash
# The bash completion file: the subcommands, the options of each and the values of the options that
# take names. bash-completion's helpers are stood in for by the two this file uses, so that the
# test needs no more than bash.
# Usage: completion_test.sh COMPLETION_FILE
set -u
_init_completion()
{
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=("<files ${1:-any}>"); }
compopt() { :; }
# shellcheck source=/dev/null
source "$1"

failures=0
expect() {
    local wanted=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _quorvel
    local got="${COMPREPLY[*]}"
    if [ "$got" = "$wanted" ]; then echo "ok: '$*' -> $got"; else
        echo "FAILED: '$*' gave '$got', not '$wanted'"
        failures=$((failures + 1))
    fi
}
expect "normalize" quorvel no
expect "budget info loudness normalize split-plan --help --version" quorvel ""
expect "--container --codec" quorvel budget --c
expect "mkv mp4 m2ts" quorvel budget --container m
expect "dvd5 dvd5-r dvd9" quorvel budget --target dvd
expect "aac: ac3:" quorvel budget --audio a
expect "mpeg4" quorvel budget --codec mp
expect "<files wav>" quorvel normalize --peak 98 --output-dir out ""
expect "<files -d>" quorvel normalize --output-dir ""
expect "--in-place" quorvel normalize --in
expect "--peaks" quorvel info --pe
expect "--album" quorvel loudness --al
expect "--loudness" quorvel normalize --lo
expect "ffmpeg" quorvel split-plan --tool f
expect "--tool" quorvel split-plan --cap 4GiB --to
expect "--source" quorvel budget --so
[ "$failures" -eq 0 ]
