#!/usr/bin/env python3
"""Draws random scenarios from a seed and runs each on the stand-in (headless display, virtual
clock) and on glimmerkins.scr under Wine, then compares the exit status and the settings file's
bytes after the run.

A scenario is a settings file (encodings, line ends, duplicates, blanks, odd numbers), a command
line and what a user does once a window shows. Scenario K is drawn from its own seed K alone, so
any scenario replays by itself:

    scenario_generator.py LINUX_BUILD WINDOWS_BUILD --scenario K

A batch runs scenarios FIRST .. FIRST+COUNT-1 (--first, --count). All Wine runs of a batch go
through one driver program in one Wine process, since the platform's start-up dominates.

Every difference is printed. A difference that docs/windows.md lists (KNOWN_DIFFERENCES below,
each with the rule that recognises it) is counted under its entry; any other difference fails
the batch. --standin-only runs each scenario on the stand-in twice and fails on a crash, a
display error or two runs that disagree.

Wine: with --inherit-wine the batch uses the prefix, server and DISPLAY of its environment (the
Wine checks call it so); otherwise it starts its own Xvfb and Wine server on a prefix in
WINDOWS_BUILD/scenario-prefix, and ends both when done.
"""
import argparse
import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SECTION = "Glimmerkins ScreenSaver"
KEYS = ["Redraw Speed", "Selected Bitmap", "Selected Mode"]
SETTINGS_FILE = "vezodov.ini"
ADDON_FILE = "zuzuzud.dll"
PICTURE_LIST = 1020
OK_BUTTON = 1002
CANCEL_BUTTON = 1003
VK_ESCAPE = 27
VK_RETURN = 13
# The headless display's own statuses: a malformed script, a command that could not be carried
# out, and a script used up while the program still waits.
DISPLAY_ERRORS = {2: "malformed script", 3: "script command failed"}
SCRIPT_USED_UP = 124
# How long, in virtual milliseconds, the stand-in may run after the last action; the driver
# waits as long in real time before it calls a program "running".
EXIT_BOUND_MS = 4000


# ---------------------------------------------------------------------------------------------
# Drawing scenarios


def draw_value(rng):
    """A value as a user or another program might have left it."""
    choice = rng.random()
    if choice < 0.45:
        return str(rng.randint(-2, 12))
    return rng.choice(
        ["", "007", "+3", "-0", "12abc", " 7", "7 ", "\t4", "99999999999", "-2147483649", "2147483648",
         "4294967297", "0x1f", "2.5", "1e3", "abc", "=5", "3;x", "\"2\"", "-90", "-1989", "10", "11"])


def draw_key_name(rng, key):
    spelled = rng.choice([key, key, key, key.lower(), key.upper()])
    if rng.random() < 0.15:
        spelled = rng.choice([" ", "\t"]) + spelled
    if rng.random() < 0.2:
        spelled = spelled + rng.choice([" ", "  ", "\t"])
    return spelled


def draw_header(rng):
    choice = rng.random()
    if choice < 0.6:
        return "[" + SECTION + "]"
    return rng.choice(["[" + SECTION.lower() + "]", "[" + SECTION.upper() + "]", "[ " + SECTION + " ]",
                       "[" + SECTION + "] ; ours", " [" + SECTION + "]", "[" + SECTION, "[" + SECTION + "]]",
                       "[Glimmerkins  ScreenSaver]"])


def draw_other_section(rng):
    lines = [rng.choice(["[Other]", "[Desktop]", "[glimmerkins]"])]
    for _ in range(rng.randint(0, 3)):
        lines.append(rng.choice(["a=1", "Redraw Speed=3", "Name = value", "flag", ";note", ""]))
    return lines


