# shellcheck shell=bash disable=SC2154  # scratch: each table's folder, set by cases_pass
# The tables of cases of .ci/lib/checks.sh: cases_NAME for each check NAME
# (the lint lane holds the two files to that), run by cases_pass. Each
# makes what it reads in its own scratch folder, so that a fact it expects
# names its files from there. Defines functions only.

# ---- Inputs the tables share ---------------------------------------------------

# A C program built by gcc with FLAGS: it copies a size known only at run
# time into a buffer of known size (fortify's __memcpy_chk) and has a
# local array (the stack protector's).  Usage: program NAME FLAGS...
program() {
    local name=$1
    shift
    printf '%s\n' '#include <string.h>' 'char b[16];' \
        'int main(int c, char **v) { char local[64]; memcpy(local, v[0], (size_t)c); memcpy(b, local, (size_t)c);' \
        '    return b[1] + local[2]; }' >"$scratch/program.c"
    gcc -O2 "$@" -o "$scratch/$name" "$scratch/program.c"
}
# shellcheck disable=SC2054  # the commas are the linker's
hardened=(-fPIE -pie -fstack-protector-all -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

# A .deb of one control file, depending on DEPENDS (none when empty).
# Usage: deb_of_control DEPENDS OUTPUT
deb_of_control() {
    rm -rf "$2" "$scratch/control-deb" && mkdir -p "$scratch/control-deb/DEBIAN"
    {
        printf '%s\n' 'Package: other' 'Version: 1' 'Architecture: all' 'Maintainer: nobody <nobody@example.org>'
        [ -z "$1" ] || echo "Depends: $1"
        echo 'Description: a package that depends on another library'
    } >"$scratch/control-deb/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$scratch/control-deb" "$2" >/dev/null
}

# An archive (.tar.gz or .zip, by its name) of the tree TREE, with the
# modes it has; of no entry at all where TREE is empty.
# Usage: archive_of TREE ARCHIVE [BSDTAR_ARGS...]
archive_of() {
    local tree=$1 out
    out=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    shift 2
    if [ -z "$(ls -A "$tree")" ]; then
        bsdtar -a "$@" -cf "$out" -T /dev/null
    else
        (cd "$tree" && bsdtar -a "$@" -cf "$out" -- *)
    fi
}

# ---- Text -------------------------------------------------------------------------

cases_says() {
    printf '%s\n' 'a is linked: static-pie' 'A_STATIC:BOOL=ON' >"$scratch/log"
    : >"$scratch/empty"
    passes "text on a line of its own" "log says: a is linked: static-pie" says "$scratch/log" "a is linked: static-pie"
    passes "text within a line" "log says: linked: static" says "$scratch/log" "linked: static"
    rejects "text that is not there" "does not say: a is linked: dynamic" says "$scratch/log" "a is linked: dynamic"
    rejects "text across two lines" "does not say" says "$scratch/log" "static-pie A_STATIC"
    rejects "text as a pattern (a dot)" "does not say" says "$scratch/log" "a is linked. static-pie"
    rejects "an empty file" "does not say" says "$scratch/empty" "a"
    rejects "a file never made" "does not exist" says "$scratch/no-such-log" "a"
    rejects "no text" "no text to look for" says "$scratch/log" ""
    rejects "no arguments" "no text to look for" says
}

cases_says_not() {
    printf '%s\n' 'a is linked: static-pie' >"$scratch/log"
    : >"$scratch/empty"
    passes "text that is not there" "log does not say: A_STATIC:" says_not "$scratch/log" "A_STATIC:"
    rejects "text that is there" "log says: static-pie" says_not "$scratch/log" "static-pie"
    passes "text that begins with dashes, not there" "log does not say: -- A_STATIC:" \
        says_not "$scratch/log" "-- A_STATIC:"
    printf '%s\n' '-- A_STATIC: ON' >"$scratch/dashes"
    rejects "text that begins with dashes, there" "dashes says: -- A_STATIC:" says_not "$scratch/dashes" "-- A_STATIC:"
    rejects "an empty file, which says nothing at all" "is empty" says_not "$scratch/empty" "A_STATIC:"
    rejects "a file never made" "does not exist" says_not "$scratch/no-such-log" "A_STATIC:"
    rejects "no text" "no text to look for" says_not "$scratch/log" ""
}

cases_has_line() {
    printf '%s\n' 'A_STATIC:BOOL=ON' 'CMAKE_BUILD_TYPE:STRING=Release' >"$scratch/cache"
    passes "a whole line" "cache has the line: A_STATIC:BOOL=ON" has_line "$scratch/cache" "A_STATIC:BOOL=ON"
    rejects "the start of a line only" "has no line: A_STATIC:BOOL=O" has_line "$scratch/cache" "A_STATIC:BOOL=O"
    rejects "a line that only contains it" "has no line: BUILD_TYPE:STRING=Release" \
        has_line "$scratch/cache" "BUILD_TYPE:STRING=Release"
    rejects "a line as a pattern (a dot)" "has no line: A_STATIC:BOOL.ON" has_line "$scratch/cache" "A_STATIC:BOOL.ON"
    rejects "a file never made" "does not exist" has_line "$scratch/no-such-cache" "A_STATIC:BOOL=ON"
    rejects "no line" "no line to look for" has_line "$scratch/cache" ""
}

cases_same_bytes() {
    echo one >"$scratch/a"
    echo one >"$scratch/b"
    echo two >"$scratch/c"
    : >"$scratch/empty"
    : >"$scratch/empty-too"
    passes "two files of the same bytes" "a and b are the same bytes" same_bytes "$scratch/a" "$scratch/b"
    rejects "files that differ by a byte" "a and $scratch/c differ" same_bytes "$scratch/a" "$scratch/c"
    rejects "a file and itself" "are the same file" same_bytes "$scratch/a" "$scratch/a"
    rejects "a file and a link to it" "are the same file" same_bytes "$scratch/a" "$scratch/../$(basename "$scratch")/a"
    rejects "two empty files" "is empty" same_bytes "$scratch/empty" "$scratch/empty-too"
    rejects "the first never made" "does not exist" same_bytes "$scratch/no-such-a" "$scratch/b"
    rejects "the second never made" "does not exist" same_bytes "$scratch/a" "$scratch/no-such-b"
    rejects "one file" "two files to compare, not 1" same_bytes "$scratch/a"
}

cases_differ() {
    echo one >"$scratch/a"
    echo one >"$scratch/b"
    echo two >"$scratch/c"
    : >"$scratch/empty"
    passes "files that differ" "a and c differ" differ "$scratch/a" "$scratch/c"
    rejects "files of the same bytes" "are the same bytes" differ "$scratch/a" "$scratch/b"
    rejects "a file and itself" "are the same file" differ "$scratch/a" "$scratch/a"
    rejects "a file against an empty one" "is empty" differ "$scratch/a" "$scratch/empty"
    rejects "the first never made" "does not exist" differ "$scratch/no-such-a" "$scratch/c"
    rejects "the second never made, which cmp takes for a difference" "does not exist" \
        differ "$scratch/a" "$scratch/no-such-c"
    rejects "three files" "two files to compare, not 3" differ "$scratch/a" "$scratch/b" "$scratch/c"
}

# ---- The program's answer ------------------------------------------------------------

cases_answers_example() {
    passes "the answer" "the example's run answers the example" answers_example "the example's run" "1 5 9 13 "
    rejects "the answer without its last space" "printed '1 5 9 13'" answers_example "a run" "1 5 9 13"
    rejects "the answer with a line end" "not '1 5 9 13 '" answers_example "a run" $'1 5 9 13 \n'
    rejects "the answer and more" "not '1 5 9 13 '" answers_example "a run" "1 5 9 13 17 "
    rejects "nothing printed" "printed ''" answers_example "a run" ""
    rejects "no name for what printed it" "what printed it" answers_example "" "1 5 9 13 "
    rejects "one argument" "what printed it" answers_example "1 5 9 13 "
}

cases_unpacked_answers() {
    mkdir -p "$scratch/right/usr/bin" "$scratch/wrong/usr/bin" "$scratch/unrunnable/usr/bin"
    printf '%s\n' '#!/bin/sh' 'read -r y k n; [ "$y $k $n" = "7 4 20" ] && printf "1 5 9 13 \n"' >"$scratch/right/usr/bin/a"
    printf '%s\n' '#!/bin/sh' 'echo "1 5 9 13"' >"$scratch/wrong/usr/bin/a"
    cp "$scratch/right/usr/bin/a" "$scratch/unrunnable/usr/bin/a"
    chmod +x "$scratch/right/usr/bin/a" "$scratch/wrong/usr/bin/a"
    passes "a program that answers" "right/usr/bin/a answers the example" unpacked_answers "$scratch/right" usr/bin/a
    rejects "a program that answers wrongly" "printed '1 5 9 13'" unpacked_answers "$scratch/wrong" usr/bin/a
    rejects "a program no one may run" "has no program usr/bin/a" unpacked_answers "$scratch/unrunnable" usr/bin/a
    rejects "a program not in the tree" "has no program usr/bin/b" unpacked_answers "$scratch/right" usr/bin/b
    rejects "a folder for the program" "has no program usr/bin" unpacked_answers "$scratch/right" usr/bin
    rejects "a tree never made" "has no program" unpacked_answers "$scratch/no-such-tree" usr/bin/a
    rejects "no path" "the program's path" unpacked_answers "$scratch/right"
}

# ---- Packages ---------------------------------------------------------------------------

cases_has_files() {
    local find_listing deb_listing
    find_listing=$'./bin/a\n./share/man/man1/a.1\n./share/doc/a/README.md'
    deb_listing='-rwxr-xr-x root/root 1000 2027-01-01 00:00 ./usr/bin/a'
    passes "files listed by find" "the install holds bin/a share/man/man1/a.1" \
        has_files "the install" bin/a share/man/man1/a.1 <<<"$find_listing"
    passes "a file at the end of a listing's line" "the .deb holds ./usr/bin/a" has_files "the .deb" ./usr/bin/a <<<"$deb_listing"
    passes "a file below a folder of the archive" "the .zip holds /a.exe" has_files "the .zip" /a.exe <<<"a-1.1.0-win64/a.exe"
    rejects "a file whose name only begins the listed one" "the install lacks bin/a" \
        has_files "the install" bin/a <<<"./bin/ab"
    rejects "a file whose name only ends it" "lacks bin/a" has_files "the install" bin/a <<<"./sbin/a"
    rejects "a name as a pattern (a dot)" "lacks share/man/man1/a.1" \
        has_files "the install" share/man/man1/a.1 <<<"./share/man/man1/a11"
    rejects "the second file missing" "lacks share/doc/a/LICENSE" \
        has_files "the install" bin/a share/doc/a/LICENSE <<<"$find_listing"
    rejects "an empty listing" "the listing is empty" has_files "the install" bin/a <<<""
    rejects "no path" "the paths to look for" has_files "the install" <<<"$find_listing"
    rejects "no name for the listing" "what is listed" has_files "" bin/a <<<"$find_listing"
}

cases_archive_modes() {
    local top=a-0-Linux
    mkdir -p "$scratch/good/$top/bin" "$scratch/good/$top/share" "$scratch/none"
    echo program >"$scratch/good/$top/bin/a"
    echo text >"$scratch/good/$top/share/README"
    chmod 0755 "$scratch/good/$top" "$scratch/good/$top/bin/a" "$scratch/good/$top/bin" "$scratch/good/$top/share"
    chmod 0644 "$scratch/good/$top/share/README"
    cp -a "$scratch/good" "$scratch/bad"
    chmod 0644 "$scratch/bad/$top/bin/a"
    cp -a "$scratch/good" "$scratch/wide"
    chmod 0664 "$scratch/wide/$top/share/README"
    archive_of "$scratch/good" "$scratch/good.tar.gz"
    archive_of "$scratch/bad" "$scratch/bad.tar.gz"
    archive_of "$scratch/wide" "$scratch/wide.zip"
    archive_of "$scratch/none" "$scratch/none.tar.gz"
    passes "the modes a user needs" "good.tar.gz: /bin/a and the folders 0755, every other entry 0644" \
        archive_modes "$scratch/good.tar.gz" /bin/a
    rejects "a program no user can run" "entries above have the wrong mode" archive_modes "$scratch/bad.tar.gz" /bin/a
    rejects "a file the group may write" "entries above have the wrong mode" archive_modes "$scratch/wide.zip" /bin/a
    rejects "another program named" "entries above have the wrong mode" archive_modes "$scratch/good.tar.gz" /bin/b
    rejects "an archive of no entries" "has no entries" archive_modes "$scratch/none.tar.gz" /bin/a
    rejects "an archive never made" "does not exist" archive_modes "$scratch/no-such.tar.gz" /bin/a
    rejects "a file that is no archive" "cannot be listed" archive_modes "$scratch/good/$top/share/README" /bin/a
    rejects "no program" "the archive and its program" archive_modes "$scratch/good.tar.gz"
}

cases_stripped_as_dh_strips() {
    program unstripped
    strip -o "$scratch/with-comment" "$scratch/unstripped"  # strip alone keeps .comment
    strip --remove-section=.comment -o "$scratch/stripped" "$scratch/unstripped"
    echo text >"$scratch/text"
    passes "symbols and .comment gone" "stripped is stripped as dh_strip strips" stripped_as_dh_strips "$scratch/stripped"
    rejects "a program with its symbols" "is not stripped as dh_strip strips" stripped_as_dh_strips "$scratch/unstripped"
    rejects "a program with .comment" "is not stripped as dh_strip strips" stripped_as_dh_strips "$scratch/with-comment"
    rejects "a program never made" "does not exist" stripped_as_dh_strips "$scratch/no-such-program"
    rejects "a file that is no program" "is no ELF file" stripped_as_dh_strips "$scratch/text"
}

cases_has_no_symbols() {
    program unstripped
    strip -o "$scratch/stripped" "$scratch/unstripped"
    echo text >"$scratch/text"
    passes "a stripped program" "stripped has no symbols" has_no_symbols "$scratch/stripped"
    rejects "a program with its symbols" "is not stripped" has_no_symbols "$scratch/unstripped"
    rejects "a program never made" "does not exist" has_no_symbols "$scratch/no-such-program"
    rejects "a file that is no program" "is no ELF file" has_no_symbols "$scratch/text"
}

cases_pe_stripped() {
    echo 'int main(void) { return 0; }' >"$scratch/plain.c"
    x86_64-w64-mingw32-gcc -O2 -o "$scratch/a.exe" "$scratch/plain.c"
    x86_64-w64-mingw32-strip -o "$scratch/stripped.exe" "$scratch/a.exe"
    program elf
    passes "a stripped a.exe" "stripped.exe has no symbols" pe_stripped "$scratch/stripped.exe"
    rejects "an unstripped a.exe" "has its symbols" pe_stripped "$scratch/a.exe"
    rejects "an ELF program" "is no PE file" pe_stripped "$scratch/elf"
    rejects "a program never made" "does not exist" pe_stripped "$scratch/no-such.exe"
}

cases_pe_unstamped() {
    echo 'int main(void) { return 0; }' >"$scratch/plain.c"
    x86_64-w64-mingw32-gcc -O2 -Wl,--no-insert-timestamp -o "$scratch/unstamped.exe" "$scratch/plain.c"
    env -u SOURCE_DATE_EPOCH x86_64-w64-mingw32-strip -o "$scratch/stamped.exe" "$scratch/unstamped.exe"
    printf 'MZ%058d' 0 >"$scratch/no-pe-header.exe"
    program elf
    passes "an a.exe linked without a time stamp" "unstamped.exe is stamped 0" pe_unstamped "$scratch/unstamped.exe"
    rejects "an a.exe stripped now, which stamps it" "not 0" pe_unstamped "$scratch/stamped.exe"
    rejects "an MZ file with no PE header" "has no PE header" pe_unstamped "$scratch/no-pe-header.exe"
    rejects "an ELF program" "is no PE image" pe_unstamped "$scratch/elf"
    rejects "a program never made" "does not exist" pe_unstamped "$scratch/no-such.exe"
}

cases_declares_libc() {
    local other
    deb_of_control 'libc6 (>= 2.34)' "$scratch/libc.deb"
    passes "a .deb that depends on libc6" "libc.deb depends on libc6" declares_libc "$scratch/libc.deb"
    deb_of_control 'libstdc++6 (>= 12), libc6 (>= 2.34)' "$scratch/second.deb"
    passes "libc6 second among two" "second.deb depends on libc6" declares_libc "$scratch/second.deb"
    for other in '' 'libstdc++6 (>= 12)' 'libc6-dev' 'xlibc6'; do
        deb_of_control "$other" "$scratch/other.deb"
        rejects "a .deb that depends on '$other'" "declares no libc6" declares_libc "$scratch/other.deb"
    done
    echo text >"$scratch/text"
    rejects "a file that is no .deb" "is no .deb" declares_libc "$scratch/text"
    rejects "a .deb never made" "does not exist" declares_libc "$scratch/no-such.deb"
}

# A .deb that lintian --pedantic passes; with OVERRIDE, without its man
# page and with an override file of that line for what lintian then
# says; with "-", without its man page and with no override file, which
# lintian warns of.  Usage: passing_deb OUTPUT [OVERRIDE|-]
passing_deb() {
    local root=$scratch/passing doc
    rm -rf "$root"
    doc=$root/usr/share/doc/other
    mkdir -p "$root/DEBIAN" "$doc" "$root/usr/bin" "$root/usr/share/man/man1"
    if [ "${2:-}" = - ]; then
        :
    elif [ -n "${2:-}" ]; then
        mkdir -p "$root/usr/share/lintian/overrides"
        printf '%s\n' '# a reason' "$2" >"$root/usr/share/lintian/overrides/other"
        chmod 0644 "$root/usr/share/lintian/overrides/other"
    else
        printf '%s\n' '.TH OTHER 1' '.SH NAME' 'other \- a command' | gzip -9n >"$root/usr/share/man/man1/other.1.gz"
        chmod 0644 "$root/usr/share/man/man1/other.1.gz"
    fi
    printf '%s\n' 'Package: other' 'Version: 1.0' 'Architecture: all' 'Maintainer: nobody <nobody@example.org>' \
        'Section: utils' 'Priority: optional' 'Description: package that lintian passes' \
        ' It holds a script and nothing else, to show what lintian lets through.' >"$root/DEBIAN/control"
    printf '%s\n' '#!/bin/sh' 'echo other' >"$root/usr/bin/other"
    chmod 0755 "$root/usr/bin/other"
    printf '%s\n' 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' 'Upstream-Name: other' '' \
        'Files: *' 'Copyright: 2027 nobody' 'License: MIT' ' Permission is hereby granted.' >"$doc/copyright"
    printf '%s\n' 'other (1.0) unstable; urgency=medium' '' '  * A change.' '' \
        ' -- nobody <nobody@example.org>  Sun, 03 Jan 2027 00:00:00 +0000' | gzip -9n >"$doc/changelog.gz"
    find "$root" -type d -exec chmod 0755 {} +
    chmod 0644 "$doc/copyright" "$doc/changelog.gz" "$root/DEBIAN/control"
    # The files' own times, not an old SOURCE_DATE_EPOCH's, which lintian calls ancient.
    env -u SOURCE_DATE_EPOCH dpkg-deb --root-owner-group -b "$root" "$1" >/dev/null
}
cases_lintian_passes() {
    passing_deb "$scratch/passing.deb"
    deb_of_control "" "$scratch/no-copyright.deb"
    passes "a .deb with what Debian asks" "lintian passes passing.deb, overriding only nothing" \
        lintian_passes "$scratch/passing.deb"
    passing_deb "$scratch/overridden.deb" "other: no-manual-page [usr/bin/other]"
    passes "one whose override file sets a tag aside, which is said" \
        "lintian passes overridden.deb, overriding only no-manual-page" lintian_passes "$scratch/overridden.deb"
    rejects "a .deb with no copyright file" "lintian fails" lintian_passes "$scratch/no-copyright.deb"
    passing_deb "$scratch/warned.deb" -
    rejects "a .deb lintian warns of, and of nothing worse" "lintian fails" lintian_passes "$scratch/warned.deb"
    rejects "a .deb never made" "does not exist" lintian_passes "$scratch/no-such.deb"
}

cases_group_writable() {
    (umask 002 && : >"$scratch/umask-002")
    (umask 022 && : >"$scratch/umask-022")
    passes "a file written at umask 002" "umask-002 is group-writable" group_writable "$scratch/umask-002"
    rejects "a file written at umask 022" "is not group-writable" group_writable "$scratch/umask-022"
    rejects "a file never made" "does not exist" group_writable "$scratch/no-such-file"
}

cases_owned_by_root() {
    mkdir -p "$scratch/tree/bin" "$scratch/none"
    echo program >"$scratch/tree/bin/a"
    archive_of "$scratch/tree" "$scratch/root.tar.gz" --uid 0 --gid 0
    archive_of "$scratch/tree" "$scratch/nobody.zip" --uid 65534 --gid 65534
    archive_of "$scratch/tree" "$scratch/group.tar.gz" --uid 0 --gid 100
    archive_of "$scratch/tree" "$scratch/owner.tar.gz" --uid 1000 --gid 0
    archive_of "$scratch/none" "$scratch/none.tar.gz" --uid 0 --gid 0
    passes "every entry 0:0" "root.tar.gz: every entry owned by 0:0" owned_by_root "$scratch/root.tar.gz"
    rejects "entries owned by nobody" "are not owned by 0:0" owned_by_root "$scratch/nobody.zip"
    rejects "entries of group 100" "are not owned by 0:0" owned_by_root "$scratch/group.tar.gz"
    rejects "entries of owner 1000, group 0" "are not owned by 0:0" owned_by_root "$scratch/owner.tar.gz"
    rejects "an archive of no entries" "has no entries" owned_by_root "$scratch/none.tar.gz"
    rejects "an archive never made" "does not exist" owned_by_root "$scratch/no-such.tar.gz"
}

cases_zip_times_in_utc() {
    local epoch
    mkdir -p "$scratch/tree"
    echo program >"$scratch/tree/a.exe"
    # 1700000000: 14 November 2023, 22:13:20 UTC; 1767571200: 5 January 2026, 0:00, a day of one digit.
    for epoch in 1700000000 1767571200; do
        touch -d "@$epoch" "$scratch/tree/a.exe" "$scratch/tree"
        (cd "$scratch/tree" && TZ=UTC bsdtar -a -cf "../utc-$epoch.zip" .)
        (cd "$scratch/tree" && TZ=Pacific/Kiritimati bsdtar -a -cf "../kiritimati-$epoch.zip" .)
        passes "times of SOURCE_DATE_EPOCH $epoch in UTC" "utc-$epoch.zip: every time SOURCE_DATE_EPOCH in UTC" \
            env SOURCE_DATE_EPOCH=$epoch bash -c 'source .ci/lib/checks.sh; zip_times_in_utc "$1"' _ "$scratch/utc-$epoch.zip"
        rejects "times of $epoch in Kiritimati" "(UTC)" \
            env SOURCE_DATE_EPOCH=$epoch bash -c 'source .ci/lib/checks.sh; zip_times_in_utc "$1"' _ "$scratch/kiritimati-$epoch.zip"
    done
    rejects "another SOURCE_DATE_EPOCH" "not 2023 Nov 14 22:13:22 (UTC)" \
        env SOURCE_DATE_EPOCH=1700000003 bash -c 'source .ci/lib/checks.sh; zip_times_in_utc "$1"' _ "$scratch/utc-1700000000.zip"
    rejects "no SOURCE_DATE_EPOCH" "SOURCE_DATE_EPOCH is not set" \
        env -u SOURCE_DATE_EPOCH bash -c 'source .ci/lib/checks.sh; zip_times_in_utc "$1"' _ "$scratch/utc-1700000000.zip"
    rejects "a file that is no .zip" "is no .zip zipinfo reads" \
        env SOURCE_DATE_EPOCH=1700000000 bash -c 'source .ci/lib/checks.sh; zip_times_in_utc "$1"' _ "$scratch/tree/a.exe"
    rejects "a .zip never made" "does not exist" zip_times_in_utc "$scratch/no-such.zip"
}

cases_same_packages() {
    local set
    for set in a b c; do
        mkdir -p "$scratch/$set/build-linux" "$scratch/$set/build-windows"
        echo deb >"$scratch/$set/build-linux/a-cli_1_amd64.deb"
        echo tgz >"$scratch/$set/build-linux/a-1-Linux-x86_64.tar.gz"
        echo zip >"$scratch/$set/build-windows/a-1-win64.zip"
    done
    echo other >"$scratch/c/build-windows/a-1-win64.zip"
    mkdir -p "$scratch/d/build-linux"
    cp "$scratch/a/build-linux/"* "$scratch/d/build-linux"
    passes "two sets of the same bytes" "the packages of a and b are the same bytes" same_packages "$scratch/a" "$scratch/b"
    rejects "a .zip that differs" "differ" same_packages "$scratch/a" "$scratch/c"
    rejects "a set without its .zip" "no package" same_packages "$scratch/d" "$scratch/a"
    rejects "the other set without its .zip" "differ" same_packages "$scratch/a" "$scratch/d"
    rejects "a set and itself" "are the same folder" same_packages "$scratch/a" "$scratch/a"
    rejects "a set never made" "two folders of packages" same_packages "$scratch/a" "$scratch/no-such-set"
    rejects "one set" "two folders of packages" same_packages "$scratch/a"
}

# ---- The program, as built -----------------------------------------------------------

# A build as hardened_as_distributions_harden reads one: its program a
# and the LastTest.log of its tests, where Hardening.Executable said FACTS
# of a.  Usage: read_build DIR FACTS
read_build() {
    mkdir -p "$1/Testing/Temporary"
    printf '%s\n' "-- $PWD/$1/a: $2" "-- the probe built alike: $2; its preprocessor: glibc" >"$1/Testing/Temporary/LastTest.log"
}
cases_hardened_as_distributions_harden() {
    local build
    for build in good unfortified lazy no-ibt unread link-first; do mkdir -p "$scratch/$build"; done
    program good/a "${hardened[@]}" -fcf-protection
    program unfortified/a -fPIE -pie -fstack-protector-all -U_FORTIFY_SOURCE -Wl,-z,relro -Wl,-z,now -fcf-protection
    program lazy/a -fPIE -pie -fstack-protector-all -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,lazy -fcf-protection
    cp "$scratch/good/a" "$scratch/no-ibt/a"
    cp "$scratch/good/a" "$scratch/unread/a"
    cp "$scratch/good/a" "$scratch/link-first/a"
    for build in good unfortified lazy; do read_build "$scratch/$build" "dynamic-pie relro now noexecstack protector fortify ibt"; done
    read_build "$scratch/no-ibt" "dynamic-pie relro now noexecstack protector fortify"
    # ctest -j writes each test's output as it ends: Link.AsConfigureSaid's
    # line on a, which ends sooner, can come first.
    read_build "$scratch/link-first" "dynamic-pie relro now noexecstack protector fortify ibt"
    sed -i "1i -- $PWD/$scratch/link-first/a: dynamic-pie, as configure said" "$scratch/link-first/Testing/Temporary/LastTest.log"
    if [ "$(uname -m)" = x86_64 ] && startup_files_lack_cet; then
        passes "a hardened program, its own code with IBT's landing pads" \
            "hardening-check passes good/a, whose startup files have no control-flow protection, and a's own code has it" \
            hardened_as_distributions_harden "$scratch/good"
        rejects "a's own code without them, where the program cannot show it" "its own code has no landing pads of IBT" \
            hardened_as_distributions_harden "$scratch/no-ibt"
        rejects "a build whose tests did not read a" "does not exist" hardened_as_distributions_harden "$scratch/unread"
        passes "Hardening.Executable's reading after Link.AsConfigureSaid's line" \
            "hardening-check passes link-first/a, whose startup files have no control-flow protection, and a's own code has it" \
            hardened_as_distributions_harden "$scratch/link-first"
    else
        passes "a hardened program" "hardening-check passes good/a" hardened_as_distributions_harden "$scratch/good"
    fi
    # Where the startup files have it (Ubuntu's, Fedora's), the program's own control-flow protection counts.
    rejects "a program without control-flow protection, where the startup files have it" "Control flow integrity: no" \
        bash -c 'source .ci/lib/checks.sh; startup_files_lack_cet() { return 1; }; hardened_as_distributions_harden "$1"' \
        _ "$scratch/good"
    rejects "a program not fortified" "hardening-check fails" hardened_as_distributions_harden "$scratch/unfortified"
    rejects "a program bound lazily" "hardening-check fails" hardened_as_distributions_harden "$scratch/lazy"
    rejects "a build never made" "does not exist" hardened_as_distributions_harden "$scratch/no-such-build"
}

cases_linked_as_said() {
    mkdir -p "$scratch/static-pie" "$scratch/said-dynamic" "$scratch/silent" "$scratch/uncached"
    program static-pie/a -fPIE -static-pie
    for build in said-dynamic silent uncached; do cp "$scratch/static-pie/a" "$scratch/$build/a"; done
    echo 'A_LINKED_AS:INTERNAL=static-pie' >"$scratch/static-pie/CMakeCache.txt"
    echo 'A_LINKED_AS:INTERNAL=dynamic-pie' >"$scratch/said-dynamic/CMakeCache.txt"
    echo 'A_STATIC:BOOL=ON' >"$scratch/silent/CMakeCache.txt"
    program dynamic -fPIE -pie
    passes "a static PIE, as configure said" "static-pie/a is static-pie, as configure said" \
        linked_as_said readelf "$scratch/static-pie"
    rejects "a static PIE where configure said a dynamic one" "configure said dynamic-pie" \
        linked_as_said readelf "$scratch/said-dynamic"
    rejects "another program than the build's" "configure said static-pie" \
        linked_as_said readelf "$scratch/static-pie" "$scratch/dynamic"
    rejects "configure said nothing" "configure said nothing of how a is linked" linked_as_said readelf "$scratch/silent"
    rejects "no cache" "does not exist" linked_as_said readelf "$scratch/uncached"
    rejects "a build never made" "does not exist" linked_as_said readelf "$scratch/no-such-build"
    rejects "no build" "readelf and the build" linked_as_said readelf
}

# A Mach-O header of 32 bytes, as file reads one: 64-bit, CPU type CPU,
# file type TYPE and flags FLAGS, in little-endian order.
# Usage: mach_o_header FILE CPU SUBTYPE TYPE FLAGS
mach_o_header() {
    local number word bytes=""
    for number in 4277009103 "$2" "$3" "$4" 0 0 "$5" 0; do  # magic 0xfeedfacf
        word=$number
        for _ in 1 2 3 4; do
            bytes+=$(printf '\\%03o' $((word & 255)))
            word=$((word >> 8))
        done
    done
    # shellcheck disable=SC2059  # the format is the bytes
    printf "$bytes" >"$1"
}
cases_mach_o_pie_of() {
    local x86_64=16777223 arm64=16777228 pie=2097157 not_pie=133
    mach_o_header "$scratch/x86_64" $x86_64 3 2 $pie
    mach_o_header "$scratch/arm64" $arm64 0 2 $pie
    mach_o_header "$scratch/no-pie" $x86_64 3 2 $not_pie
    mach_o_header "$scratch/object" $x86_64 3 1 $pie
    program elf
    passes "an x86-64 PIE" "x86_64 is a Mach-O x86_64 PIE" mach_o_pie_of x86_64 "$scratch/x86_64"
    passes "an arm64 PIE" "arm64 is a Mach-O arm64 PIE" mach_o_pie_of arm64 "$scratch/arm64"
    rejects "the other processor's program" "not a Mach-O arm64 PIE" mach_o_pie_of arm64 "$scratch/x86_64"
    rejects "an executable that is not a PIE" "not a Mach-O x86_64 PIE" mach_o_pie_of x86_64 "$scratch/no-pie"
    rejects "an object, not an executable" "not a Mach-O x86_64 PIE" mach_o_pie_of x86_64 "$scratch/object"
    rejects "an ELF program" "not a Mach-O x86_64 PIE" mach_o_pie_of x86_64 "$scratch/elf"
    rejects "a program never made" "does not exist" mach_o_pie_of x86_64 "$scratch/no-such-program"
    rejects "no processor" "the processor and the program" mach_o_pie_of "" "$scratch/x86_64"
}

cases_stack_protected() {
    printf '%s\n' 'void g(char *);' 'void f(void) { char local[64]; g(local); }' >"$scratch/f.c"
    clang --target=x86_64-apple-macos11 -O2 -fstack-protector-all -c -o "$scratch/protected.o" "$scratch/f.c"
    clang --target=x86_64-apple-macos11 -O2 -fno-stack-protector -c -o "$scratch/unprotected.o" "$scratch/f.c"
    echo text >"$scratch/text"
    passes "a Mach-O object that calls it" "protected.o calls the stack protector" stack_protected "$scratch/protected.o"
    rejects "one built without it" "no stack protector" stack_protected "$scratch/unprotected.o"
    rejects "a file llvm-nm cannot read" "cannot be read by llvm-nm" stack_protected "$scratch/text"
    rejects "a program never made" "does not exist" stack_protected "$scratch/no-such.o"
}

# A stand-in for qemu that writes to its -D file a line "Trace" for each
# instruction: PER a value of the "0 1 N" it reads, and 5000 to start.
cases_instructions_per_value() {
    local per
    for per in 10 12; do
        printf '%s\n' '#!/bin/sh' 'while [ "$1" != -D ]; do shift; done' 'trace=$2' 'read -r y k n' \
            "awk -v n=\"\$n\" 'BEGIN { for (i = 0; i < 5000 + $per * n; i++) print \"Trace\" }' >\"\$trace\"" \
            >"$scratch/emulator-$per"
        chmod +x "$scratch/emulator-$per"
    done
    printf '%s\n' '#!/bin/sh' 'exit 1' >"$scratch/failing-emulator"
    chmod +x "$scratch/failing-emulator"
    echo program >"$scratch/a"
    passes "10 a value, held to 11" "a takes at most 11 instructions a value for step 1 from 1000 to 2000 values" \
        instructions_per_value "$scratch/emulator-10" "$scratch/a" 11 1000 2000
    passes "10 a value, held to 10" "a takes at most 10 instructions a value for step 1 from 1000 to 2000 values" \
        instructions_per_value "$scratch/emulator-10" "$scratch/a" 10 1000 2000
    rejects "12 a value, held to 11" "12.00 instructions a value for step 1 from 1000 to 2000 values, not at most 11" \
        instructions_per_value "$scratch/emulator-12" "$scratch/a" 11 1000 2000
    rejects "a bound with a fraction below" "not at most 11.5" \
        instructions_per_value "$scratch/emulator-12" "$scratch/a" 11.5 1000 2000
    rejects "an emulator that fails" "could not run" instructions_per_value "$scratch/failing-emulator" "$scratch/a" 11 1000 2000
    rejects "the counts the wrong way round" "FROM below TO" \
        instructions_per_value "$scratch/emulator-10" "$scratch/a" 11 2000 1000
    rejects "a bound that is no number" "a number for the most" \
        instructions_per_value "$scratch/emulator-10" "$scratch/a" eleven 1000 2000
    rejects "a program never made" "does not exist" \
        instructions_per_value "$scratch/emulator-10" "$scratch/no-such-program" 11 1000 2000
    rejects "a count left out" "the most and the two counts" \
        instructions_per_value "$scratch/emulator-10" "$scratch/a" 11 1000
}

# ---- Debian's checkers and the configurations -------------------------------------

cases_blhc_passes() {
    local flags
    flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)
    {
        echo "dpkg-buildpackage: info: host architecture amd64"
        echo "g++ $flags $(dpkg-buildflags --get CPPFLAGS) -fPIE -c a.cpp -o a.o"
        echo "g++ $flags $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS) -fPIE -pie a.o -o a"
    } >"$scratch/good.log"
    sed '2s/ -fstack-protector-strong//' "$scratch/good.log" >"$scratch/unprotected.log"
    sed '1d' "$scratch/good.log" >"$scratch/headless.log"
    passes "a log with every flag" "blhc --all passes good.log" blhc_passes "$scratch/good.log"
    rejects "a compile without the stack protector" "blhc finds flags missing" blhc_passes "$scratch/unprotected.log"
    rejects "a log blhc does not take for a build's" "no dpkg-buildpackage line" blhc_passes "$scratch/headless.log"
    rejects "a log never made" "does not exist" blhc_passes "$scratch/no-such.log"
}

