// The three user settings in the profile file, and the decimal conversions they use.

#include "settings/settings_store.h"

#include "host/saver_host_state.h"
#include "settings/picture_catalogue.h"

SaverSettingsRecord SaverSettings;
SettingsFileRecord SettingsFile;

namespace {

constexpr UINT SettingsFileNameString = 1001;
constexpr UINT SettingsSectionString = 1007;

constexpr char RedrawSpeedKey[] = "Redraw Speed";
constexpr char SelectedBitmapKey[] = "Selected Bitmap";
constexpr char SelectedModeKey[] = "Selected Mode";

constexpr LONG DefaultRedrawSpeed = 5;
constexpr char DefaultSelection[] = "1";
constexpr DWORD SelectionTextSize = 10;  // so at most 9 characters: the number cannot overflow
constexpr int FormattedSpeedSize = 256;
constexpr int DecimalTextSize = 12;

// The name of table entry `number` (1-based) into a name field. Numbers outside the table
// give an empty name rather than a read outside it.
void CopyTableName(char (&name)[NameSlotSize], const char (*table)[NameSlotSize], LONG slots, LONG number) {
    name[0] = '\0';
    if (number < 1 || number > slots) {
        return;
    }
    const char* source = table[number - 1];
    int i = 0;
    for (; i < NameSlotSize - 1 && source[i] != '\0'; ++i) {
        name[i] = source[i];
    }
    name[i] = '\0';
}

LONG ReadSelection(const char* key) {
    char text[SelectionTextSize] = {};
    GetPrivateProfileStringA(SettingsFile.sectionName, key, DefaultSelection, text, SelectionTextSize,
                             SettingsFile.fileName);
    return ParseDecimal(text);
}

// One setting into the file; a failure keeps the platform's reason before anything else
// can replace it.
bool WriteSetting(const char* key, const char* text) {
    if (WritePrivateProfileStringA(SettingsFile.sectionName, key, text, SettingsFile.fileName)) {
        return true;
    }
    SettingsFile.writeError = GetLastError();
    return false;
}

// Finds `name` in a drop-down list as the dialog filled it, selects what was found, and
// writes its 1-based position, 0 when nothing matched.
bool WriteSelection(HWND list, const char* name, const char* key) {
    LRESULT index = SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    char text[DecimalTextSize];
    FormatDecimal(static_cast<LONG>(index + 1), text);
    return WriteSetting(key, text);
}

}  // namespace

void LoadSettingsFileNames() {
    LoadStringA(SaverHostState.moduleInstance, SettingsSectionString, SettingsFile.sectionName,
                sizeof SettingsFile.sectionName);
    LoadStringA(SaverHostState.moduleInstance, SettingsFileNameString, SettingsFile.fileName,
                sizeof SettingsFile.fileName);
}

LONG ReadSettings() {
    // Not clamped: the saver runs with the speed as stored, the dialog corrects it for display.
    SaverSettings.redrawSpeed = static_cast<LONG>(
        GetPrivateProfileIntA(SettingsFile.sectionName, RedrawSpeedKey, DefaultRedrawSpeed, SettingsFile.fileName));
    SaverSettings.selectedBitmap = ReadSelection(SelectedBitmapKey);
    CopyTableName(SaverSettings.selectedBitmapName, PictureCatalogue.pictureNames, CatalogueCapacity,
                  SaverSettings.selectedBitmap);
    SaverSettings.selectedMode = ReadSelection(SelectedModeKey);
    CopyTableName(SaverSettings.selectedModeName, PictureCatalogue.modeNames, ModeCount, SaverSettings.selectedMode);
    return 1;
}

LONG WriteSettings(HWND pictureList, HWND modeList) {
    char speed[FormattedSpeedSize];
    wsprintfA(speed, "%ld", SaverSettings.redrawSpeed);
    // A write that fails is reported rather than passed off as saved; the ones after it
    // would meet the same cause.
    SettingsFile.writeError = 0;
    if (!WriteSetting(RedrawSpeedKey, speed) ||
        !WriteSelection(pictureList, SaverSettings.selectedBitmapName, SelectedBitmapKey) ||
        !WriteSelection(modeList, SaverSettings.selectedModeName, SelectedModeKey)) {
        return 0;
    }
    return 1;
}

LONG ParseDecimal(const char* text) {
    if (!text) {
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The texts read here are at most 9 characters; wrapping arithmetic keeps a longer one
    // from being undefined instead of trusting every caller.
    DWORD value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<DWORD>(*p - '0');
    }
    return static_cast<LONG>(negative ? 0u - value : value);
}

void FormatDecimal(LONG value, char* text) {
    char digits[DecimalTextSize];
    int count = 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int at = 0;
    if (value < 0) {
        text[at++] = '-';
    }
    while (count > 0) {
        text[at++] = digits[--count];
    }
    text[at] = '\0';
}