def draw_settings_lines(rng):
    lines = []
    if rng.random() < 0.2:
        lines.append(rng.choice(["", ";comment", "# hash", "stray=1"]))
    if rng.random() < 0.25:
        lines.extend(draw_other_section(rng))
    if rng.random() < 0.92:
        lines.append(draw_header(rng))
        for _ in range(rng.randint(0, 6)):
            roll = rng.random()
            if roll < 0.7:
                key = rng.choice(KEYS)
                separator = rng.choice(["=", "=", "=", " = ", " =", "= "])
                lines.append(draw_key_name(rng, key) + separator + draw_value(rng))
            elif roll < 0.8:
                lines.append("")
            elif roll < 0.87:
                lines.append(rng.choice([";" + rng.choice(KEYS) + "=1", "; note"]))
            else:
                lines.append(rng.choice(["Redraw Speed", "Selected Mode", "junk", "=4", "   "]))
    if rng.random() < 0.2:
        lines.extend(draw_other_section(rng))
    return lines


def encode_settings(rng, lines):
    """The file's bytes, with a drawn line end and encoding; returns (bytes, description)."""
    end = rng.choices(["crlf", "lf", "cr", "mixed"], weights=[50, 30, 8, 12])[0]
    ends = {"crlf": "\r\n", "lf": "\n", "cr": "\r"}
    text = ""
    for index, line in enumerate(lines):
        last = index == len(lines) - 1
        line_end = ends[end] if end != "mixed" else rng.choice(list(ends.values()))
        text += line + ("" if last and rng.random() < 0.2 else line_end)
    encoding = rng.choices(["ansi", "utf8bom", "utf16le", "utf16be"], weights=[70, 8, 17, 5])[0]
    if encoding == "ansi":
        data = text.encode("ascii")
    elif encoding == "utf8bom":
        data = b"\xef\xbb\xbf" + text.encode("utf-8")
    elif encoding == "utf16le":
        data = b"\xff\xfe" + text.encode("utf-16-le")
    else:
        data = b"\xfe\xff" + text.encode("utf-16-be")
    return data, {"encoding": encoding, "line_end": end}


def draw_argument(rng):
    letters = ["s", "S", "c", "C", "p", "l", "a", "x", ""]
    choice = rng.random()
    if choice < 0.55:
        return rng.choice(["/", "-", "", "//", "/-"]) + rng.choice(letters)
    if choice < 0.7:
        return rng.choice(["/s x", "- /s", " /c", "/c ", "/c:5", "/p:0", "\"/s\"", "/s\"x", "a b", "\t/c"])
    return rng.choice(["0", "-1", "abc", "4294967296", "", "1 2", "0x10", "99999999999999999999"])


def draw_command_line(rng):
    """Arguments after the program's name. A preview's window number is never one that could
    name a window: the batch has no host window to offer."""
    count = rng.choices([0, 1, 2, 3], weights=[10, 50, 30, 10])[0]
    arguments = [draw_argument(rng) for _ in range(count)]
    if arguments and rng.random() < 0.25 and arguments[0].lower().lstrip("/-") in ("p", "l"):
        arguments = arguments[:1] + [rng.choice(["0", "-5", "x1", ""])]
    return arguments


# Add-on libraries the batch builds with make_addon from the project's own pictures: the
# pictures (from resources/), their names, and a picture count to store in place of the true one.
ADDON_KINDS = {
    "one picture": (["frames.bmp"], ["Sheet One"], None),
    "three pictures": (["frames.bmp", "about.bmp", "preview.bmp"], ["Sheet", "Small", "Preview"], None),
    "count abc": (["frames.bmp"], ["Sheet"], "abc"),
    "count 9 of 2": (["frames.bmp", "preview.bmp"], ["A", "B"], "9"),
    "count -3": (["frames.bmp"], ["Sheet"], "-3"),
}


