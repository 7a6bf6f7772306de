#!/usr/bin/env bash
# The set-up of a fresh machine, without root and without touching the real
# one: scripts/deps, examples/run.sh and scripts/test run against stubs of
# apt-get, dpkg-query, sudo, id and cmake on a PATH that holds nothing else of
# the system's but a few plain tools. Every stub writes the command it was
# given to a log, and each case compares that log with the exact commands
# expected.
#
#   setup_test.sh SOURCE_DIR deps   scripts/deps: what it installs, and how
#   setup_test.sh SOURCE_DIR run    examples/run.sh: when it installs, configures and builds
#   setup_test.sh SOURCE_DIR test   scripts/test: the same for the test command
set -uo pipefail

src=$(cd "$1" && pwd)
group=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stubs. STUB_INSTALLED names the installed packages, STUB_REMOVED those
# removed with their configuration left; STUB_UID is the user's id; sudo works
# without a password when STUB_SUDO is "ok" and asks for one ("password") otherwise.
bin=$work/bin
mkdir -p "$bin"
for tool in bash sed tr env cat rm mkdir cp wc mktemp dirname basename grep chmod tail; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stub id '[[ $1 == -u ]] && echo "$STUB_UID"'
stub dpkg-query '
shift 2   # -W -f=FORMAT
status=0
for p in "$@"; do
    if [[ " $STUB_INSTALLED " == *" $p "* ]]; then echo "ii $p"
    elif [[ " ${STUB_REMOVED:-} " == *" $p "* ]]; then echo "rc $p"
    else echo "dpkg-query: no packages found matching $p" >&2; status=1; fi
done
exit $status'
stub apt-get 'echo "DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} apt-get $*" >>"$LOG"; exit "${STUB_APT_STATUS:-0}"'
sudo_stub='echo "sudo $*" >>"$LOG"
if [[ $STUB_SUDO == ok ]]; then [[ $1 == -n ]] && exit 0; exec "$@"; fi
exit 1'
# cmake: configuring writes the generator's file unless STUB_CONFIGURE is
# "fail"; building the program writes a stand-in that prints its answers.
stub cmake 'echo "cmake $*" >>"$LOG"
case "$1 $2" in
    "--preset release")
        mkdir -p build/release && echo CMAKE_GENERATOR:INTERNAL=Ninja >build/release/CMakeCache.txt
        [[ ${STUB_CONFIGURE:-ok} == fail ]] && exit 1
        echo rules >build/release/build.ninja ;;
    "--build --preset")
        printf "#!/usr/bin/env bash\ncat\n" >build/release/halmor && chmod +x build/release/halmor ;;
esac
exit 0'

export LOG=$work/log PATH=$bin
fails=0 passes=0
# check NAME WANT_STATUS WANT_LOG: compares the status of the last command
# ($got) and the log with what is expected, then empties the log.
check() {
    local log
    log=$(cat "$LOG" 2>/dev/null)
    if [[ $got != "$1" || $log != "$2" ]]; then
        echo "FAIL $name: status $got (expected $1)"
        echo "  commands issued:"; sed 's/^/    /' <<<"$log"
        echo "  expected:"; sed 's/^/    /' <<<"$2"
        fails=$((fails + 1))
    else
        passes=$((passes + 1))
    fi
    rm -f "$LOG"
}
with_sudo() { stub sudo "$sudo_stub"; export STUB_SUDO=$1; }
no_sudo() { rm -f "$bin/sudo"; }

all=$("$src/scripts/deps" --list build test ci | tr '\n' ' ')
all=${all% }
deps=$src/scripts/deps
install="install -y --no-install-recommends"
as_root() { printf 'DEBIAN_FRONTEND=noninteractive apt-get update\nDEBIAN_FRONTEND=noninteractive apt-get %s %s' "$install" "$1"; }
through_sudo() {
    printf 'sudo -n true\n'
    printf 'sudo env DEBIAN_FRONTEND=noninteractive apt-get update\nDEBIAN_FRONTEND=noninteractive apt-get update\n'
    printf 'sudo env DEBIAN_FRONTEND=noninteractive apt-get %s %s\nDEBIAN_FRONTEND=noninteractive apt-get %s %s' \
        "$install" "$1" "$install" "$1"
}
refusal() { echo "scripts/deps: missing Debian packages; as root, run: apt-get update && apt-get $install $1"; }

