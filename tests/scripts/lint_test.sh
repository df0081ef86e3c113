#!/bin/sh
# Runs shellcheck over every shell script of the project, as POSIX sh (dash is
# Debian's sh, but the scripts promise no more than POSIX): warnings and
# errors fail, notes do not.
#   lint_test.sh SOURCE_DIR
set -u
source=$(cd "${1:?usage: lint_test.sh SOURCE_DIR}" && pwd)
. "$(dirname "$0")/../lib/check.sh"
cd "$source" || exit 1

# The scripts: work/'s (the .vbs files are sh), the sandbox, the tools, the
# tests and their stand-ins, CI's entry, the installed launcher and the
# package's autopkgtest.
scripts=$(find work sandbox tools bench tests -type f \( -name '*.sh' -o -name '*.vbs' \) | sort)
scripts="$scripts tests/scripts/recorded/nm_read tests/scripts/recorded-kernel/nm_read tests/scripts/recorded-kernel/ip tests/e2e/stalling_stand_in
tests/scripts/stand-ins/nm_read tests/scripts/stand-ins/nm_write tests/scripts/stand-ins/address_probe tests/lib/sealed/nmcli
.ci/run desktop/tolvara-launcher.in work/wscript debian/tests/smoke debian/tests/e2e debian/tests/session"
lint() {
    # shellcheck disable=SC2086
    shellcheck --shell=sh --severity=warning --external-sources --source-path=SCRIPTDIR $scripts
}
check "shellcheck finds no warning in $(echo "$scripts" | wc -w) scripts" lint
finish_checks "lint"
