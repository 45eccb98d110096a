#!/bin/sh
# Brings every translations/kelvarn_<language>.ts up to date with the texts
# that the code passes to tr(): new texts come in unfinished, texts gone from
# the code go. No source locations are kept, so that editing the code moves
# nothing in these files.
#   translations/update.sh           update the files in place
#   translations/update.sh sv ...    the same, and start files for new languages
#   translations/update.sh --check   fail, showing the difference, if the
#                                    files are not up to date
# LUPDATE names the lupdate program, Qt 6's by default.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}

update() {
    (cd "$here/.." && "$lupdate" -silent -I . -locations none -no-obsolete -source-language en \
        app window navigation transfer -ts "$@")
}

if [ "${1:-}" != --check ]; then
    new=""
    for language in "$@"; do new="$new $here/kelvarn_$language.ts"; done
    # lupdate takes a new file's language from its name.
    update "$here"/kelvarn_*.ts $new
    exit
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp "$here"/kelvarn_*.ts "$copy"
update "$copy"/kelvarn_*.ts
status=0
for file in "$here"/kelvarn_*.ts; do
    diff -u "$file" "$copy/${file##*/}" || status=1
done
exit "$status"
