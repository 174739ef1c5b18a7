/*
 * Turns the command line into a FrontDoorPlan. Words that look like the classic one-letter
 * switches are kept in order for the switch parser. Dash flags are read, checked against each
 * other and either folded into the plan or turned into a refusal with exit status 255 and a
 * message. ReadSwitchRequest reads the kept switch words the way the switch parser does, so that
 * WhySwitchesAreRefused and ReadFrontDoor's own checks can judge them ahead of time. A window
 * named by -window-id, or by XSCREENSAVER_WINDOW with -root, is rewritten by PlacePreview into a
 * "/p N" switch.
 */
#include "platform/linux/system/front_door.h"

#include <cstdio>
#include <string_view>

#include "platform/linux/system/process.h"

#ifndef GLIMMERKINS_VERSION
// Without a version from the build, --version prints "glimmerkins unknown".
#define GLIMMERKINS_VERSION "unknown"
#endif

namespace standin {

namespace {

constexpr int HelpStatus = 0;
// The same numbers UsageText gives for a help print and for a refused start.
constexpr int RefusedStatus = 255;

// The settings the program keeps, as it names them in its settings file.
constexpr char SettingsFileName[] = "vezodov.ini";
constexpr char SettingsSection[] = "Glimmerkins ScreenSaver";

// One per-run setting flag: its flag name, the settings key it writes, the inclusive range it
// accepts and the phrase used when refusing a value.
struct SettingFlag {
    std::string_view name;
    const char* key;
    unsigned lowest;
    unsigned highest;
    const char* meaning;
};

constexpr SettingFlag SettingFlags[] = {
    {"mode", "Selected Mode", 1, 3, "a mode from 1 to 3"},
    {"speed", "Redraw Speed", 1, 10, "a speed from 1 to 10"},
    {"picture", "Selected Bitmap", 1, 10, "a picture from 1 to 10"},
};

// Returns a pointer into the static table, or null for any name that is not a setting.
const SettingFlag* FindSettingFlag(std::string_view name) {
    for (const SettingFlag& flag : SettingFlags) {
        if (flag.name == name) {
            return &flag;
        }
    }
    return nullptr;
}

// The switch letters the switch parser knows, in either case: s, c, p, l and a.
bool IsSwitchLetter(char c) {
    switch (c) {
        case 's':
        case 'S':
        case 'c':
        case 'C':
        case 'p':
        case 'P':
        case 'l':
        case 'L':
        case 'a':
        case 'A':
            return true;
        default:
            return false;
    }
}

// A word the switch parser owns: dashes and slashes alone, or one switch letter after them,
// perhaps with the number run into it ("-p1234"). Longer words with a dash are flags.
bool IsClassicSwitchWord(std::string_view word) {
    // A word made only of dashes and slashes has nothing to decide on, so it stays with the switch
    // parser.
    std::size_t at = word.find_first_not_of("-/");
    if (at == std::string_view::npos) {
        return true;
    }
    if (!IsSwitchLetter(word[at])) {
        return false;
    }
    // For example, "-p1234" and "-s" are switch words. "-speed" and "-picture" are flags, because
    // letters follow the switch letter. "-root" and "-h" are flags because r and h are not switch
    // letters.
    return word.find_first_not_of("0123456789", at + 1) == std::string_view::npos;
}

std::optional<unsigned> ParseSmallNumber(const std::string& text) {
    // Three digits at most, so stoul can neither throw nor overflow here. The range check is left
    // to the caller.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(text));
}

std::string Decimal(std::uint32_t value) {
    return std::to_string(value);
}

std::string Hex(std::uint32_t value) {
    char text[16];
    // Sixteen bytes hold "0x", eight hex digits and the terminating zero.
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// Takes the plan by value and keeps whatever was filled in so far, adding only the refused status
// and the message.
FrontDoorPlan Refuse(FrontDoorPlan plan, const std::string& why) {
    plan.exitStatus = RefusedStatus;
    plan.error = "glimmerkins: " + why + "\n";
    return plan;
}

// The flags as they were found, before they are checked against each other.
struct FlagsFound {
    bool help = false;
    bool version = false;
    std::optional<std::string> windowId;
    bool root = false;
    int places = 0;  // -root and -window-id given, so that two -window-id can be refused
    // Each setting keeps the value as written. For example, "-speed 07" passes as 7 but stores
    // "07".
    std::vector<SettingForRun> settings;
    std::vector<std::string> switchWords;
};

}  // namespace

// Accepts decimal or 0x/0X hex and refuses 0, empty input and anything above 32 bits. For example,
// "0x400001" gives 4194305, "0x" alone fails on the 'x' as decimal, and "4294967296" fails partway
// through.
std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    const std::string_view allowed = base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        // OR-ing with 0x20 lowercases A to F, so both cases read the same.
        const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        value = value * static_cast<unsigned>(base) + digit;
        // The check runs after every digit, so the 64-bit sum cannot itself overflow before a
        // too-long id is refused.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    if (value == 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Rebuilds the command tail as one line, with each argument put through QuoteArgument. It then
// decides the kind on the first character that is not a space, dash or slash. For example, "/p
// 1234" and "-p1234" both give Preview with number 1234.
SwitchRequest ReadSwitchRequest(const std::vector<std::string>& arguments) {
    std::string tail;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        tail += (i > 1 ? " " : "") + QuoteArgument(arguments[i]);
    }
    SwitchRequest request;
    // The blanks after the program name belong to it; then the parser steps over spaces,
    // dashes and slashes and decides on the first other character.
    std::size_t at = 0;
    // Only these blanks are stripped from text. Dashes and slashes stay in the text used for
    // messages.
    while (at < tail.size() && static_cast<unsigned char>(tail[at]) >= 0x01 &&
           static_cast<unsigned char>(tail[at]) <= 0x20) {
        ++at;
    }
    request.text = tail.substr(at);
    at = tail.find_first_not_of(" -/", at);
    // An empty tail, or one of only dashes and slashes, opens the settings dialog.
    if (at == std::string::npos) {
        request.kind = SwitchRequest::Kind::Settings;
        return request;
    }
    // OR-ing with 0x20 makes the letter test case-blind.
    switch (tail[at] | 0x20) {
        case 'c':
            request.kind = SwitchRequest::Kind::Settings;
            return request;
        case 's':
            request.kind = SwitchRequest::Kind::Saver;
            return request;
        case 'p':
        case 'l':
            request.kind = SwitchRequest::Kind::Preview;
            break;
        case 'a':
            request.kind = SwitchRequest::Kind::Password;
            break;
        default:
            request.kind = SwitchRequest::Kind::Unknown;
            return request;
    }
    // Only /p, /l and /a read a number. The number may follow the letter directly or after spaces.
    at = tail.find_first_not_of(' ', at + 1);
    if (at == std::string::npos) {
        return request;
    }
    // numberText runs to the next space, or to the end when there is none, whatever it holds.
    // number reads only the leading decimal digits. For example, "/p 0x400001" gives numberText
    // "0x400001" and number 0.
    request.numberText = tail.substr(at, tail.find(' ', at) - at);
    for (; at < tail.size() && tail[at] >= '0' && tail[at] <= '9'; ++at) {
        // Wraps at 32 bits, as the switch parser's own reading does.
        request.number = request.number * 10u + static_cast<std::uint32_t>(tail[at] - '0');
    }
    return request;
}

// An empty result means the switches may go ahead. Otherwise the result is the message to refuse
// with.
std::string WhySwitchesAreRefused(const SwitchRequest& request, bool passwordsOffered) {
    using Kind = SwitchRequest::Kind;
    if (request.kind == Kind::Unknown) {
        return "unknown switch " + request.text + "; glimmerkins --help lists the switches";
    }
    if (request.kind == Kind::Password && !passwordsOffered) {
        return "/a changes the password on the Windows 95 family only (GLIMMERKINS_PLATFORM=95)";
    }
    // Only a preview with no usable window number is judged further. Any nonzero number is let
    // through.
    if (request.kind != Kind::Preview || request.number != 0) {
        return "";
    }
    if (request.numberText.empty()) {
        return "/p needs the number of the window to run in, as in /p 1234 or -window-id 0x400001";
    }
    // Catches a hex id given to /p. Given "0x400001", the message suggests /p with decimal digits
    // or -window-id with the same text.
    if (ParseWindowId(request.numberText)) {
        return "/p takes the window number in decimal, not \"" + request.numberText +
               "\": write /p $((XSCREENSAVER_WINDOW)) or -window-id " + request.numberText;
    }
    return "\"" + request.numberText + "\" is no window number";
}

// Flags are checked in the order given, and the first bad one refuses at once. This happens even
// before --help is honoured, so "--help -bogus" is refused.
FrontDoorPlan ReadFrontDoor(const std::vector<std::string>& arguments, const char* hostWindow) {
    FrontDoorPlan plan;
    FlagsFound found;
    if (!arguments.empty()) {
        found.switchWords.push_back(arguments[0]);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Words not starting with '-', such as "/s" or "1234", go to the switch parser with the
        // classic switch words. Their order is kept, and arguments[0] stays first.
        if (word.empty() || word[0] != '-' || IsClassicSwitchWord(word)) {
            found.switchWords.push_back(word);
            continue;
        }
        // One dash or two, and the value either after '=' or as the next word.
        std::string name = word.substr(word.rfind("--", 0) == 0 ? 2 : 1);
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.erase(equals);
        }
        const SettingFlag* setting = FindSettingFlag(name);
        // Only setting flags and -window-id take a value. A missing value is taken from the next
        // word, which is then consumed.
        const bool takesValue = setting != nullptr || name == "window-id";
        if (takesValue && !value) {
            if (i + 1 >= arguments.size()) {
                return Refuse(plan, "-" + name + " needs a value; glimmerkins --help tells more");
            }
            value = arguments[++i];
        } else if (!takesValue && value) {
            return Refuse(plan, "-" + name + " takes no value");
        }
        // -h and --help are the same. Help and version take no value and may sit among other
        // flags.
        if (name == "help" || name == "h") {
            found.help = true;
        } else if (name == "version") {
            found.version = true;
        } else if (name == "root") {
            found.root = true;
            ++found.places;
        } else if (name == "window-id") {
            found.windowId = *value;
            ++found.places;
        } else if (setting != nullptr) {
            const std::optional<unsigned> number = ParseSmallNumber(*value);
            if (!number || *number < setting->lowest || *number > setting->highest) {
                return Refuse(plan, "-" + name + " takes " + setting->meaning + ", not \"" + *value + "\"");
            }
            found.settings.push_back(SettingForRun{SettingsFileName, SettingsSection, setting->key, *value});
        } else {
            return Refuse(plan, "unknown flag \"" + word + "\"; glimmerkins --help lists the flags");
        }
    }