cases_built_only() {
    mkdir -p "$scratch/release" "$scratch/both/Debug" "$scratch/dir/a" "$scratch/nested/Release"
    printf '%s\n' '#!/bin/sh' >"$scratch/release/a"
    cp "$scratch/release/a" "$scratch/both/a"
    cp "$scratch/release/a" "$scratch/both/Debug/a"
    cp "$scratch/release/a" "$scratch/nested/Release/a"
    chmod +x "$scratch/release/a" "$scratch/both/a" "$scratch/both/Debug/a" "$scratch/nested/Release/a"
    passes "Release alone, at the top" "release holds Release's a alone" built_only "$scratch/release" Release
    rejects "Debug built too" "Debug was built too" built_only "$scratch/both" Release
    rejects "the default configuration in a folder of its own" "no Release a was built" built_only "$scratch/nested" Release
    rejects "a folder where the program should be" "no Release a was built" built_only "$scratch/dir" Release
    rejects "a build never made" "no Release a was built" built_only "$scratch/no-such-build" Release
    rejects "no configuration" "the build and its configuration" built_only "$scratch/release"
}

# A build with the tests, as build_lines reads it: run_a.cpp of a_tests,
# gtest-all.cc of gtest and gtest_main.cc of gtest_main, compiled for the
# runtimes given.  Usage: runtime_build DIR TESTS GTEST GTEST_MAIN
runtime_build() {
    local dir=$1
    mkdir -p "$dir"
    {
        echo "["
        printf '{"directory": "%s", "command": "clang-cl %s /FoCMakeFiles/a_tests.dir/run_a.cpp.obj -c /s/tests/run_a.cpp", "file": "/s/tests/run_a.cpp"},\n' "$PWD/$dir" "$2"
        printf '{"directory": "%s", "command": "clang-cl %s /FoCMakeFiles/gtest.dir/gtest-all.cc.obj -c /g/gtest-all.cc", "file": "/g/gtest-all.cc"},\n' "$PWD/$dir" "$3"
        printf '{"directory": "%s", "command": "clang-cl %s /FoCMakeFiles/gtest_main.dir/gtest_main.cc.obj -c /g/gtest_main.cc", "file": "/g/gtest_main.cc"}\n' "$PWD/$dir" "$4"
        echo "]"
    } >"$dir/compile_commands.json"
    mkdir -p "$dir/.cmake/api/v1/reply"
}
cases_all_dll_runtime() {
    runtime_build "$scratch/dll" -MD -MD -MD
    runtime_build "$scratch/mixed" -MD -MT -MD
    runtime_build "$scratch/debug" -MDd -MD -MD
    runtime_build "$scratch/none" -O2 -MD -MD
    passes "all three the DLL runtime" "dll: the tests and GoogleTest are compiled for the DLL C runtime" \
        all_dll_runtime "$scratch/dll"
    rejects "GoogleTest static" "do not all link the DLL C runtime" all_dll_runtime "$scratch/mixed"
    rejects "the tests the debug DLL runtime" "do not all link the DLL C runtime" all_dll_runtime "$scratch/debug"
    rejects "the tests with no runtime named" "do not all link the DLL C runtime" all_dll_runtime "$scratch/none"
    rejects "a build never made" "no build" all_dll_runtime "$scratch/no-such-build"
}