def draw_addon_scenario(rng, scenario):
    kind = rng.choice(sorted(ADDON_KINDS))
    roll = rng.random()
    if roll < 0.4:
        damage = None
    elif roll < 0.7:
        # Flipped bytes, half the time among the headers at the front.
        reach = 0.02 if rng.random() < 0.5 else 1.0
        damage = ("flip", [(rng.random() * reach, rng.randint(1, 255)) for _ in range(rng.randint(1, 8))])
    else:
        damage = ("truncate", rng.random())
    scenario["addon"] = (kind, damage)
    if rng.random() < 0.6:
        lines = ["[" + SECTION + "]", "Redraw Speed=%d" % rng.randint(1, 10),
                 "Selected Bitmap=%d" % rng.randint(0, 12), "Selected Mode=%d" % rng.randint(0, 2)]
        scenario["settings"], scenario["file"] = encode_settings(rng, lines)
    if rng.random() < 0.6:
        scenario["arguments"] = ["/c"]
        actions = []
        if damage is None and kind in ("one picture", "three pictures") and rng.random() < 0.6:
            actions.append(("choose", "%d:%d" % (PICTURE_LIST, rng.randint(0, len(ADDON_KINDS[kind][0])))))
        scenario["actions"] = actions + [("press", OK_BUTTON)]
    else:
        # A picture that cannot be shown stops the saver with a box, which Enter closes.
        scenario["arguments"] = ["/s"]
        scenario["actions"] = [("wait", 100), ("move", 0), ("key", VK_RETURN)]
    return scenario


def draw_scenario(seed):
    rng = random.Random(seed)
    family = rng.choices(["command line", "settings dialog", "saver", "add-on library"], weights=[25, 45, 10, 20])[0]
    scenario = {"seed": seed, "family": family, "settings": None, "file": {}, "addon": None}
    if family == "add-on library":
        return draw_addon_scenario(rng, scenario)
    if family == "command line":
        scenario["arguments"] = draw_command_line(rng)
        # Whatever shows ends: a key dismisses the saver; the dialog, which takes no notice of
        # Escape, closes with its Cancel button.
        scenario["actions"] = [("key", VK_ESCAPE), ("press", CANCEL_BUTTON)]
        if rng.random() < 0.3:
            scenario["settings"], scenario["file"] = encode_settings(rng, draw_settings_lines(rng))
        return scenario
    if rng.random() < 0.93:
        scenario["settings"], scenario["file"] = encode_settings(rng, draw_settings_lines(rng))
    if family == "settings dialog":
        scenario["arguments"] = [rng.choice(["/c", "/C", "-c", "c"])] if rng.random() < 0.85 else []
        scenario["actions"] = rng.choices(
            [[("press", OK_BUTTON)], [("press", CANCEL_BUTTON)], [("key", VK_ESCAPE), ("press", OK_BUTTON)],
             [("key", VK_RETURN)]], weights=[70, 14, 12, 4])[0]
    else:
        scenario["arguments"] = [rng.choice(["/s", "/S", "-s", "s"])]
        scenario["actions"] = [("wait", rng.choice([50, 500, 2100])), ("move", 0)]
    return scenario


def describe(scenario):
    parts = [scenario["family"], "args=" + repr(scenario["arguments"]),
             "actions=" + ",".join("%s:%s" % action for action in scenario["actions"])]
    if scenario["addon"] is not None:
        kind, damage = scenario["addon"]
        parts.append("add-on %s%s" % (kind, "" if damage is None else ", " + (
            "%d bytes flipped" % len(damage[1]) if damage[0] == "flip" else "cut at %.0f%%" % (damage[1] * 100))))
    if scenario["settings"] is None:
        parts.append("no settings file")
    else:
        parts.append("settings %s/%s %d bytes" % (scenario["file"]["encoding"], scenario["file"]["line_end"],
                                                   len(scenario["settings"])))
    return ", ".join(parts)


