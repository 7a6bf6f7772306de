#!/usr/bin/env bash
# The documentation works where it is installed: a build installed into a
# temporary prefix, then
#   - every relative link of every installed Markdown file leads to a file;
#   - every document or example the installed README and guide name from the
#     top of the source tree (examples/..., docs/...) is under share/doc/halmor;
#   - every share/... path the README, the guide and the manual page name is
#     installed;
#   - the examples and the pictures are installed whole;
#   - the installed manual page names the installed guide by its full path.
#
#   installed_docs_test.sh CMAKE BUILD_DIR SOURCE_DIR
set -uo pipefail

cmake=$1 build=$2 src=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: the install failed"; exit 1; }
doc=$prefix/share/doc/halmor
page=$prefix/share/man/man1/halmor.1

fails=0 passes=0
expect() { # expect WHAT COMMAND...: the command succeeds
    local what=$1
    shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $what"; fails=$((fails + 1)); fi
}

# The relative links of each installed Markdown file, anchors dropped.
while IFS= read -r md; do
    while IFS= read -r target; do
        expect "${md#"$doc"/} links to $target" test -e "$(dirname "$md")/$target"
    done < <(grep -oE '\]\([^)]*\)' "$md" | sed -e 's/^](//' -e 's/)$//' -e 's/#.*//' |
        grep -v -e '^$' -e '://')
done < <(find "$doc" -name '*.md')

# Paths from the top of the source tree in the README and the guide. The one
# that is not installed on purpose: examples/run.sh, which builds from the
# source tree. NAME stands for any one of the complete runs.
for md in README.md docs/guide.md; do
    while IFS= read -r path; do
        [[ $path == examples/run.sh ]] && continue
        expect "$md names $path" test -e "$doc/${path//NAME/ppm-derrun}"
    done < <(grep -oE '(^|[`( ])(examples|docs)/[A-Za-z0-9_./*-]*' "$doc/$md" | sed 's/^[`( ]//' | sort -u)
done

# share/... paths, as the README, the guide and the manual page name them.
for f in "$doc/README.md" "$doc/docs/guide.md" "$page"; do
    while IFS= read -r path; do
        path=${path%.}
        matches=("$prefix"/$path)
        expect "${f#"$prefix"/} names $path" test -e "${matches[0]}"
    done < <(sed 's/\\-/-/g' "$f" | grep -oE 'share/[A-Za-z0-9_./*-]+' | sort -u)
done

# The examples (but run.sh) and the pictures, whole and unchanged.
expect "the examples are installed whole" \
    diff -r -x run.sh "$src/examples" "$doc/examples"
expect "the pictures are installed whole" diff -r "$src/docs/images" "$doc/docs/images"

# The manual page, installed, names the installed guide.
expect "the manual page names $doc/docs/guide.md" grep -qF "$doc/docs/guide.md" "$page"
expect "the manual page names no PREFIX" bash -c "! grep -q PREFIX '$page'"

echo "$passes passed, $fails failed"
[[ $fails == 0 ]]
