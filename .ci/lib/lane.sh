# shellcheck shell=bash
# Sourced first by every lane in .ci/lanes/: strict mode, the project's
# root as the working folder, the libraries, and a scratch folder of the
# lane's own, build-ci/LANE, made empty. A lane is run by .ci/run, which
# makes what the lane's "# needs:" line asks for and exports:
#   jobs               how many jobs a build or ctest runs
#   CXXFLAGS           -Werror
#   SOURCE_DATE_EPOCH  the last commit's time, for packages
#   WINEPREFIX         (needs: wine) a Wine prefix whose services run
#   A_CI_WINESERVER    (needs: wine) the process of its wineserver
#   A_TEST_SMALL_DISK  (needs: small-disk) a 100 KiB file system, or empty
# A lane ends in one line, "RESULT: ...", that says what it checked.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${jobs:?run a lane as .ci/run LANE}
: "${SOURCE_DATE_EPOCH:?run a lane as .ci/run LANE}"
lane=$(basename "$0")
scratch=build-ci/$lane
rm -rf "$scratch"
mkdir -p "$scratch"
# shellcheck source=.ci/lib/checks.sh
source .ci/lib/checks.sh
# shellcheck source=.ci/lib/build.sh
source .ci/lib/build.sh