# ---- A build -------------------------------------------------------------------------

cases_warns_of_nothing() {
    printf '%s\n' '-- a is linked: static-pie' '-- Configuring done' >"$scratch/quiet.log"
    printf '%s\n' 'CMake Warning at CMakeLists.txt:1 (message):' '  a warning' '-- Configuring done' >"$scratch/warned.log"
    printf '%s\n' 'CMake Warning (dev) at tests/CMakeLists.txt:3 (message):' '  a warning' '-- Configuring done' >"$scratch/dev.log"
    printf '%s\n' 'CMake Warning:' '  Manually-specified variables were not used by the project:' '    CMAKE_INSTALL_DO_STRIP' \
        '-- Configuring done' >"$scratch/unused.log"
    printf '%s\n' '-- a is linked: static-pie' 'CMake Error at CMakeLists.txt:1 (message):' >"$scratch/unfinished.log"
    : >"$scratch/empty.log"
    passes "a configure that warned of nothing" "quiet.log: configure warned of nothing" warns_of_nothing "$scratch/quiet.log"
    rejects "one that warned" "configure warned" warns_of_nothing "$scratch/warned.log"
    rejects "one that warned a developer" "configure warned" warns_of_nothing "$scratch/dev.log"
    passes "CMake's word on an entry it was given and did not use" "unused.log: configure warned of nothing" \
        warns_of_nothing "$scratch/unused.log"
    rejects "one that did not end" "no log of a configure that ended" warns_of_nothing "$scratch/unfinished.log"
    rejects "an empty log" "no log of a configure that ended" warns_of_nothing "$scratch/empty.log"
    rejects "a log never made" "does not exist" warns_of_nothing "$scratch/no-such.log"
}

