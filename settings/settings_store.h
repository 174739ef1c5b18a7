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
    DWORD writeError = 0;  // the platform's code for why the last WriteSettings failed
};

extern SaverSettingsRecord SaverSettings;
extern SettingsFileRecord SettingsFile;

// Loads both fields of SettingsFile from the program's strings, as every reader does first.
void LoadSettingsFileNames();
LONG ReadSettings();
// 1 when every setting was written; 0 when a write failed, with the reason in
// SettingsFile.writeError and the settings after it left unwritten.
LONG WriteSettings(HWND pictureList, HWND modeList);
LONG ParseDecimal(const char* text);
// Writes the decimal text of value into text, which holds at least 12 bytes.
void FormatDecimal(LONG value, char* text);
