#!/usr/bin/env bash
# vintrove-cli import beside SQLite's own shell (.import) on the bottles of one sample
# cellar: the cellar is exported once, then each run imports that file into an empty cellar,
# ours through every check and the one transaction, the shell's `.import` into a table of
# its own and one INSERT ... SELECT into the cellar's table. Runs go in turn, and the medians
# are printed with the peak memory (the largest resident size, from GNU time) of each program
# as "NAME: ours X ms, bare Y ms, ratio Z, peak ours A MB, bare B MB".
#
#   bench/import-vs-sqlite3.sh VINTROVE_CLI CELLAR_FOLDER LABEL [RUNS]
set -euo pipefail
cli=$1
folder=$2
label=$3
runs=${4:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" export "$folder" --out "$work/bottles.csv" 2> /dev/null

fields='"Type","Winery","Year","Appelation","PurchasePlace","Cost","Stock","PDate","value",'
fields+='"TasteLocation","Comments","Rating","Mature","Cellar"'

# An empty cellar for each run, made by the program, so both import into the same schema.
empty_cellar() {
    rm -rf "$work/cellar"
    "$cli" sample "$work/cellar" 0 > /dev/null
}

# Runs the command and prints "MILLISECONDS KILOBYTES" (its peak resident size).
measured() {
    local start figures
    start=$(date +%s%N)
    figures=$(/usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1)
    echo "$((($(date +%s%N) - start) / 1000000)) $figures"
}

ours() {
    empty_cellar
    measured "$cli" import "$work/cellar" "$work/bottles.csv"
}

bare() {
    empty_cellar
    measured sqlite3 "$work/cellar/Wine.mdb" \
        ".import --csv $work/bottles.csv incoming" \
        "INSERT INTO cabernet ($fields) SELECT * FROM incoming; DROP TABLE incoming;"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ours_runs=()
bare_runs=()
for ((run = 0; run < runs; run++)); do
    if ((run % 2)); then
        bare_runs+=("$(bare)")
        ours_runs+=("$(ours)")
    else
        ours_runs+=("$(ours)")
        bare_runs+=("$(bare)")
    fi
done
column() { printf '%s\n' "${@:2}" | cut -d' ' -f"$1" | median; }
awk -v name="cli-import-$label" \
    -v ours="$(column 1 "${ours_runs[@]}")" -v bare="$(column 1 "${bare_runs[@]}")" \
    -v ours_kb="$(column 2 "${ours_runs[@]}")" -v bare_kb="$(column 2 "${bare_runs[@]}")" \
    'BEGIN { printf "%s: ours %.1f ms, bare %.1f ms, ratio %.2f, peak ours %.1f MB, bare %.1f MB\n",
             name, ours, bare, ours / bare, ours_kb / 1024, bare_kb / 1024 }'
