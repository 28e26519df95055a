#!/usr/bin/env bash
# Holds every #include in console/ and editor/ to the rules docs/architecture.md gives, so
# that the document cannot drift from the code: which folders' headers (or which single
# headers) the files of each folder may include, and which files are platform code, the
# only ones that may include a system's own headers (<name.h>). Names each include that
# breaks a rule with its file and line, each folder without a rule, and each rule that
# names what is not there.
#
#   bash scripts/ci-layout.sh [TREE]      # TREE: the source tree, this one unless given
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

document=docs/architecture.md
[[ -f "$document" ]] || {
    echo "FAILED: no $document in $PWD"
    exit 1
}
mapfile -t sources < <(find console editor -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | LC_ALL=C sort)

LC_ALL=C awk -v document="$document" '
    function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
    # Every `quoted` word of text, into list (1..n); returns n.
    function quotedWords(text, list,    n) {
        n = 0
        while (match(text, /`[^`]+`/)) {
            list[++n] = substr(text, RSTART + 1, RLENGTH - 2)
            text = substr(text, RSTART + RLENGTH)
        }
        return n
    }
    function folderOf(path) { sub(/[^\/]*$/, "", path); return path }
    function fail(message) { print "FAILED: " message; failures++ }

    # The document: the rows of the two tables, told apart by their headers.
    FILENAME == document {
        if ($0 !~ /^\|/) { table = ""; next }
        split($0, cells, "|")
        first = trim(cells[2])
        if (first == "Files in") { table = "rules"; next }
        if (first == "Platform code") { table = "platform"; next }
        if (first ~ /^-+$/ || table == "") next
        n = quotedWords(cells[3], words)
        if (table == "rules") {
            if (quotedWords(cells[2], ruled) != 1) { fail(document ": a rule names no folder: " $0); next }
            if (!(ruled[1] in rules)) ruleCount++
            rules[ruled[1]] = 1
            for (i = 1; i <= n; i++) { allowed[ruled[1], words[i]] = 1; named[words[i]] = 1 }
            named[ruled[1]] = 1
        } else if (first == "folders") {
            for (i = 1; i <= n; i++) { platformFolder[words[i]] = 1; named[words[i]] = 1 }
        } else if (first == "files ending in") {
            for (i = 1; i <= n; i++) platformSuffix[words[i]] = 1
        }
        next
    }

    # A source file: its folder must have a rule, and each include keep to it.
    FNR == 1 {
        folder = folderOf(FILENAME)
        checked++
        if (!(folder in rules) && !(folder in unruled)) {
            unruled[folder] = 1
            fail(FILENAME ": no rule in " document " for the files in " folder)
        }
        base = FILENAME
        sub(/^.*\//, "", base)
        sub(/\.[^.]*$/, "", base)
        platform = folder in platformFolder
        for (suffix in platformSuffix)
            if (length(base) > length(suffix) && substr(base, length(base) - length(suffix) + 1) == suffix) platform = 1
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        target = $0
        sub(/^[^"]*"/, "", target)
        sub(/".*$/, "", target)
        if (!((folder, target) in allowed) && !((folder, folderOf(target)) in allowed) && folder in rules)
            fail(FILENAME ":" FNR ": includes \"" target "\", which " document " does not allow the files in " folder)
    }
    /^[ \t]*#[ \t]*include[ \t]*<[^>]*\.h>/ && !platform {
        header = $0
        sub(/^[^<]*/, "", header)
        sub(/>.*$/, ">", header)
        fail(FILENAME ":" FNR ": includes the system header " header ", which only platform code may (" document ")")
    }

    END {
        if (ruleCount == 0) fail(document ": no table of what may include what")
        for (path in named)
            if (system("test -e \"" path "\"") != 0) fail(document " names " path ", which is not there")
        if (failures == 0) print "ok: every include of the " checked " files in console/ and editor/ keeps to " document
        exit (failures > 0)
    }
' "$document" "${sources[@]}"