cases_release_flags_first() {
    mkdir -p "$scratch/build" "$scratch/uncached"
    printf '%s\n' 'CMAKE_BUILD_TYPE:STRING=' 'CMAKE_CXX_FLAGS_RELEASE:STRING=-O3 -DNDEBUG' >"$scratch/build/CMakeCache.txt"
    echo 'CMAKE_BUILD_TYPE:STRING=' >"$scratch/uncached/CMakeCache.txt"
    echo "-- a: the project's flags, first on each line, the builder's after: -O3 -DNDEBUG -fstack-protector-strong; linked with" \
        >"$scratch/first.log"
    echo "-- a: the project's flags, first on each line, the builder's after: -fstack-protector-strong; linked with" \
        >"$scratch/none.log"
    echo "-- a: the project's flags, first on each line, the builder's after: -O3 -DNDEBUGX; linked with" >"$scratch/longer.log"
    passes "Release's flags first" "first.log: CMake's Release flags first (-O3 -DNDEBUG), with no build type" \
        release_flags_first "$scratch/first.log" "$scratch/build"
    rejects "no level first" "does not put CMake's Release flags" release_flags_first "$scratch/none.log" "$scratch/build"
    rejects "a word that only begins with the last" "does not put CMake's Release flags" \
        release_flags_first "$scratch/longer.log" "$scratch/build"
    rejects "a cache with no Release flags" "no CMAKE_CXX_FLAGS_RELEASE" release_flags_first "$scratch/first.log" "$scratch/uncached"
    rejects "a log never made" "does not exist" release_flags_first "$scratch/no-such.log" "$scratch/build"
    rejects "a build never made" "does not exist" release_flags_first "$scratch/first.log" "$scratch/no-such-build"
}