    // Help outranks version when both are given, and neither looks at the switch words.
    if (found.help || found.version) {
        plan.exitStatus = HelpStatus;
        plan.output = found.help ? UsageText() : std::string("glimmerkins ") + GLIMMERKINS_VERSION + "\n";
        return plan;
    }
    plan.arguments = found.switchWords;
    // Arguments and settings are copied in before the checks below, so a refused plan carries them
    // too.
    plan.settings = found.settings;
    // A host that names its window with -window-id means it over -root, which it may pass
    // as well (xscreensaver's settings preview does).
    if (found.windowId && found.root) {
        found.root = false;
        --found.places;
    }
    if (found.places > 1) {
        return Refuse(plan, "-root and -window-id each name where to run; give one of them once");
    }
    // A place flag cannot go with a switch such as "/s", because it chooses the run itself. Only
    // the program name may remain.
    if (found.places == 1 && plan.arguments.size() > 1) {
        return Refuse(plan, std::string(found.root ? "-root" : "-window-id") +
                                " names where the preview runs; it cannot go with \"" +
                                ReadSwitchRequest(plan.arguments).text + "\"");
    }
    if (found.windowId) {
        const std::optional<std::uint32_t> window = ParseWindowId(*found.windowId);
        if (!window) {
            return Refuse(plan,
                          "-window-id takes an X window id in decimal or 0x hex, not \"" + *found.windowId + "\"");
        }
        // The switch words are replaced with "/p" and the decimal id.
        PlacePreview(plan, *window);
    } else if (found.root && hostWindow != nullptr && *hostWindow != '\0') {
        // A host that sets XSCREENSAVER_WINDOW means that window as the root to draw on.
        const std::optional<std::uint32_t> window = ParseWindowId(hostWindow);
        if (!window) {
            return Refuse(plan, std::string("XSCREENSAVER_WINDOW=") + hostWindow + " is no X window id");
        }
        PlacePreview(plan, *window);
    } else if (found.root) {
        // With no host window, -root uses the display's own root window.
        plan.preview = PreviewPlace::DisplayRoot;
    }
    // Per-run settings need a saver run. A plan whose switches open the settings dialog, change
    // the password or give no switch at all is refused.
    if (!plan.settings.empty() && plan.preview == PreviewPlace::AsTheSwitchesSay) {
        const SwitchRequest::Kind kind = ReadSwitchRequest(plan.arguments).kind;
        if (kind == SwitchRequest::Kind::Settings || kind == SwitchRequest::Kind::Password) {
            return Refuse(plan,
                          "-mode, -speed and -picture set up one run of the saver (/s, /p N, -root or "
                          "-window-id); the settings dialog shows and keeps the saved settings");
        }
    }
    return plan;
}