case $group in
deps)
    export STUB_UID=0
    no_sudo

    name="as root, nothing installed: one update, one install of everything"
    STUB_INSTALLED="" "$deps" build test ci 2>/dev/null; got=$?
    check 0 "$(as_root "$all")"

    # Each package alone missing, the others installed (one of them removed
    # with its configuration left, which is not installed either).
    for p in $all; do
        name="as root, only $p missing"
        others=" $all "; others=${others/ $p / }
        STUB_INSTALLED="$others" "$deps" build test ci 2>/dev/null; got=$?
        check 0 "$(as_root "$p")"
        name="as root, only $p removed, its configuration left"
        STUB_INSTALLED="$others" STUB_REMOVED=$p "$deps" build test ci 2>/dev/null; got=$?
        check 0 "$(as_root "$p")"
    done

    name="everything installed: no apt-get at all"
    STUB_INSTALLED="$all" "$deps" build test ci 2>/dev/null; got=$?
    check 0 ""

    name="only the sets asked for: the test packages missing, the build set asked"
    STUB_INSTALLED=$("$deps" --list build | tr '\n' ' ') "$deps" build 2>/dev/null; got=$?
    check 0 ""

    name="a package in two sets asked for is installed once"
    STUB_INSTALLED="" "$deps" build build 2>/dev/null; got=$?
    check 0 "$(as_root "$("$deps" --list build | tr '\n' ' ' | sed 's/ $//')")"

    name="apt-get fails: the failure is the script's"
    said=$(STUB_INSTALLED="" STUB_APT_STATUS=100 "$deps" build 2>&1); got=$?
    check 100 "DEBIAN_FRONTEND=noninteractive apt-get update"
    name="apt-get fails: the message names the command to run"
    build_set=$("$deps" --list build | tr '\n' ' ')
    [[ $(tail -n 1 <<<"$said") == "scripts/deps: 'apt-get update' failed; as root, run: apt-get update && apt-get $install ${build_set% }" ]]; got=$?
    [[ $got == 0 ]] || echo "  message: $said"
    check 0 ""

    export STUB_UID=1000
    name="not root, sudo without a password: the same commands through sudo"
    with_sudo ok
    STUB_INSTALLED="" "$deps" build test ci 2>/dev/null; got=$?
    check 0 "$(through_sudo "$all")"

    # Without root or a sudo that can be used, nothing is installed, and the
    # one message names the command to run.
    for how in "no sudo" "sudo that asks for a password, no terminal"; do
        name="not root, $how: one message with the command"
        if [[ $how == "no sudo" ]]; then no_sudo; else with_sudo password; fi
        one=$(STUB_INSTALLED="cmake g++ ninja-build" "$deps" build 2>&1 </dev/null); got=$?
        want_log=""; [[ $how == "no sudo" ]] || want_log="sudo -n true"
        check 1 "$want_log"
        name="not root, $how: the message"
        [[ $one == "$(refusal "libcsv-dev nlohmann-json3-dev")" ]]; got=$?
        [[ $got == 0 ]] || echo "  message: $one"
        check 0 ""
    done

    name="an unknown set is refused"
    STUB_INSTALLED="" "$deps" build tests 2>/dev/null; got=$?
    check 64 ""
    ;;

run | test)
    # A copy of the scripts in a source tree of their own, so that the stub
    # cmake writes nowhere else.
    root=$work/root
    mkdir -p "$root/scripts" "$root/examples"
    cp "$src/scripts/deps" "$src/scripts/test" "$root/scripts/"
    cp "$src/examples/run.sh" "$src/examples/KESTOBAN.QVN" "$src/examples/GAS.STO" "$root/examples/"
    echo "an answer" >"$work/answers.txt"
    export STUB_UID=0 STUB_INSTALLED="$all"
    no_sudo
    if [[ $group == run ]]; then
        runs() { (cd "$root" && examples/run.sh "$work/answers.txt" >"$work/out" 2>/dev/null); }
        configure="cmake --preset release"
        build="cmake --build --preset release --target halmor"
        dir=$root/build/release
    else
        runs() { (cd "$root" && scripts/test >/dev/null 2>&1); }
        configure=""
        build="cmake --workflow --preset test"
        dir=$root/build/dev
    fi

    name="not root, no sudo, packages missing: stops before building"
    STUB_UID=1000 STUB_INSTALLED="cmake" runs; got=$?
    check 1 ""

    name="a fresh checkout: configure and build"
    runs; got=$?
    check 0 "$(printf '%s\n%s' "$configure" "$build" | sed '/^$/d')"
    if [[ $group == run ]]; then
        name="the program ran on the answers"
        grep -qx "an answer" "$work/out"; got=$?
        check 0 ""
    fi

    name="configured and built: no configure, straight to the build"
    mkdir -p "$dir" && echo CMAKE_GENERATOR:INTERNAL=Ninja >"$dir/CMakeCache.txt" && echo rules >"$dir/build.ninja"
    runs; got=$?
    check 0 "$build"

    name="a configure that never finished (a cache, no build files): configured again"
    rm -f "$dir/build.ninja"
    runs; got=$?
    # scripts/test drops the half-made cache before the workflow configures
    [[ $group == test && -f $dir/CMakeCache.txt ]] && got="the cache was kept"
    check 0 "$(printf '%s\n%s' "$configure" "$build" | sed '/^$/d')"

    name="a folder configured for another generator: configured again, afresh"
    rm -f "$dir/build.ninja"
    echo "CMAKE_GENERATOR:INTERNAL=Unix Makefiles" >"$dir/CMakeCache.txt" && echo rules >"$dir/Makefile"
    runs; got=$?
    [[ $group == test && -f $dir/CMakeCache.txt ]] && got="the cache was kept"
    check 0 "$(printf '%s\n%s' "$configure" "$build" | sed '/^$/d')"
    if [[ $group == run ]]; then
        # Build files of an earlier configure are there, its cache is not.
        name="a configure that fails stops the run"
        rm -f "$dir/CMakeCache.txt" && echo rules >"$dir/build.ninja"
        STUB_CONFIGURE=fail runs; got=$?
        check 1 "$configure"
        name="after a failed configure, the next run configures again"
        runs; got=$?
        check 0 "$configure"$'\n'"$build"
    fi
    ;;
*)
    echo "usage: setup_test.sh SOURCE_DIR deps|run|test" >&2
    exit 2
    ;;
esac

echo "$passes passed, $fails failed"
[[ $fails == 0 ]]