def build_addons(linux_build, work):
    """{kind: the library's bytes}, each built once for the batch by make_addon."""
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    tool = os.path.join(linux_build, "tools", "make_addon")
    built = {}
    for kind, (pictures, names, count) in ADDON_KINDS.items():
        folder = os.path.join(work, "addon-" + kind.replace(" ", "-"))
        os.makedirs(os.path.join(folder, "pictures"), exist_ok=True)
        for index, picture in enumerate(pictures):
            shutil.copy(os.path.join(resources, picture), os.path.join(folder, "pictures", "%d.bmp" % index))
        with open(os.path.join(folder, "names.txt"), "w") as out:
            out.write("\n".join(names) + "\n")
        library = os.path.join(folder, ADDON_FILE)
        command = [tool, "--output", library, "--names", os.path.join(folder, "names.txt")]
        if count is not None:
            command += ["--count", count]
        subprocess.run(command + [os.path.join(folder, "pictures")], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        built[kind] = open(library, "rb").read()
    return built


def addon_bytes(addons, scenario):
    kind, damage = scenario["addon"]
    data = bytearray(addons[kind])
    if damage is None:
        return bytes(data)
    if damage[0] == "truncate":
        return bytes(data[:int(damage[1] * len(data))])
    for place, mask in damage[1]:
        data[int(place * len(data)) % len(data)] ^= mask
    return bytes(data)


# ---------------------------------------------------------------------------------------------
# The stand-in


def standin_script(actions):
    lines = ["wait 300"]
    for verb, value in actions:
        if verb == "press":
            lines.append("press %d" % value)
        elif verb == "choose":
            lines.append("choose %s" % value.replace(":", " "))
        elif verb == "key":
            lines.append("key %d" % value)
        elif verb == "move":
            # Up to three long moves, as the driver gives them.
            lines.extend(["move 200 150", "wait 300", "move -200 -150", "wait 300", "move 200 150"])
        elif verb == "wait":
            lines.append("wait %d" % value)
        lines.append("wait 100")
    lines.append("wait %d" % EXIT_BOUND_MS)
    return "\n".join(lines) + "\n"


def run_standin(saver, scenario, work, addons):
    """(status, settings bytes or None)."""
    home = os.path.join(work, "standin-%d" % scenario["seed"])
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    if scenario["addon"] is not None:
        with open(os.path.join(home, ADDON_FILE), "wb") as out:
            out.write(addon_bytes(addons, scenario))
    if scenario["settings"] is not None:
        with open(os.path.join(home, SETTINGS_FILE), "wb") as out:
            out.write(scenario["settings"])
    script = os.path.join(home, "script")
    with open(script, "w") as out:
        out.write(standin_script(scenario["actions"]))
    environment = dict(os.environ, GLIMMERKINS_HOME=home, GLIMMERKINS_DISPLAY="headless:800x600",
                       GLIMMERKINS_SCRIPT=script)
    environment.pop("DISPLAY", None)
    try:
        completed = subprocess.run([saver] + scenario["arguments"], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=60)
        code = completed.returncode
        if code < 0:
            status = "signal %d" % -code
        elif code == SCRIPT_USED_UP:
            status = "running"
        elif code in DISPLAY_ERRORS:
            status = "display error %d (%s): %s" % (code, DISPLAY_ERRORS[code],
                                                    completed.stderr.decode(errors="replace").strip()[-200:])
        else:
            status = str(code)
    except subprocess.TimeoutExpired:
        status = "hung"
    settings_path = os.path.join(home, SETTINGS_FILE)
    settings = open(settings_path, "rb").read() if os.path.exists(settings_path) else None
    shutil.rmtree(home, ignore_errors=True)
    return status, settings


# ---------------------------------------------------------------------------------------------
# Wine


def windows_command_line(arguments):
    """The command line a Windows parent forms from an argument list, quoted so that the C
    runtime gives each argument back whole."""
    return subprocess.list2cmdline(arguments)


def to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine:
    """A Wine prefix and server for the batch: the caller's, or one of our own."""

    def __init__(self, windows_build, inherit):
        self.own = not inherit
        self.environment = dict(os.environ, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winedbg.exe=d")
        self.xvfb = None
        self.start_up_seconds = 0.0
        if not self.own:
            return
        prefix = os.path.join(os.path.abspath(windows_build), "scenario-prefix")
        self.environment.update(WINEPREFIX=prefix, WINEARCH="win64")
        number = 120
        while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
            number += 1
        self.xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.environment["DISPLAY"] = ":%d" % number
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                break
            time.sleep(0.1)
        started = time.monotonic()
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            self.run(["wineboot", "-i"], 600)
        self.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
                  "/d", "0", "/f"], 120)
        self.run(["wineserver", "-p", "600"], 30)
        self.start_up_seconds = time.monotonic() - started

    def run(self, command, bound):
        # Output to files, not pipes: Wine's helpers inherit a pipe and hold it open.
        with tempfile.TemporaryFile() as output:
            try:
                return subprocess.run(command, env=self.environment, stdout=output, stderr=output,
                                      timeout=bound).returncode
            except subprocess.TimeoutExpired:
                return None

    def close(self):
        if self.own:
            self.run(["wineserver", "-k"], 30)
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()