void PlacePreview(FrontDoorPlan& plan, std::uint32_t window) {
    plan.preview = PreviewPlace::Window;
    plan.previewWindow = window;
    // Keeps only the program name, then appends the preview switch. For example, window 0x400001
    // gives {program, "/p", "4194305"}.
    plan.arguments.resize(std::min<std::size_t>(plan.arguments.size(), 1));
    plan.arguments.push_back("/p");
    plan.arguments.push_back(Decimal(window));
}

std::string DescribeWindow(std::uint32_t window) {
    // For example, 4194305 is described as "0x400001 (4194305)".
    return Hex(window) + " (" + Decimal(window) + ")";
}

// The exit statuses listed here match HelpStatus and RefusedStatus above. The others are set
// outside this code.
std::string UsageText() {
    return "Usage: glimmerkins [SWITCH] [FLAG...]\n"
           "A classic screen saver: full screen, as a preview inside another program's window,\n"
           "or as its settings dialog.\n"
           "\n"
           "Switches (written with /, - or nothing before the letter, in either case):\n"
           "  /s            run the saver full screen until a key, a button or a pointer move\n"
           "  /p N, /l N    run a preview inside the window numbered N (decimal)\n"
           "  /c            open the settings dialog; OK keeps the settings\n"
           "  (none)        the same, without an owner window\n"
           "  /a [N]        set the password (the Windows 95 family only)\n"
           "\n"
           "Flags (one dash or two):\n"
           "  -root             run in the root window, or in $XSCREENSAVER_WINDOW when set\n"
           "  -window-id ID     run in the X window ID (decimal or 0x hex)\n"
           "  -mode N           for this run: 1 Random Blit, 2 Bitmap Trails, 3 Bitmap Bounce\n"
           "  -speed N          for this run: redraw speed from 1 (slow) to 10 (fast)\n"
           "  -picture N        for this run: 1 the built-in picture, 2 to 10 the add-on library's\n"
           "  -h, --help        print this help\n"
           "  --version         print the version\n"
           "-mode, -speed and -picture are never saved; /c keeps the settings in vezodov.ini in\n"
           "$GLIMMERKINS_HOME, else $XDG_CONFIG_HOME/glimmerkins, else ~/.config/glimmerkins.\n"
           "\n"
           "Exit status: 0 when a run ends, 1 after OK in the settings dialog, 2 when no display\n"
           "can be used, 255 for a refused start.\n";
}

}  // namespace standin
