#!/usr/bin/env bash
# The data generators, run again into a scratch folder, give the committed
# files byte for byte.
set -euo pipefail
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash "$root/tools/data/make_all.sh" "$scratch"
status=0
count=0
while IFS= read -r -d '' file; do
  name=${file#"$scratch/"}
  count=$((count + 1))
  if ! cmp -s "$file" "$root/resources/$name"; then
    echo "differs from the generated file: resources/$name"
    status=1
  fi
done < <(find "$scratch" -type f -print0)
echo "$count files compared"
exit $status