# A LastTest.log as Hardening.Executable leaves its words in one: the
# probe's FACTS, and what of the promises it does NOT show.
# Usage: hardening_log FILE FACTS NOT
hardening_log() {
    printf '%s\n' "-- /b/a: ${2/ clash/}" "-- the probe built alike: $2; its preprocessor: glibc optimised" \
        "-- of what the project's flags promise, the probe shows: protector; not: $3" >"$1"
}
cases_hardening_reads() {
    hardening_log "$scratch/kept.log" "static-pie relro now protector fortify ibt clash" none
    hardening_log "$scratch/lost.log" "static-pie relro protector fortify ibt clash" now
    hardening_log "$scratch/lazy.log" "static-pie relro protector ibt" "now fortify"
    echo '-- of what the project'"'"'s flags promise, the probe shows: protector; not: none' >"$scratch/unread.log"
    hardening_log "$scratch/unpromised.log" "static-pie relro now protector fortify ibt clash" none
    sed -i '/promise/d' "$scratch/unpromised.log"
    passes "every promise kept" "kept.log: the probe built alike shows every promise of the project's flags" \
        hardening_reads "$scratch/kept.log" promised
    rejects "one promise not kept" "does not show what the project's flags promise: now" \
        hardening_reads "$scratch/lost.log" promised
    passes "opt-outs the probe shows none of" "lazy.log: the probe built alike shows no now fortify" \
        hardening_reads "$scratch/lazy.log" "-now -fortify"
    rejects "an opt-out the probe does not show" "the probe built alike shows protector" \
        hardening_reads "$scratch/lazy.log" "-now -protector"
    rejects "a fact that only contains the one asked of" "the probe built alike shows relro" \
        hardening_reads "$scratch/kept.log" "-relro"
    passes "nothing asked" "" hardening_reads "$scratch/kept.log" -
    rejects "a word that is no opt-out" "promised, -, or -FACT words" hardening_reads "$scratch/kept.log" "now"
    rejects "a log with no reading of the probe" "holds no reading" hardening_reads "$scratch/unread.log" promised
    rejects "a reading that says nothing of the promises" "does not show what the project's flags promise: unsaid" \
        hardening_reads "$scratch/unpromised.log" promised
    rejects "a log never made" "does not exist" hardening_reads "$scratch/no-such.log" promised
}