def run_wine_batch(wine, scr, driver, scenarios, work, addons):
    """{seed: (status, settings bytes or None)} from one run of the driver."""
    folder = os.path.join(work, "wine")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    batch_lines = []
    for scenario in scenarios:
        settings = "-"
        if scenario["settings"] is not None:
            path = os.path.join(folder, "in-%d.ini" % scenario["seed"])
            with open(path, "wb") as out:
                out.write(scenario["settings"])
            settings = to_wine_path(path)
        addon = "-"
        if scenario["addon"] is not None:
            path = os.path.join(folder, "in-%d.dll" % scenario["seed"])
            with open(path, "wb") as out:
                out.write(addon_bytes(addons, scenario))
            addon = to_wine_path(path)
        actions = ",".join("%s:%s" % action for action in scenario["actions"]) or "-"
        batch_lines.append("%d\t%s\t%s\t%s\t%s" % (scenario["seed"], settings, addon, actions,
                                               windows_command_line(scenario["arguments"])))
    with open(os.path.join(folder, "batch.txt"), "w", newline="\n") as out:
        out.write("\n".join(batch_lines) + "\n")
    # Each scenario waits at most about ten seconds; the whole batch is bounded by that.
    bound = 60 + 15 * len(scenarios)
    code = wine.run(["wine", driver, to_wine_path(scr), to_wine_path(os.path.join(folder, "batch.txt")),
                     to_wine_path(folder)], bound)
    if code != 0:
        print("scenario_generator: the driver ended with %s" % code, file=sys.stderr)
    results = {}
    wine_times = []
    statuses = os.path.join(folder, "statuses.txt")
    if os.path.exists(statuses):
        for line in open(statuses):
            seed, status, milliseconds = line.split()
            wine_times.append(int(milliseconds))
            settings_path = os.path.join(folder, "%s.ini" % seed)
            settings = open(settings_path, "rb").read() if os.path.exists(settings_path) else None
            if status.isdigit():
                # A Linux parent sees the low byte of the exit code.
                status = str(int(status) & 0xFF)
            results[int(seed)] = (status, settings)
    if wine_times:
        print("scenario_generator: under Wine a scenario took %.2f s on average, %.2f s at most" % (
            sum(wine_times) / len(wine_times) / 1000, max(wine_times) / 1000))
    return results


# ---------------------------------------------------------------------------------------------
# Comparing


def differences(standin, platform):
    found = []
    if standin[0] != platform[0]:
        found.append("exit status: stand-in %s, Wine %s" % (standin[0], platform[0]))
    if standin[1] != platform[1]:
        found.append("settings file: %s" % settings_difference(standin[1], platform[1]))
    return found


def settings_difference(standin, platform):
    """The differing lines, as text in the file's encoding, with their line ends shown."""
    if standin is None or platform is None:
        return "stand-in %s, Wine %s" % (show_bytes(standin), show_bytes(platform))
    standin_encoding, standin_text = decode_settings(standin)
    platform_encoding, platform_text = decode_settings(platform)
    if standin_encoding != platform_encoding:
        return "stand-in %s %s, Wine %s %s" % (standin_encoding, show_bytes(standin), platform_encoding,
                                               show_bytes(platform))
    standin_lines = standin_text.splitlines(keepends=True)
    platform_lines = platform_text.splitlines(keepends=True)
    shown = [line.rstrip("\n") for line in difflib.unified_diff(standin_lines, platform_lines, "stand-in", "Wine",
                                                                 n=0, lineterm="")][2:]
    return "(%s, - stand-in + Wine) %s" % (standin_encoding, " | ".join(repr(line) for line in shown))


