// The three user settings and the profile file that keeps them.
#pragma once

#include "platform/platform.h"

constexpr int NameSlotSize = 40;

struct SaverSettingsRecord {
    LONG redrawSpeed = 5;
    LONG selectedBitmap = 0;
    LONG selectedMode = 0;
    char selectedBitmapName[NameSlotSize] = {};
    char selectedModeName[NameSlotSize] = {};
};

struct SettingsFileRecord {
    char sectionName[40] = {};
    char fileName[13] = {};
};

extern SaverSettingsRecord SaverSettings;
extern SettingsFileRecord SettingsFile;

// Loads both fields of SettingsFile from the program's strings, as every reader does first.
void LoadSettingsFileNames();
LONG ReadSettings();
LONG WriteSettings(HWND pictureList, HWND modeList);
LONG ParseDecimal(const char* text);
// Writes the decimal text of value into text, which holds at least 12 bytes.
void FormatDecimal(LONG value, char* text);
