#!/usr/bin/env bash
# The folders of the source tree stand in layers, and a file may include only from its own
# folder or from a lower layer: the arrows between folders all point down. Folders on one
# layer are siblings and stay apart. Prints every include that points elsewhere and fails.
#
#   0 dosfs                     the file rules both programs share
#   1 qnutils/platform          what DOS and the PC gave the program
#   2 qnutils/terminal, data, ui
#   3 qnutils/app               the state of a run, built from the layers below
#   4 qnutils/config, empire    the screens
#   5 qnutils/cli               the subcommands
#   6 qnutils/shell             the program's entry and main menu
#   kvdoor                      its own folder and dosfs only
set -uo pipefail
root=${1:?usage: check_layers.sh SOURCE_DIR}
declare -A layer=([dosfs]=0 [platform]=1 [terminal]=2 [data]=2 [ui]=2 [app]=3 [config]=4 [empire]=4
                  [cli]=5 [shell]=6)
bad=0
complain() { echo "$1: includes \"$2\" ($3)"; bad=1; }

for dir in "$root"/qnutils/*/ "$root"/dosfs/; do
  [ -d "$dir" ] || continue
  folder=$(basename "$dir")
  own=${layer[$folder]-}
  if [ -z "$own" ]; then echo "qnutils/$folder: a folder with no layer; give it one here"; bad=1; continue; fi
  while IFS=: read -r file _ inc; do
    target=${inc%%/*}
    [ "$target" = "$folder" ] && continue
    theirs=${layer[$target]-}
    if [ -z "$theirs" ]; then complain "${file#"$root"/}" "$inc" "no such layer"
    elif [ "$theirs" -ge "$own" ]; then complain "${file#"$root"/}" "$inc" "$target is not below $folder"
    fi
  done < <(grep -rHnoE '#include "[a-z_]+/[^"]+"' "$dir" | sed -E 's/#include "([^"]+)"/\1/')
done

# KVDOOR shares nothing with QNUTILS but the file library.
while IFS=: read -r file _ inc; do
  case $inc in dosfs/*) ;; *) complain "${file#"$root"/}" "$inc" "KVDOOR reaches only dosfs" ;; esac
done < <(grep -rHnoE '#include "[a-z_]+/[^"]+"' "$root/kvdoor" | sed -E 's/#include "([^"]+)"/\1/')

[ "$bad" -eq 0 ] && echo "every include points down"
exit "$bad"