cases_packages_made() {
    local kind
    mkdir -p "$scratch/bin"
    for kind in both:'for a; do case $a in DEB) : >a-cli_1_amd64.deb ;; TGZ) : >a-1-Linux.tar.gz ;; esac; done' \
        deb-only:'for a; do case $a in DEB) : >a-cli_1_amd64.deb ;; esac; done' failing:'exit 1'; do
        mkdir -p "$scratch/${kind%%:*}"
        : >"$scratch/${kind%%:*}/CPackConfig.cmake"
        printf '%s\n' '#!/bin/sh' "${kind#*:}" >"$scratch/bin/cpack-${kind%%:*}"
        chmod +x "$scratch/bin/cpack-${kind%%:*}"
    done
    mkdir -p "$scratch/unconfigured"
    for kind in both deb-only failing; do
        mkdir -p "$scratch/path-$kind"
        ln -sf "$PWD/$scratch/bin/cpack-$kind" "$scratch/path-$kind/cpack"
    done
    passes "a .deb and a .tar.gz made" "both: cpack made the .deb and the .tar.gz" \
        env PATH="$PWD/$scratch/path-both:$PATH" bash -c 'source .ci/lib/checks.sh; packages_made "$1"' _ "$scratch/both"
    rejects "the .deb alone" "cpack made 1 packages" \
        env PATH="$PWD/$scratch/path-deb-only:$PATH" bash -c 'source .ci/lib/checks.sh; packages_made "$1"' _ "$scratch/deb-only"
    rejects "a cpack that fails" "cpack failed" \
        env PATH="$PWD/$scratch/path-failing:$PATH" bash -c 'source .ci/lib/checks.sh; packages_made "$1"' _ "$scratch/failing"
    rejects "a folder CPack was never configured for" "is no build CPack packs" packages_made "$scratch/unconfigured"
    rejects "a build never made" "is no build CPack packs" packages_made "$scratch/no-such-build"
}

cases_left_out_only() {
    local kind
    printf '%s\n' '# KIND | TEST | why' 'left out of here | Package.M32 | no -m32' 'left out of hereafter | X.Y | why' \
        'posix | Package.Native | a skip, not a left-out test' >"$scratch/skips"
    for kind in none:'' declared:'Package.M32: it needs g++-multilib' other:'Writer.LoopsStartALine: not optimised' \
        skip:'Package.Native: it needs dpkg-deb' elsewhere:'X.Y: why'; do
        mkdir -p "$scratch/${kind%%:*}"
        if [ -n "${kind#*:}" ]; then echo "${kind#*:}" >"$scratch/${kind%%:*}/tests-left-out.txt"
        else : >"$scratch/${kind%%:*}/tests-left-out.txt"; fi
    done
    mkdir -p "$scratch/unconfigured"
    for kind in none declared; do
        passes "left out: $kind" "$kind leaves out no test but those declared for here" \
            env skips_table="$scratch/skips" bash -c 'source .ci/lib/checks.sh; source .ci/lib/build.sh; left_out_only "$1" here' _ "$scratch/$kind"
    done
    for kind in other skip elsewhere; do
        rejects "left out: $kind" "left out, but not declared" \
            env skips_table="$scratch/skips" bash -c 'source .ci/lib/checks.sh; source .ci/lib/build.sh; left_out_only "$1" here' _ "$scratch/$kind"
    done
    printf '%s\n' 'left out of wide | HardeningRead.* | a whole table' >"$scratch/wide-skips"
    echo 'HardeningRead.*: its rows are written for another compiler' >"$scratch/none/tests-left-out.txt"
    rejects "a left-out test declared by a pattern" "declared by a pattern" \
        env skips_table="$scratch/wide-skips" bash -c 'source .ci/lib/checks.sh; source .ci/lib/build.sh; left_out_only "$1" wide' _ "$scratch/none"
    : >"$scratch/none/tests-left-out.txt"
    rejects "a build whose configure wrote no list" "does not exist" left_out_only "$scratch/unconfigured" here
    rejects "no kind" "the build and its kind" left_out_only "$scratch/none"
}

cases_packed_as_built() {
    program built "${hardened[@]}"
    cp "$scratch/built" "$scratch/packed"
    strip "$scratch/packed"
    program lazy -fPIE -pie -fstack-protector-all -Wl,-z,relro -Wl,-z,lazy -Wl,-z,noexecstack
    strip "$scratch/lazy"
    program static -fPIE -static-pie -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack
    passes "the stripped copy of the program" "packed is dynamic-pie relro now noexecstack, as built is" \
        packed_as_built "$scratch/packed" "$scratch/built"
    rejects "a program bound lazily" "is 'dynamic-pie relro noexecstack '" packed_as_built "$scratch/lazy" "$scratch/built"
    rejects "another kind of program" "is 'static-pie" packed_as_built "$scratch/static" "$scratch/built"
    rejects "one file twice" "the same file" packed_as_built "$scratch/built" "$scratch/built"
    rejects "a packed program never made" "does not exist" packed_as_built "$scratch/no-such" "$scratch/built"
    rejects "no program built" "does not exist" packed_as_built "$scratch/packed"
}

# ---- Tests --------------------------------------------------------------------------

