#!/usr/bin/env bash
# vintrove-cli query and export beside SQLite's own shell (sqlite3 -csv) on one sample
# cellar: the same view printed as CSV by both, the default order, another order and a
# search, the shell given the statement that vintrove-cli compiles; and the export of the
# whole cellar beside the shell printing the same columns. Each run of ours and of the shell
# goes in turn, first one then the other, and the medians are printed as
# "NAME: ours X ms, bare Y ms, ratio Z" lines like the other benchmarks. The shell runs each
# statement as SQLite plans it and, where that is another plan, NOT INDEXED (a scan of the
# table sorted apart, which a plain program may write); the quicker is the bare figure, and
# the line names it and gives the other's beside it.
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

shell() {
    sqlite3 -readonly -csv -header "$database" "$1"
}

plan() {
    sqlite3 -readonly "$database" "EXPLAIN QUERY PLAN $1"
}

# Prints one line of figures for our command (the array ours_command, set by the caller)
# beside SQLite's shell running the statement given.
measure() {
    local name=$1 statement=$2
    local forms=("as planned") statements=("$statement")
    local unindexed=${statement/FROM \"cabernet\"/FROM \"cabernet\" NOT INDEXED}
    if [ "$(plan "$statement")" != "$(plan "$unindexed")" ]; then
        forms+=("NOT INDEXED")
        statements+=("$unindexed")
    fi
    # Both print the same rows: a line count apart would make the figures meaningless.
    local ours_lines bare_lines
    ours_lines=$("${ours_command[@]}" | wc -l)
    for form in "${statements[@]}"; do
        bare_lines=$(shell "$form" | wc -l)
        if [ "$ours_lines" != "$bare_lines" ]; then
            echo "$name: ours printed $ours_lines lines, sqlite3 $bare_lines" >&2
            exit 1
        fi
    done
    local ours=() bare0=() bare1=()
    for ((run = 0; run < runs; run++)); do
        if ((run % 2 == 0)); then ours+=("$(milliseconds "${ours_command[@]}")"); fi
        bare0+=("$(milliseconds shell "${statements[0]}")")
        if ((${#statements[@]} > 1)); then bare1+=("$(milliseconds shell "${statements[1]}")"); fi
        if ((run % 2)); then ours+=("$(milliseconds "${ours_command[@]}")"); fi
    done
    local bare1_median=""
    if ((${#bare1[@]})); then bare1_median=$(printf '%s\n' "${bare1[@]}" | median); fi
    awk -v name="$name" \
        -v ours="$(printf '%s\n' "${ours[@]}" | median)" \
        -v bare0="$(printf '%s\n' "${bare0[@]}" | median)" \
        -v bare1="$bare1_median" \
        -v form0="${forms[0]}" -v form1="${forms[1]:-}" \
        'BEGIN {
            if (bare1 == "") { printf "%s: ours %.1f ms, bare %.1f ms, ratio %.2f\n", name, ours, bare0, ours / bare0; exit }
            best = bare0; bestform = form0; other = bare1; otherform = form1
            if (bare1 < bare0) { best = bare1; bestform = form1; other = bare0; otherform = form0 }
            printf "%s: ours %.1f ms, bare %.1f ms (%s; %s %.1f ms), ratio %.2f\n", name, ours, best, bestform, otherform, other, ours / best
        }'
}

for i in "${!names[@]}"; do
    ours_command=("$cli" query "$folder" "${sources[i]}")
    measure "cli-query-${names[i]}-$label" "${statements[i]}"
done

# vintrove-cli export of the whole cellar in Vintrove's fourteen columns, in the order the
# bottles were entered, beside the shell printing the same columns in the same order.
fields='"Type","Winery","Year","Appelation","PurchasePlace","Cost","Stock","PDate","value",'
fields+='"TasteLocation","Comments","Rating","Mature","Cellar"'
ours_command=("$cli" export "$folder")
measure "cli-export-$label" "SELECT $fields FROM \"cabernet\" ORDER BY \"ID\""