def show_bytes(data, limit=160):
    if data is None:
        return "(no file)"
    return repr(data) if len(data) <= limit else repr(data[:limit]) + "...(%d bytes)" % len(data)


def decode_settings(data):
    """(encoding, text) as a reader that honours a byte-order mark sees the file."""
    for mark, encoding in ((b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be"), (b"\xef\xbb\xbf", "utf-8")):
        if data.startswith(mark):
            return encoding, data[len(mark):].decode(encoding, errors="replace")
    return "ansi", data.decode("latin-1")


def settings_lines(data):
    """The file's lines as a profile reader takes them: line ends of any kind, blanks around
    lines, names and values, and blank lines make no difference."""
    encoding, text = decode_settings(data)
    lines = []
    for line in text.replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        line = line.strip()
        if line.startswith("[") and "]" in line:
            line = "[" + line[1:line.rindex("]")].strip() + "]"
        elif "=" in line and not line.startswith(";"):
            name, value = line.split("=", 1)
            line = name.strip() + "=" + value.strip()
        if line:
            lines.append(line)
    return encoding, lines


def only_layout_differs(scenario, standin, platform):
    """Wine rewrites every line of a file it writes to: CRLF line ends, no blanks around lines,
    section names or "=", nothing after a section's "]", no blank lines. The stand-in leaves
    the lines it was not asked to change."""
    if standin[0] != platform[0] or standin[1] is None or platform[1] is None:
        return False
    return settings_lines(standin[1]) == settings_lines(platform[1])


def sections_and_keys(data):
    """Per section, in order: the key lines and, apart, every other line."""
    sections = {}
    current = sections.setdefault("", ([], []))
    for line in settings_lines(data)[1]:
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line.lower(), ([], []))
            current[1].append(line)
        elif "=" in line and not line.startswith(";") and line.split("=", 1)[0]:
            current[0].append(line)
        else:
            current[1].append(line)
    return {name: (keys, sorted(others)) for name, (keys, others) in sections.items()}


def only_placement_differs(scenario, standin, platform):
    """A key added to a section: the stand-in puts it after the section's last key, Wine after
    the section's last line, comments and lines without "=" included. Each section's keys, in
    their order, and its other lines are the same."""
    if standin[0] != platform[0] or standin[1] is None or platform[1] is None:
        return False
    if decode_settings(standin[1])[0] != decode_settings(platform[1])[0]:
        return False
    return sections_and_keys(standin[1]) == sections_and_keys(platform[1])


# Differences docs/windows.md lists, each with the rule that recognises it: a function of the
# scenario and both outcomes. A difference no rule recognises fails the batch.
KNOWN_DIFFERENCES = [
    ("Wine rewrites the layout of lines it was not asked to change", only_layout_differs),
    ("added keys go after the section's last key", only_placement_differs),
]


def classify(scenario, standin, platform):
    for name, rule in KNOWN_DIFFERENCES:
        if rule(scenario, standin, platform):
            return name
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("linux_build")
    parser.add_argument("windows_build", nargs="?")
    parser.add_argument("--first", type=int, default=1000)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--scenario", type=int, help="run this one scenario alone, and show it")
    parser.add_argument("--standin-only", action="store_true")
    parser.add_argument("--inherit-wine", action="store_true",
                        help="use the Wine prefix, server and DISPLAY of the environment (as the Wine checks set them)")
    args = parser.parse_args()

    seeds = [args.scenario] if args.scenario is not None else list(range(args.first, args.first + args.count))
    scenarios = [draw_scenario(seed) for seed in seeds]
    saver = os.path.join(args.linux_build, "glimmerkins")
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="scenarios-") as work:
        if args.standin_only:
            return check_standin_alone(saver, scenarios, work, build_addons(args.linux_build, work),
                                       args.scenario is not None)
        if args.windows_build is None:
            parser.error("WINDOWS_BUILD is needed unless --standin-only")
        scr = os.path.join(args.windows_build, "glimmerkins.scr")
        driver = os.path.join(args.windows_build, "scenario_driver.exe")
        for needed in (saver, scr, driver):
            if not os.path.exists(needed):
                print("scenario_generator: %s is missing" % needed, file=sys.stderr)
                return 2
        addons = build_addons(args.linux_build, work)
        standin = {scenario["seed"]: run_standin(saver, scenario, work, addons) for scenario in scenarios}
        standin_seconds = time.monotonic() - started
        wine = Wine(args.windows_build, args.inherit_wine)
        try:
            wine_started = time.monotonic()
            platform = run_wine_batch(wine, scr, driver, scenarios, work, addons)
            wine_seconds = time.monotonic() - wine_started
        finally:
            wine.close()
        return report(scenarios, standin, platform, args.scenario is not None,
                      "stand-in %.1f s, Wine %.1f s (+ %.1f s setting Wine up), %.1f s in all" % (
                          standin_seconds, wine_seconds, wine.start_up_seconds, time.monotonic() - started))


