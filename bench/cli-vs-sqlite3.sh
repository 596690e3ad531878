#!/usr/bin/env bash
# vintrove-cli query and export beside SQLite's own shell (sqlite3 -csv) on one sample
# cellar: the same view printed as CSV by both, the default order, another order and a
# search, the shell given the statement that vintrove-cli compiles; and the export of the
# whole cellar beside the shell printing the same columns. Each run of ours and of the shell
# goes in turn, first one then the other, and the medians are printed as
# "NAME: ours X ms, bare Y ms, ratio Z" lines like the other benchmarks.
#
#   bench/cli-vs-sqlite3.sh VINTROVE_CLI CELLAR_FOLDER LABEL [RUNS]
set -euo pipefail
cli=$1
folder=$2
label=$3
runs=${4:-5}
database="$folder/Wine.mdb"

columns='"Type","Winery","Year","Appelation","PurchasePlace","Cost","Stock","PDate","value",'
columns+='"TasteLocation","Comments","Rating","Mature","Cellar","TotalCost","TotalValue"'
select="SELECT $columns FROM \"cabernet\""

names=()
sources=()
statements=()
add_view() {
    names+=("$1")
    sources+=("$2")
    statements+=("$select $3")
}
add_view default "SELECT * FROM cabernet ORDER BY Winery Asc" 'ORDER BY "Winery" ASC, "ID"'
add_view rating-desc "SELECT * FROM cabernet ORDER BY Rating Desc" 'ORDER BY "Rating" DESC, "ID" DESC'
add_view search-winery 'select * from cabernet where winery like "Beau*"order by winery' \
    "WHERE (\"Winery\" LIKE 'Beau%' ESCAPE '\\') ORDER BY \"Winery\" ASC, \"ID\""

milliseconds() {
    local start
    start=$(date +%s%N)
    "$@" > /dev/null
    echo $((($(date +%s%N) - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Prints one line of figures for our command beside SQLite's shell; both are named as
# arrays (ours_command, bare_command) set by the caller.
measure() {
    local name=$1
    # Both print the same rows: a line count apart would make the figures meaningless.
    local ours_lines bare_lines
    ours_lines=$("${ours_command[@]}" | wc -l)
    bare_lines=$("${bare_command[@]}" | wc -l)
    if [ "$ours_lines" != "$bare_lines" ]; then
        echo "$name: ours printed $ours_lines lines, sqlite3 $bare_lines" >&2
        exit 1
    fi
    local ours=() bare=()
    for ((run = 0; run < runs; run++)); do
        if ((run % 2)); then
            bare+=("$(milliseconds "${bare_command[@]}")")
            ours+=("$(milliseconds "${ours_command[@]}")")
        else
            ours+=("$(milliseconds "${ours_command[@]}")")
            bare+=("$(milliseconds "${bare_command[@]}")")
        fi
    done
    awk -v name="$name" \
        -v ours="$(printf '%s\n' "${ours[@]}" | median)" \
        -v bare="$(printf '%s\n' "${bare[@]}" | median)" \
        'BEGIN { printf "%s: ours %.1f ms, bare %.1f ms, ratio %.2f\n", name, ours, bare, ours / bare }'
}

for i in "${!names[@]}"; do
    ours_command=("$cli" query "$folder" "${sources[i]}")
    bare_command=(sqlite3 -readonly -csv -header "$database" "${statements[i]}")
    measure "cli-query-${names[i]}-$label"
done

# vintrove-cli export of the whole cellar in Vintrove's fourteen columns, in the order the
# bottles were entered, beside the shell printing the same columns in the same order.
fields='"Type","Winery","Year","Appelation","PurchasePlace","Cost","Stock","PDate","value",'
fields+='"TasteLocation","Comments","Rating","Mature","Cellar"'
ours_command=("$cli" export "$folder")
bare_command=(sqlite3 -readonly -csv -header "$database" "SELECT $fields FROM \"cabernet\" ORDER BY \"ID\"")
measure "cli-export-$label"
