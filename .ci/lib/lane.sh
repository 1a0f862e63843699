# shellcheck shell=bash
# Sourced first by every lane in .ci/lanes/: strict mode, the project's
# root as the working folder, the libraries, and a scratch folder of the
# lane's own, build-ci/LANE, made empty, under which the lane builds. A
# lane is run by .ci/run, which makes what the lane's "# needs:" line asks
# for and exports:
#   jobs               how many jobs a build or ctest runs
#   CXXFLAGS           -Werror
#   CMAKE_EXPORT_COMPILE_COMMANDS  ON: every build says how it compiled
#   SOURCE_DATE_EPOCH  the last commit's time, for packages
#   A_CI_README_BUILD  (needs: readme) the build the README's commands made
#   WINEPREFIX         (needs: wine) a Wine prefix whose services run
#   A_CI_WINESERVER    (needs: wine) the process of its wineserver
#   A_TEST_SMALL_DISK  (needs: small-disk) a 100 KiB file system
# Each check a lane runs says the fact it proved (proved, in common.sh),
# and the lane ends with lane_done, which prints the lane's "RESULT: ..."
# line of them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${jobs:?run a lane as .ci/run LANE}
: "${SOURCE_DATE_EPOCH:?run a lane as .ci/run LANE}"
# A row of .ci/builds runs as .ci/lib/row.sh with A_CI_LANE its name.
lane=${A_CI_LANE:-$(basename "$0")}
scratch=${A_CI_OUT:-build-ci}/$lane
rm -rf "$scratch"
mkdir -p "$scratch"
export A_CI_PROVED=$PWD/$scratch/proved
: >"$A_CI_PROVED"
# shellcheck source=.ci/lib/checks.sh
source .ci/lib/checks.sh
# shellcheck source=.ci/lib/build.sh
source .ci/lib/build.sh
