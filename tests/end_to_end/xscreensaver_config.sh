#!/bin/bash
# xscreensaver's settings panel for the saver (resources/xscreensaver/glimmerkins.xml): the
# file is well-formed XML in xscreensaver's config format, names this program, and every
# command line a control can produce, at each end of its range and at its default, is one
# the program accepts.
# Arguments: the executable, the build directory.
set -u
executable=$1
config="$(dirname "$0")/../../resources/xscreensaver/glimmerkins.xml"
work=$(mktemp -d "${2:-/tmp}/xscreensaver-config.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One command line a line: the fixed arguments, then each control's arguments alone.
python3 - "$config" >"$work/lines" <<'PYTHON' || exit 1
import sys
import xml.etree.ElementTree as ElementTree

root = ElementTree.parse(sys.argv[1]).getroot()
problems = []
if root.tag != "screensaver" or root.get("name") != "glimmerkins" or not root.get("_label"):
    problems.append("the root element must be <screensaver name=\"glimmerkins\" _label=...>")
description = root.find("_description")
if description is None or not (description.text or "").strip():
    problems.append("no _description")
fixed = " ".join(command.get("arg", "") for command in root.findall("command"))
controls = {}
for element in root:
    if element.tag == "number":
        low, high, default = (element.get(name) for name in ("low", "high", "default"))
        arg = element.get("arg", "")
        if "%" not in arg or None in (low, high, default) or not int(low) <= int(default) <= int(high):
            problems.append(f"number {element.get('id')}: needs an arg with % and low <= default <= high")
            continue
        controls[element.get("id")] = [arg.replace("%", value) for value in (low, default, high)]
    elif element.tag == "select":
        options = element.findall("option")
        if sum(1 for option in options if option.get("arg-set") is None) != 1:
            problems.append(f"select {element.get('id')}: exactly one option must be the default")
        controls[element.get("id")] = [option.get("arg-set", "") for option in options]
    elif element.tag not in ("command", "_description"):
        problems.append(f"unexpected element <{element.tag}>")
for needed in ("mode", "speed", "picture"):
    if needed not in controls:
        problems.append(f"no control for {needed}")
if problems:
    sys.exit("\n".join(problems))
for arguments in sorted({a for values in controls.values() for a in values}):
    print(f"{fixed} {arguments}".strip())
# Every control away from its default at once.
print(" ".join([fixed] + [values[-1] for values in controls.values()]))
PYTHON

failures=0
count=0
while read -r line; do
  count=$((count + 1))
  # With --help the program only checks the flags: 0 when every one is known and its value
  # is in range, 255 with the reason otherwise. The daemon runs the line as it is; the
  # settings program's preview adds the window it made.
  for run in "$line" "$line --window-id 0xA00747"; do
    # shellcheck disable=SC2086
    if ! "$executable" $run --help >/dev/null 2>"$work/err"; then
      echo "FAIL: xscreensaver would run \"glimmerkins $run\", which the program refuses: $(cat "$work/err")"
      failures=$((failures + 1))
    fi
  done
done <"$work/lines"
[ "$count" -ge 8 ] || { echo "FAIL: only $count command lines came out of the panel"; exit 1; }
[ "$failures" -eq 0 ] && echo "xscreensaver_config: $count command lines accepted"
exit $((failures > 0))
