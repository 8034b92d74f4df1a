#!/usr/bin/env bash
# The collection's checks that need no network, on a copy of it in a
# temporary folder (the tools write their caches and ansible-test its output
# into the tree): ansible-lint --offline, ansible-doc of every module, and the
# ansible-test sanity tests that need no download.
# Usage: offline-checks.sh COLLECTION_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/ansible_collections/morvale/zr"
mkdir -p "$(dirname "$copy")" "$work/home"
cp -r "$source_dir" "$copy"
rm -rf "$copy/tests/output"
# Inside a git work tree ansible-test would take only the files git tracks
# there, and so skip every one of the copy's.
if git -C "$copy" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "offline-checks: $work is inside a git work tree: set TMPDIR elsewhere" >&2
    exit 1
fi
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" ANSIBLE_HOME="$work/home/.ansible"
export ANSIBLE_COLLECTIONS_PATH="$work" PYTHONDONTWRITEBYTECODE=1 NO_COLOR=1
cd "$copy"
status=0

echo "== ansible-lint --offline"
ansible-lint --offline --nocolor || status=1

echo "== ansible-doc"
modules=()
for stub in plugins/modules/*.py; do
    modules+=("morvale.zr.$(basename "$stub" .py)")
done
for module in "${modules[@]}"; do
    page=$(ansible-doc "$module" 2>&1) || { echo "$page"; status=1; continue; }
    # The page's title, its options and what it returns.
    name=${module^^}
    for part in "> $name" "OPTIONS" "RETURN VALUES" "ATTRIBUTES"; do
        grep -qF -- "$part" <<<"$page" || { echo "ansible-doc $module: no \"$part\""; status=1; }
    done
done

# The rest need a download (ansible-doc's sanity, changelog, import, pep8,
# pylint, runtime-metadata, validate-modules, yamllint) or pwsh (pslint).
echo "== ansible-test sanity"
tests=(action-plugin-docs compile empty-init future-import-boilerplate line-endings
       metaclass-boilerplate no-assert no-basestring no-dict-iteritems no-dict-iterkeys
       no-dict-itervalues no-get-exception no-illegal-filenames no-main-display
       no-smart-quotes no-unicode-literals replace-urlopen shebang shellcheck symlinks
       use-argspec-type-path use-compat-six)
sanity=$(ansible-test sanity --python 3.11 "${tests[@]/#/--test=}" 2>&1) || status=1
echo "$sanity"
if grep -q "All targets skipped" <<<"$sanity"; then
    echo "ansible-test sanity found none of the collection's files"
    status=1
fi
exit "$status"
