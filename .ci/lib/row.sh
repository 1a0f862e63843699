#!/usr/bin/env bash
# Runs the row NAME of .ci/builds as the lane of its name: .ci/run starts
# it so, as it starts a lane of .ci/lanes/.  Usage: .ci/lib/row.sh NAME
export A_CI_LANE=${1:?the row to run}
# shellcheck source=.ci/lib/lane.sh
source "$(dirname "$0")/lane.sh"
build_row "$lane"
lane_done
