#!/usr/bin/env bash
# Makes the page seeds that mix every "display" value: for each kind of
# parent (a list, a table, a row, a cell, an inline and a block parent) one
# page with a parent for each ordered pair of display values, its two
# children given them, the second centred; and one with parents of each
# value over children of each value.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/corpus/html_page
mkdir -p "$out"
displays=(block inline inline-block list-item none initial table table-row table-cell)

# The head: class d<n> for each display value, c for centred text.
head() {
  printf '<html><head><style>\nhtml { font-family: arial; }\n.c { text-align: center; }\n'
  for i in "${!displays[@]}"; do
    printf '.d%d { display: %s; }\n' "$i" "${displays[$i]}"
  done
  printf '</style></head><body>'
}

# name, the parent's opening and closing tags, the tag of its children
page() {
  local name=$1 open=$2 close=$3 tag=$4
  {
    head
    for a in "${!displays[@]}"; do
      for b in "${!displays[@]}"; do
        printf '%s<%s class="d%d">dog</%s><%s class="d%d c">vow</%s>%s' "$open" "$tag" "$a" "$tag" "$tag" "$b" \
          "$tag" "$close"
      done
    done
    printf '</body></html>\n'
  } >"$out/display-mix-$name.html"
}

page list '<ul>' '</ul>' li
page table '<table>' '</table>' tr
page row '<table><tr>' '</tr></table>' td
page cell '<table><tr><td>' '</td></tr></table>' i
page inline '<b>' ' of</b>' i
page block '<div>' ' of</div>' p

{
  head
  for p in "${!displays[@]}"; do
    printf '<div class="d%d">' "$p"
    for c in "${!displays[@]}"; do
      printf '<li class="d%d">my</li>' "$c"
    done
    printf 'lazy</div>'
  done
  printf '</body></html>\n'
} >"$out/display-mix-parents.html"