def report(scenarios, standin, platform, verbose, timing):
    tally = {}
    new = 0
    for scenario in scenarios:
        seed = scenario["seed"]
        family = tally.setdefault(scenario["family"], {"run": 0, "agreed": 0, "known": {}, "new": 0})
        family["run"] += 1
        if seed not in platform:
            found = ["no result from Wine"]
        else:
            found = differences(standin[seed], platform[seed])
        if verbose:
            print("scenario %d: %s" % (seed, describe(scenario)))
            print("  command line: %s" % windows_command_line(scenario["arguments"]))
            print("  settings file before: %s" % show_bytes(scenario["settings"], 2000))
            print("  stand-in: status %s, settings %s" % (standin[seed][0], show_bytes(standin[seed][1], 2000)))
            if seed in platform:
                print("  Wine:     status %s, settings %s" % (platform[seed][0], show_bytes(platform[seed][1], 2000)))
        if not found:
            family["agreed"] += 1
            continue
        known = classify(scenario, standin[seed], platform.get(seed)) if seed in platform else None
        if known is not None:
            family["known"][known] = family["known"].get(known, 0) + 1
            label = "known difference (%s)" % known
        else:
            family["new"] += 1
            new += 1
            label = "NEW DIFFERENCE"
        print("%s in scenario %d [%s]: %s" % (label, seed, describe(scenario), "; ".join(found)))
    print("family             run  agreed  known  new")
    for name, family in sorted(tally.items()):
        print("%-17s %4d  %6d  %5d  %3d" % (name, family["run"], family["agreed"], sum(family["known"].values()),
                                            family["new"]))
        for known, count in sorted(family["known"].items()):
            print("    %4d  %s" % (count, known))
    print("scenario_generator: %d scenarios; %s" % (len(scenarios), timing))
    print("replay one: %s LINUX_BUILD WINDOWS_BUILD --scenario SEED" % sys.argv[0])
    return 1 if new else 0


def check_standin_alone(saver, scenarios, work, addons, verbose):
    """Each scenario twice on the stand-in: no crash, no display error, the same outcome."""
    failures = 0
    for scenario in scenarios:
        first = run_standin(saver, scenario, work, addons)
        second = run_standin(saver, scenario, work, addons)
        if verbose:
            print("scenario %d: %s\n  status %s, settings %s" % (scenario["seed"], describe(scenario), first[0],
                                                                  show_bytes(first[1])))
        problem = None
        if first[0].startswith(("signal", "display error", "hung")):
            problem = first[0]
        elif first != second:
            problem = "two runs disagree: %s / %s" % (first[0], second[0])
        if problem:
            failures += 1
            print("FAIL scenario %d [%s]: %s" % (scenario["seed"], describe(scenario), problem))
    print("scenario_generator: %d scenarios on the stand-in, %d failed" % (len(scenarios), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
