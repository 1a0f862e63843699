# Timing helpers the bench scripts share; sourced, not run.
# shellcheck shell=bash

# The processor as /proc/cpuinfo names it, or the machine's type where
# there is none (macOS, the BSDs).
cpu() {
    if [ -r /proc/cpuinfo ]; then
        awk -F': ' '/^model name/ && !m { m = $2 } /^cpu family/ && !f { f = $2 } /^model\t/ && !d { d = $2 }
                    END { printf "%s (family %s, model %s)\n", m, f, d }' /proc/cpuinfo
    else
        uname -m
    fi
}

# The median of the numbers on standard input, separated by spaces or
# lines; of an even count, the lower middle one; "n/a" of none.
median() { tr -s ' \t' '\n' | sort -n | awk 'NF { v[++n] = $1 } END { if (n > 0) print v[int((n + 1) / 2)]; else print "n/a" }'; }

# A over B to three places; "n/a" where B is 0 or no number, since a run
# too short to time must not end the script.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0) printf "%.3f", a / b; else printf "n/a" }'; }

# The matrix of steps the writer is timed on, one for each way it splits a
# value: steps 1 and 7, one low group; 1003, 100003 and 1000003, two, with
# a carry between them every tenth, thousandth and hundredth value;
# 10000019, three; 100000000007, four, the 20-digit values. Each about 10^8
# values.
# shellcheck disable=SC2034  # read by the scripts that source this
step_matrix=("0 1 100000000" "0 7 700000000" "0 1003 100300000000" "0 100003 10000300000000"
             "0 1000003 100000300000000" "0 10000019 1000001900000000"
             "-9223372036854775808 100000000007 9223372036854775807")

# The command prefix that pins a run to the last core this script may use
# ("…: 0-3,8" gives 8), in the array `pin`; empty without taskset.
# Migrations on a shared machine moved the same executable's time by 10 to
# 20% from one run to the next.
pin=()
# shellcheck disable=SC2034  # read by the scripts that source this
if command -v taskset >/dev/null; then
    pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')")
fi
