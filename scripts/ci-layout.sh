#!/usr/bin/env bash
# Holds every #include in console/ and editor/ to the rules docs/architecture.md gives, so
# that the document cannot drift from the code: which folders' headers (or which single
# headers) the files of each folder may include; and which folders hold platform code,
# the only files that may include a system's own headers (<name.h>) or compile anything
# conditionally, and the only ones named for a platform (the last part of a platform
# folder's path names its platform). Names each include or conditional that breaks a rule
# with its file and line, each file named for a platform outside its folder, each folder
# without a rule, each folder named for a platform that is not listed as one, and each
# rule that names what is not there.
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
    function lastPart(folder) { sub(/\/$/, "", folder); sub(/^.*\//, "", folder); return folder }
    # Whether name, the base name of a file, is named for a platform: its first word is
    # the name of one (windowsBackend), or another of its words (fileSystemWindows). Words
    # are told apart by their capitals, so windowSize names no platform.
    function namedForPlatform(name,    platform, word) {
        for (platform in platformName) {
            word = toupper(substr(platform, 1, 1)) substr(platform, 2)
            if (name ~ ("^" platform "([A-Z0-9_]|$)") || name ~ (word "([A-Z0-9_]|$)")) return 1
        }
        return 0
    }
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
            for (i = 1; i <= n; i++) {
                platformFolder[words[i]] = 1
                named[words[i]] = 1
                platformName[tolower(lastPart(words[i]))] = 1
            }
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
        if (!platform && namedForPlatform(base))
            fail(FILENAME ": named for a platform, outside the platform folders of " document)
        if (!platform && (tolower(lastPart(folder)) in platformName) && !(folder in unlisted)) {
            unlisted[folder] = 1
            fail(folder ": named for a platform, and not among the platform folders of " document)
        }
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
    /^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)([ \t(!]|$)/ && !platform {
        fail(FILENAME ":" FNR ": compiles conditionally, which only platform code may (" document ")")
    }

    END {
        if (ruleCount == 0) fail(document ": no table of what may include what")
        for (path in named)
            if (system("test -e \"" path "\"") != 0) fail(document " names " path ", which is not there")
        if (failures == 0) print "ok: every include of the " checked " files in console/ and editor/ keeps to " document
        exit (failures > 0)
    }
' "$document" "${sources[@]}"
