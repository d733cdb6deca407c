# One measured figure next to its target, in the line bench/all.sh gathers
# (the shell twin of figure.h):
#   figure "<what>" <value> "<unit>" <target> [<decimals>]
figure() {
  local decimals=${5:-0}
  LC_ALL=C awk -v what="$1" -v value="$2" -v unit="$3" -v target="$4" -v d="$decimals" 'BEGIN {
    printf "figure | %s | %.*f %s | <= %.*f %s | %s\n", what, d, value, unit, d, target, unit,
      (value + 0 <= target + 0) ? "holds" : "does not hold"
  }'
}
