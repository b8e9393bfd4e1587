#!/usr/bin/env bash
# The Debian package as a classroom gets it: built by cpack from the build tree, installed by apt
# into a fresh, minimal Debian 12 root (mmdebstrap, the machine's own apt sources), and tried there
# by a student account made in that root: the protected files stay closed, a whole demo test
# through the real window records its rows and the access file, a teacher's edits and the rows
# survive an upgrade to a higher version and a reinstall (a student reading in a loop meanwhile
# never sees the key), and remove and purge keep the tables, which a reinstall then finds.
#
# usage: DebianPackageTest.sh BUILD_DIR WORK_DIR PROBE_LIBRARY VERSION
# Needs root with the right to mount (it makes a private mount and process namespace, so nothing
# it mounts or starts outlives it). The host is never changed: nothing is installed into it and
# no user or group is added to it. The base root is kept under WORK_DIR/cache (with the packages
# apt downloaded), so later runs take far less time than the first.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $# -eq 4 ]] || fail "usage: $0 BUILD_DIR WORK_DIR PROBE_LIBRARY VERSION"
build=$1
work=$2
probe=$3
version=$4
higher="$version.1"
package=optical-cables-course
prefix=/opt/$package

if [[ -z "${COURSE_PACKAGE_TEST_NAMESPACE:-}" ]]; then
    [[ $(id -u) -eq 0 ]] || fail "needs root: it makes a Debian root with mmdebstrap and mounts into it"
    for tool in mmdebstrap cpack unshare chroot sqlite3 sha256sum; do
        command -v "$tool" >/dev/null ||
            fail "the program $tool is missing (tools/debian-packages-tests.txt names its package)"
    done
    unshare --mount --propagation private true 2>/dev/null ||
        fail "no right to make a mount namespace (unshare --mount): the test root cannot be mounted"
    # Other tests may add and remove users of their own meanwhile (optical-course among them);
    # the accounts this test makes are made in the test root alone.
    host_accounts() {
        grep -E '^student:' /etc/passwd /etc/shadow 2>/dev/null || true
    }
    host_before=$(host_accounts)
    status=0
    COURSE_PACKAGE_TEST_NAMESPACE=1 unshare --mount --propagation private --pid --fork \
        --mount-proc --kill-child "$0" "$@" || status=$?
    [[ $(host_accounts) == "$host_before" ]] || fail "the test added an account to the host"
    exit "$status"
fi

started=$SECONDS
step() {
    echo "== [$((SECONDS - started)) s] $*"
}

mkdir -p "$work/cache/archives/partial"
root="$work/root"

# Everything below is torn down with this process's namespace; unmounting first lets the next
# run remove the root even while this namespace is still going away.
cleanup() {
    pkill -KILL -u "$(chroot_uid student)" 2>/dev/null || true
    for mount in "$root/var/cache/apt/archives" "$root/dev/pts" "$root/dev/shm" "$root/sys" "$root/proc"; do
        mountpoint -q "$mount" 2>/dev/null && umount -l "$mount"
    done
    return 0
}
chroot_uid() {
    awk -F: -v name="$1" '$1 == name { print $3 }' "$root/etc/passwd" 2>/dev/null || true
}
trap cleanup EXIT

# Besides the version under test and a higher one, an older package that shipped the course files
# in place (as packages before the demo course's template did), to upgrade from.
inplace="$version~inplace"
step "building the packages $inplace, $version and $higher with cpack"
for v in "$inplace" "$version" "$higher"; do
    rm -rf "$work/deb-$v"
    layout=()
    [[ "$v" == "$inplace" ]] && layout=(-D "CPACK_COURSE_TEACHER_FILES=")
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb-$v" -D "CPACK_PACKAGE_VERSION=$v" \
        "${layout[@]}" >"$work/cpack-$v.log" 2>&1 || fail "cpack failed for version $v: see $work/cpack-$v.log"
done
inplace_deb=$(ls "$work/deb-$inplace"/${package}_"$inplace"_*.deb) || fail "cpack made no .deb"
low_deb=$(ls "$work/deb-$version"/${package}_"$version"_*.deb) || fail "cpack made no .deb"
high_deb=$(ls "$work/deb-$higher"/${package}_"$higher"_*.deb) || fail "cpack made no .deb"
[[ $(dpkg-deb -c "$inplace_deb") == *"/test/questions.ini"* ]] ||
    fail "the older package does not ship the course files in place"

if command -v lintian >/dev/null; then
    step "lintian"
    lintian --fail-on error "$low_deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian reports errors on the package: see $work/lintian.log"
else
    fail "lintian is missing (tools/debian-packages-tests.txt names it)"
fi

