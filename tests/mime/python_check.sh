#!/bin/sh
# Composes the message files of the real export and of generated archives with olm-bench and has
# Python's email package read them back (tools/mime_check.py). Run in a zone with summer time so
# that the Date offsets of summer and winter instants are both checked.
# usage: python_check.sh OLM_BENCH SOURCE_DIR REAL_OLM WORK_DIR
set -eu
bench=$1
source=$2
real=$3
work=$4
mkdir -p "$work"
python3 "$source/tools/mime_fixtures.py" checks "$work/mime_checks.olm"
python3 "$source/tools/mime_fixtures.py" many "$work/mime_many.olm" --count 40 --body 3000 --attachment 700
# One member of 31,000,000 bytes named three times, then one of 10,943,040: the first copy and
# the last member fill the message's attachment budget (40 MB) exactly, the other two copies are
# listed without content.
python3 "$source/tools/mime_fixtures.py" repeats "$work/mime_repeats.olm" --count 3 --last 10943040
archives="$real $work/mime_checks.olm $work/mime_many.olm $work/mime_repeats.olm"
# The reader's own generator, when present: its sample export and deflated e-mails.
if [ -f "$source/tools/olmxml.py" ]; then
    python3 "$source/tools/olmxml.py" sample "$work/olmxml_sample.olm"
    python3 "$source/tools/olmxml.py" records-bench "$work/olmxml_bench.olm" --count 60 --deflate
    archives="$archives $work/olmxml_sample.olm $work/olmxml_bench.olm"
fi
# shellcheck disable=SC2086
TZ="CET-1CEST,M3.5.0,M10.5.0/3" python3 "$source/tools/mime_check.py" --bench "$bench" \
    --work "$work" $archives