# A ctest log of tests, each NAME:RESULT (Passed, Skipped or Failed), and
# the summary ctest prints for them.  Usage: ctest_log FILE NAME:RESULT...
ctest_log() {
    local file=$1 each count=$(($# - 1)) failed=0 at=0
    shift
    {
        for each; do
            at=$((at + 1))
            case ${each#*:} in
                Passed) printf '%d/%d Test #%d: %s ....   Passed    0.01 sec\n' "$at" "$count" "$at" "${each%%:*}" ;;
                Skipped) printf '%d/%d Test #%d: %s ....***Skipped   0.01 sec\n' "$at" "$count" "$at" "${each%%:*}" ;;
                *) failed=$((failed + 1)); printf '%d/%d Test #%d: %s ....***Failed    0.01 sec\n' "$at" "$count" "$at" "${each%%:*}" ;;
            esac
        done
        echo
        echo "$(((count - failed) * 100 / count))% tests passed, $failed tests failed out of $count"
        echo
        if grep -q . <<<"$(printf '%s\n' "$@" | grep ':Skipped$' || true)"; then
            echo "The following tests did not run:"
            at=0
            for each; do
                at=$((at + 1))
                [ "${each#*:}" != Skipped ] || printf '\t%3d - %s (Skipped)\n' "$at" "${each%%:*}"
            done
            echo
        fi
    } >"$file"
}
cases_tests_passed() {
    ctest_log "$scratch/skips.log" A.Runs:Passed B.Skips:Skipped C.Skips:Skipped
    ctest_log "$scratch/all.log" A.Runs:Passed B.Skips:Passed
    ctest_log "$scratch/failed.log" A.Runs:Failed B.Skips:Skipped
    sed 's/(Skipped)/(Disabled)/' "$scratch/skips.log" >"$scratch/disabled.log"
    grep -v 'tests passed' "$scratch/all.log" >"$scratch/no-summary.log"
    passes "the skips declared" "skips.log: every test passed, 2 skipped as declared" \
        tests_passed "$scratch/skips.log" B.Skips C.Skips
    passes "no skip, none declared" "all.log: every test passed, 0 skipped as declared" tests_passed "$scratch/all.log"
    rejects "a skip not declared" "skipped, but not declared: C.Skips" tests_passed "$scratch/skips.log" B.Skips
    ctest_log "$scratch/one-skip.log" A.Runs:Passed B.Skips:Skipped
    passes "a skip declared twice counts once" "one-skip.log: every test passed, 1 skipped as declared" \
        tests_passed "$scratch/one-skip.log" B.Skips B.Skips
    rejects "a skip declared that ran" "declared to skip, but not skipped: B.Skips" tests_passed "$scratch/all.log" B.Skips
    rejects "a skip declared of a test not run at all" "declared to skip, but not skipped: D.Gone" \
        tests_passed "$scratch/skips.log" B.Skips C.Skips D.Gone
    rejects "a test that failed" "not every test passed: 50% tests passed" tests_passed "$scratch/failed.log" B.Skips
    rejects "a test disabled, not skipped" "did not run, and did not skip" tests_passed "$scratch/disabled.log" B.Skips C.Skips
    rejects "a log without ctest's summary" "ctest printed no summary" tests_passed "$scratch/no-summary.log"
    rejects "a log never made" "does not exist" tests_passed "$scratch/no-such.log"
}

# ---- Wine ------------------------------------------------------------------------------

# A process named wineserver, serving the prefix it is given, until killed.
cases_wineserver_kept() {
    local pid other
    cp "$(command -v sleep)" "$scratch/wineserver"
    WINEPREFIX=$scratch/prefix "$scratch/wineserver" 300 &
    pid=$!
    WINEPREFIX=$scratch/other-prefix "$scratch/wineserver" 300 &
    other=$!
    passes "the set-up's server" "the set-up's wineserver still serves the Wine prefix" \
        env WINEPREFIX="$scratch/prefix" A_CI_WINESERVER=$pid bash -c 'source .ci/lib/checks.sh; wineserver_kept'
    rejects "a process that is no wineserver" "no longer serves" \
        env WINEPREFIX="$scratch/prefix" A_CI_WINESERVER=$$ bash -c 'source .ci/lib/checks.sh; wineserver_kept'
    rejects "the server of another prefix" "no longer serves" \
        env WINEPREFIX="$scratch/prefix" A_CI_WINESERVER=$other bash -c 'source .ci/lib/checks.sh; wineserver_kept'
    rejects "no server of the set-up" "no Wine prefix or wineserver" \
        env -u A_CI_WINESERVER WINEPREFIX="$scratch/prefix" bash -c 'source .ci/lib/checks.sh; wineserver_kept'
    rejects "no prefix" "no Wine prefix or wineserver" \
        env -u WINEPREFIX A_CI_WINESERVER=$pid bash -c 'source .ci/lib/checks.sh; wineserver_kept'
    kill "$pid" "$other"
    wait "$pid" "$other" 2>/dev/null || true
    rejects "a server that has ended" "no longer serves" \
        env WINEPREFIX="$scratch/prefix" A_CI_WINESERVER=$pid bash -c 'source .ci/lib/checks.sh; wineserver_kept'
}

# ---- CI's own code ----------------------------------------------------------------------

cases_shellcheck_clean() {
    printf '%s\n' '#!/usr/bin/env bash' 'cd "$1" || exit' >"$scratch/clean.sh"
    printf '%s\n' '#!/usr/bin/env bash' 'cd $1' >"$scratch/warned.sh"  # SC2164: a cd that may fail
    printf '%s\n' '#!/usr/bin/env bash' 'echo $1' >"$scratch/info.sh"  # SC2086 is info: below warning
    passes "a clean script" "shellcheck finds nothing to warn of in the shell files" shellcheck_clean "$scratch/clean.sh"
    passes "a script with a note below warning" "shellcheck finds nothing to warn of in the shell files" \
        shellcheck_clean "$scratch/info.sh"
    rejects "a script with a warning" "shellcheck warns" shellcheck_clean "$scratch/warned.sh"
    rejects "the warned script second" "shellcheck warns" shellcheck_clean "$scratch/clean.sh" "$scratch/warned.sh"
    rejects "a script never made" "does not exist" shellcheck_clean "$scratch/no-such.sh"
    rejects "no script" "no file given" shellcheck_clean
}

cases_bench_helpers_shared() {
    cp bench/lib.sh "$scratch/lib.sh"
    printf '%s\n' '#!/usr/bin/env bash' 'source lib.sh' 'echo "$(ratio 2 1)"' >"$scratch/shared.sh"
    printf '%s\n' '#!/usr/bin/env bash' "ratio() { awk -v a=\"\$1\" -v b=\"\$2\" 'BEGIN { printf \"%.3f\", a / b }'; }" \
        >"$scratch/own-ratio.sh"
    printf '%s\n' '#!/usr/bin/env bash' 'pin=(taskset -c 3)' >"$scratch/own-pin.sh"
    printf '%s\n' '#!/usr/bin/env bash' 'median () { sort -n | head -n 1; }' >"$scratch/own-median.sh"
    sed 's|if (b + 0 > 0) printf "%.3f", a / b; else printf "n/a"|printf "%.3f", a / b|' bench/lib.sh >"$scratch/dividing-lib.sh"
    sed 's|if (n > 0) print v\[int((n + 1) / 2)\]; else print "n/a"|print v[int((n + 1) / 2)]|' bench/lib.sh \
        >"$scratch/empty-median-lib.sh"
    passes "a script that sources the library" \
        "the bench scripts take their helpers from $scratch/lib.sh, whose ratio and median survive a zero" \
        bench_helpers_shared "$scratch/lib.sh" "$scratch/shared.sh" "$scratch/lib.sh"
    rejects "a script with its own ratio" "defines a helper" bench_helpers_shared "$scratch/lib.sh" "$scratch/own-ratio.sh"
    rejects "a script with its own pin" "defines a helper" bench_helpers_shared "$scratch/lib.sh" "$scratch/own-pin.sh"
    rejects "a script with its own median, spaced" "defines a helper" \
        bench_helpers_shared "$scratch/lib.sh" "$scratch/shared.sh" "$scratch/own-median.sh"
    rejects "a ratio that divides by zero (mawk prints inf, gawk stops)" "gave" \
        bench_helpers_shared "$scratch/dividing-lib.sh" "$scratch/shared.sh"
    rejects "a median of nothing that prints nothing" "gave" \
        bench_helpers_shared "$scratch/empty-median-lib.sh" "$scratch/shared.sh"
    rejects "the library alone" "no bench script given" bench_helpers_shared "$scratch/lib.sh" "$scratch/lib.sh"
    rejects "a library never made" "does not exist" bench_helpers_shared "$scratch/no-such-lib.sh" "$scratch/shared.sh"
    rejects "a script never made" "does not exist" bench_helpers_shared "$scratch/lib.sh" "$scratch/no-such.sh"
}