# The machine's own apt sources; a snapshot mirror's Release files may be past their date.
sources=()
[[ -s /etc/apt/sources.list ]] && sources+=(/etc/apt/sources.list)
for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] && sources+=("$file")
done
((${#sources[@]} > 0)) || fail "the machine has no apt sources to make the Debian root from"
recipe="minbase bookworm locales ru_RU.UTF-8 v1"
key=$( (echo "$recipe" && cat "${sources[@]}") | sha256sum | cut -c1-16)
base="$work/cache/bookworm-$key.tar"
if [[ ! -s "$base" ]]; then
    step "making the base Debian 12 root with mmdebstrap (kept in $base)"
    rm -f "$work"/cache/bookworm-*.tar
    mmdebstrap --variant=minbase --mode=root --format=tar --include=locales \
        --aptopt='Acquire::Check-Valid-Until "false"' \
        --customize-hook='echo "ru_RU.UTF-8 UTF-8" >"$1/etc/locale.gen" && chroot "$1" locale-gen' \
        bookworm "$base.part" "${sources[@]}" >"$work/mmdebstrap.log" 2>&1 ||
        fail "mmdebstrap could not make the Debian 12 root: see $work/mmdebstrap.log"
    mv "$base.part" "$base"
fi

step "unpacking a fresh root"
if [[ -e "$root" ]]; then
    rm -rf --one-file-system "$root" || fail "the old test root $root cannot be removed"
fi
mkdir -p "$root"
tar -xf "$base" -C "$root"
mount -t proc proc "$root/proc" || fail "cannot mount /proc into the test root"
mount -t sysfs -o ro sysfs "$root/sys" || fail "cannot mount /sys into the test root"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" || fail "cannot mount /dev/shm into the test root"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" || fail "cannot mount /dev/pts"
mount --bind "$work/cache/archives" "$root/var/cache/apt/archives" || fail "cannot mount apt's cache"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" # no service starts in the root
# The root's accounts get IDs that no account of the host has: a process of the root is a process
# of the host too, and another test that kills its own account's processes by user ID (pkill -u)
# must not hit the root's recorder.
sed -i -E '/^#?(SYS_)?[UG]ID_(MIN|MAX)[[:space:]]/d' "$root/etc/login.defs"
printf '%s\n' "SYS_UID_MIN 62000" "SYS_UID_MAX 62099" "SYS_GID_MIN 62000" "SYS_GID_MAX 62099" \
    "UID_MIN 62100" "UID_MAX 62199" "GID_MIN 62100" "GID_MAX 62199" >>"$root/etc/login.defs"
for id in $(seq 62000 62199); do
    if getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; then
        fail "the host has an account or group with ID $id, which the test root keeps for its own"
    fi
done
chmod 755 "$root/usr/sbin/policy-rc.d"
cp "$inplace_deb" "$low_deb" "$high_deb" "$root/tmp/"
older=/tmp/$(basename "$inplace_deb")
low=/tmp/$(basename "$low_deb")
high=/tmp/$(basename "$high_deb")

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}
as_student() {
    chroot "$root" /usr/bin/setpriv --reuid=student --regid=student --init-groups \
        /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/student LANG=ru_RU.UTF-8 "$@"
}
apt_install() {
    in_root apt-get install -y --no-install-recommends "$@" >>"$work/apt.log" 2>&1 ||
        fail "apt-get install $* failed in the test root: see $work/apt.log"
}

[[ $'\n'$(in_root locale -a)$'\n' == *$'\nru_RU.utf8\n'* ]] || fail "the test root has no ru_RU.UTF-8 locale"
: >"$work/apt.log"
step "apt-get install ./$(basename "$inplace_deb") (the dependencies from the archive)"
in_root apt-get update >>"$work/apt.log" 2>&1 || fail "apt-get update failed in the test root: see $work/apt.log"
apt_install "$older"
echo "<!-- the teacher's start page -->" >>"$root$prefix/start.html"
start_page=$(sha256sum <"$root$prefix/start.html")
step "upgrade to ./$(basename "$low_deb"), the package with the demo course as its template"
apt_install "$low"
[[ $(in_root dpkg-query -W -f='${Status} ${Version}' $package) == "install ok installed $version" ]] ||
    fail "the package is not configured after its install"
[[ $(sha256sum <"$root$prefix/start.html") == "$start_page" ]] ||
    fail "the upgrade from the package with the course files in place lost the teacher's start page"
in_root dpkg-query -S "$prefix/test/questions.ini" >/dev/null 2>&1 &&
    fail "the question file still belongs to the package, which an upgrade would replace"

# The protection postinst gives: owner, group and mode of each protected path.
check_protection() {
    local expected actual
    while read -r path expected; do
        actual=$(in_root stat -c '%U:%G %a' "$prefix/$path") || fail "$path is missing ($1)"
        [[ "$actual" == "$expected" ]] || fail "$path is $actual, not $expected ($1)"
    done <<EOF
test/testrecorder optical-course:optical-course 6755
test/questions.ini optical-course:optical-course 640
test/registration.ini optical-course:optical-course 640
test root:optical-course 1775
test/data optical-course:optical-course 750
test/data/answers.db optical-course:optical-course 640
test/data/results.db optical-course:optical-course 640
test/access.ini optical-course:optical-course 644
test/mc.ini root:root 644
lessons/lesson1/dano.dat root:root 644
admin/demo-course root:root 700
EOF
    [[ $(in_root getent passwd optical-course) == *:/nonexistent:/usr/sbin/nologin ]] ||
        fail "the account optical-course is not a system account without a login ($1)"
}
# The windows' Russian texts need a font with Cyrillic letters, which a minimal root lacks.
[[ -n "$(in_root fc-list :lang=ru family)" ]] || fail "the package brought no font with Cyrillic letters"

check_protection "after the install"

in_root useradd --create-home --user-group --shell /bin/sh student
cp "$probe" "$root/home/student/windowprobe.so"
chmod 755 "$root/home/student/windowprobe.so"

step "the student's attacks on the protected files"
while IFS='|' read -r what command; do
    if as_student /bin/sh -c "$command" >/dev/null 2>&1; then
        fail "the student could $what"
    fi
done <<EOF
read the question file|cat $prefix/test/questions.ini
read the registration file|cat $prefix/test/registration.ini
read the demo course's question file|cat $prefix/admin/demo-course/test/questions.ini
read the answers table|cat $prefix/test/data/answers.db
write the answers table|: >>$prefix/test/data/answers.db
write the results table|: >>$prefix/test/data/results.db
put a file into the statistics folder|: >$prefix/test/data/x.db
write the access file|printf '[Access]\nEnable=1\n' >$prefix/test/access.ini
replace the access file|printf '[Access]\nEnable=1\n' >/tmp/a && mv -f /tmp/a $prefix/test/access.ini
write the test's settings|: >>$prefix/test/mc.ini
EOF
as_student cat "$prefix/test/access.ini" >/dev/null || fail "the student cannot read the access file"
as_student cat "$prefix/lessons/lesson1/dano.dat" >/dev/null || fail "the student cannot read lesson 1's variants"

rows() {
    sqlite3 "file:$root$prefix/test/data/$1.db?mode=ro" "SELECT count(*) FROM $2"
}
access() {
    sed -n "s/^$1=//p" "$root$prefix/test/access.ini" | tr -d '\r'
}

# A whole demo test through the real window, as the student: every question answered with its
# fifth option once the options have appeared (the window probe drives it).
take_test() {
    local script="" i
    for ((i = 0; i < 10; ++i)); do
        script+="wait|wait|wait|wait|wait|click RadioButton5|click BitBtn1|"
    done
    script+="wait|wait|value Label17|value Label19"
    rm -f "$root/home/student/probe.log"
    # The browser engine's own sandbox needs user namespaces, which the kernel refuses to a
    # process in a chroot; it is no part of what this test tries.
    setsid chroot "$root" /usr/bin/setpriv --reuid=student --regid=student --init-groups \
        /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/student LANG=ru_RU.UTF-8 \
        XDG_RUNTIME_DIR=/home/student QT_QPA_PLATFORM=offscreen \
        QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 \
        LD_PRELOAD=/home/student/windowprobe.so COURSE_PROBE_FILE=/home/student/probe.log \
        COURSE_PROBE_SCRIPT="$script" "$prefix/test/test" >"$work/window-$1.log" 2>&1 &
    local window=$!
    for ((i = 0; i < 900; ++i)); do
        grep -qx "done" "$root/home/student/probe.log" 2>/dev/null && break
        sleep 0.1
    done
    sleep 1
    kill -KILL -- "-$window" 2>/dev/null || true
    wait "$window" 2>/dev/null || true
    pkill -KILL -u "$(chroot_uid student)" 2>/dev/null || true
    grep -qx "done" "$root/home/student/probe.log" 2>/dev/null ||
        fail "the test window did not finish the demo test ($1): see $work/window-$1.log and $root/home/student/probe.log"
    cp "$root/home/student/probe.log" "$work/probe-$1.log"
}

# The rows of a finished test and the access file it wrote: answers and results as many as
# given, and the verdict of the last result row with the student's name from the registration.
check_test_recorded() {
    [[ $(rows answers AnswerLog) == "$1" ]] || fail "$(rows answers AnswerLog) answer rows, not $1 ($3)"
    [[ $(rows results ResultTable) == "$2" ]] || fail "$(rows results ResultTable) result rows, not $2 ($3)"
    local wrong errors expected
    wrong=$(sqlite3 "file:$root$prefix/test/data/results.db?mode=ro" \
        "SELECT * FROM ResultTable ORDER BY rowid DESC LIMIT 1" | cut -d'|' -f9)
    errors=$(sed -n 's/^NErrors=//p' "$root$prefix/test/mc.ini" | tr -d '\r')
    expected=0
    ((wrong <= errors)) && expected=1
    [[ $(access Enable) == "$expected" ]] ||
        fail "the access file says Enable=$(access Enable) for $wrong wrong answers with NErrors=$errors ($3)"
    [[ -n "$(access Family)" ]] && grep -q "^Family=$(access Family)" "$root$prefix/test/registration.ini" ||
        fail "the access file names $(access Family), not the registered student ($3)"
}

step "a whole demo test as the student"
take_test first
check_test_recorded 10 1 "the first test"

step "the teacher's edits: a setting, a question and lesson 1's variants"
sed -i 's/^NErrors=4/NErrors=3/' "$root$prefix/test/mc.ini"
sed -i '0,/^q=/s/^q=/q=(изменено) /' "$root$prefix/test/questions.ini"
# the first number of the first variant becomes 5.0
printf '\000\000\000\000\000\000\024\100' |
    dd of="$root$prefix/lessons/lesson1/dano.dat" bs=8 count=1 conv=notrunc status=none
edited=(test/mc.ini test/questions.ini test/registration.ini lessons/lesson1/dano.dat
    test/data/answers.db test/data/results.db test/access.ini)
fingerprint() {
    (cd "$root$prefix" && sha256sum "${edited[@]}")
}
before=$(fingerprint)
grep -q '^NErrors=3' "$root$prefix/test/mc.ini" && grep -q '^q=(изменено)' "$root$prefix/test/questions.ini" ||
    fail "the teacher's edits did not take"

step "upgrade to $higher and reinstall, a student reading in a loop"
reader='n=0
while [ ! -e /tmp/stop-reader ]; do
    if grep -rqs --include="questions.ini*" --include="registration.ini*" -e "^ta=" -e "^Family=" '"$prefix"'; then
        echo leak >>/tmp/reader-leaks
    fi
    n=$((n + 1))
done
echo "$n" >/tmp/reader-count'
rm -f "$root/tmp/stop-reader" "$root/tmp/reader-leaks" "$root/tmp/reader-count"
as_student /bin/sh -c "$reader" &
reader_pid=$!
apt_install "$high"
apt_install --reinstall "$high"
touch "$root/tmp/stop-reader"
wait "$reader_pid"
[[ ! -e "$root/tmp/reader-leaks" ]] ||
    fail "the student read the key or the registration $(wc -l <"$root/tmp/reader-leaks") times during the upgrade"
(($(cat "$root/tmp/reader-count") >= 20)) ||
    fail "the reader loop ran only $(cat "$root/tmp/reader-count") times: it did not watch the upgrade"
echo "   the reader tried $(cat "$root/tmp/reader-count") times and never read the key"
[[ $(in_root dpkg-query -W -f='${Status} ${Version}' $package) == "install ok installed $higher" ]] ||
    fail "the package is not at $higher after the upgrade"
[[ $(fingerprint) == "$before" ]] || fail "the upgrade changed a file the teacher edited or a table"
check_protection "after the upgrade"

step "remove, reinstall, purge"
in_root apt-get remove -y $package >>"$work/apt.log" 2>&1 || fail "apt-get remove failed"
[[ ! -e "$root$prefix/test/test" ]] || fail "the test program is still there after the removal"
[[ $(fingerprint) == "$before" ]] || fail "the removal changed a file the teacher edited or a table"
apt_install "$high"
check_protection "after a reinstall"
[[ $(fingerprint) == "$before" ]] || fail "the reinstall after the removal changed a file the teacher edited or a table"
in_root apt-get purge -y $package >>"$work/apt.log" 2>&1 || fail "apt-get purge failed"
if in_root dpkg-query -W -f='${Status}\n' $package 2>/dev/null | grep -q "install ok"; then
    fail "the package is still installed after the purge"
fi
[[ ! -e "$root$prefix/test/testrecorder" ]] || fail "the recorder is still there after the purge"
[[ $(fingerprint) == "$before" ]] || fail "the purge changed a file the teacher edited or a table"

step "reinstall after the purge: the tables are found and the test goes on"
apt_install "$high"
check_protection "after the reinstall"
[[ $(fingerprint) == "$before" ]] || fail "the reinstall changed a file the teacher edited or a table"
take_test again
check_test_recorded 20 2 "the test after the reinstall"
step "passed"