cases_no_quiet_grep_in_pipelines() {
    local quiet=q  # not written whole, or this file would fail the check
    printf '%s\n' "readelf -SW a | grep -E symtab >/dev/null" "grep -$quiet symtab file" >"$scratch/loud.sh"
    printf '%s\n' "readelf -SW a | grep -E -$quiet symtab" >"$scratch/quiet.sh"
    printf '%s\n' "readelf -SW a |grep -F$quiet symtab" >"$scratch/joined.sh"
    passes "a pipeline's grep to /dev/null, and a quiet grep of a file" "no pipeline of the shell files ends in grep -q" \
        no_quiet_grep_in_pipelines "$scratch/loud.sh"
    rejects "a grep -$quiet at the end of a pipeline" "ends in grep -q" no_quiet_grep_in_pipelines "$scratch/quiet.sh"
    rejects "its options joined, no space after the bar" "ends in grep -q" no_quiet_grep_in_pipelines "$scratch/joined.sh"
    rejects "the quiet one second" "ends in grep -q" no_quiet_grep_in_pipelines "$scratch/loud.sh" "$scratch/quiet.sh"
    rejects "a file never made" "does not exist" no_quiet_grep_in_pipelines "$scratch/no-such.sh"
    rejects "no file" "no file given" no_quiet_grep_in_pipelines
}

cases_defines_no_function() {
    printf '%s\n' 'source lane.sh' 'built() { true; }' >"$scratch/plain"
    printf '%s\n' 'source lane.sh' 'echo "built"' 'cmake --build "$b"' >"$scratch/lane"
    printf '%s\n' 'source lane.sh' '    built_for_size () { true; }' >"$scratch/indented"
    printf '%s\n' 'source lane.sh' 'function built { true; }' >"$scratch/keyword"
    passes "a lane of commands" "no lane defines a function" defines_no_function "$scratch/lane"
    rejects "a lane that defines one" "defines a function" defines_no_function "$scratch/plain"
    rejects "one indented, a space before its parentheses" "defines a function" defines_no_function "$scratch/indented"
    rejects "one with the function keyword" "defines a function" defines_no_function "$scratch/keyword"
    rejects "a lane never made" "does not exist" defines_no_function "$scratch/no-such-lane"
}

cases_every_check_has_cases() {
    mkdir -p "$scratch/lib"
    cp .ci/lib/common.sh "$scratch/lib/common.sh"
    printf '%s\n' 'source "$(dirname "${BASH_SOURCE[0]}")/common.sh"' 'one() { :; }' 'two () { :; }' >"$scratch/lib/checks.sh"
    printf '%s\n' 'cases_one() { :; }' 'cases_two() { :; }' 'helper() { :; }' >"$scratch/cases.sh"
    printf '%s\n' 'cases_one() { :; }' >"$scratch/cases-without-two.sh"
    printf '%s\n' 'cases_one() { :; }' 'cases_two() { :; }' 'cases_three() { :; }' >"$scratch/cases-with-three.sh"
    printf '%s\n' 'cases_one() { :; }' '# cases_two() { :; }' >"$scratch/cases-commented.sh"
    printf '%s\n' 'source "$(dirname "${BASH_SOURCE[0]}")/common.sh"' >"$scratch/lib/empty.sh"
    passes "a table for each check" "every check of $scratch/lib/checks.sh has its table of cases in $scratch/cases.sh" \
        every_check_has_cases "$scratch/lib/checks.sh" "$scratch/cases.sh"
    rejects "a check without its table" "checks without a table of cases in $scratch/cases-without-two.sh: two" \
        every_check_has_cases "$scratch/lib/checks.sh" "$scratch/cases-without-two.sh"
    rejects "a table in a comment only" "without a table of cases in $scratch/cases-commented.sh: two" \
        every_check_has_cases "$scratch/lib/checks.sh" "$scratch/cases-commented.sh"
    rejects "a table for no check" "for no check of $scratch/lib/checks.sh: three" \
        every_check_has_cases "$scratch/lib/checks.sh" "$scratch/cases-with-three.sh"
    rejects "a library of no check" "defines no check" every_check_has_cases "$scratch/lib/empty.sh" "$scratch/cases.sh"
    rejects "the library as its own cases" "is its own table of cases" \
        every_check_has_cases "$scratch/lib/checks.sh" "$scratch/lib/checks.sh"
    rejects "cases never made" "does not exist" every_check_has_cases "$scratch/lib/checks.sh" "$scratch/no-such-cases.sh"
    rejects "one file" "the library and its cases" every_check_has_cases "$scratch/lib/checks.sh"
}

cases_lanes_described() {
    local made
    made=$(bash .ci/run --describe)
    printf '%s\n' '# Contributing' '<!-- lanes: made by .ci/run --describe -->' "$made" '<!-- end of lanes -->' 'More.' \
        >"$scratch/good.md"
    sed '3d' "$scratch/good.md" >"$scratch/lane-missing.md"
    sed '3s/ / changed /' "$scratch/good.md" >"$scratch/changed.md"
    sed '/<!-- end of lanes -->/d' "$scratch/good.md" >"$scratch/unended.md"
    echo "# Contributing" >"$scratch/none.md"
    passes "the section the headers make" "$scratch/good.md describes each lane as its header does" \
        lanes_described "$scratch/good.md"
    rejects "a lane left out" "is not what the lanes' headers make" lanes_described "$scratch/lane-missing.md"
    rejects "a word changed" "is not what the lanes' headers make" lanes_described "$scratch/changed.md"
    rejects "a section not ended" "no lanes section between its markers" lanes_described "$scratch/unended.md"
    rejects "no section" "no lanes section between its markers" lanes_described "$scratch/none.md"
    rejects "a document never made" "does not exist" lanes_described "$scratch/no-such.md"
}

cases_cases_pass() {
    printf '%s\n' 'cases_good() { passes "a pass" "x says: y" says "$scratch/x" y; rejects "a rejection" "does not say" says "$scratch/x" z; }' \
        >"$scratch/good.sh"
    printf '%s\n' 'cases_good() { passes "a pass" "x says: y" says "$scratch/x" y; }' \
        'cases_bad() { passes "a pass that fails" "x says: z" says "$scratch/x" z; }' >"$scratch/failing-pass.sh"
    printf '%s\n' 'cases_bad() { rejects "a rejection that passes" "does not say" says "$scratch/x" y; }' >"$scratch/failing-rejection.sh"
    printf '%s\n' 'cases_bad() { passes "another fact" "x says: other" says "$scratch/x" y; }' >"$scratch/wrong-fact.sh"
    printf '%s\n' 'cases_bad() { rejects "another reason" "no such text" says "$scratch/x" z; }' >"$scratch/wrong-reason.sh"
    printf '%s\n' 'cases_empty() { :; }' >"$scratch/no-rows.sh"
    printf '%s\n' 'cases_bad() { false; passes "a pass" "x says: y" says "$scratch/x" y; }' >"$scratch/failing-step.sh"
    printf '%s\n' 'helper() { :; }' >"$scratch/no-tables.sh"
    # Each table writes its input x itself, in its own folder.
    sed -i 's/^cases_\([a-z]*\)() { /cases_\1() { echo y >"$scratch\/x"; /' "$scratch"/*.sh
    passes "every row holds" "every case of $scratch/good.sh passes, with $(basename "$(readlink -f "$(command -v awk)")") as awk" \
        cases_pass "$scratch/good.sh"
    rejects "a pass row whose check fails" "1 of 2 cases failed" cases_pass "$scratch/failing-pass.sh"
    rejects "a rejection row whose check passes" "1 of 1 cases failed" cases_pass "$scratch/failing-rejection.sh"
    rejects "a pass row that proves another fact" "1 of 1 cases failed" cases_pass "$scratch/wrong-fact.sh"
    rejects "a rejection for another reason" "1 of 1 cases failed" cases_pass "$scratch/wrong-reason.sh"
    rejects "a table of no rows" "no rows" cases_pass "$scratch/no-rows.sh"
    rejects "a table whose own step fails" "a step outside its rows failed" cases_pass "$scratch/failing-step.sh"
    rejects "a file of no table" "defines no table of cases" cases_pass "$scratch/no-tables.sh"
    rejects "a file never made" "does not exist" cases_pass "$scratch/no-such.sh"
}
