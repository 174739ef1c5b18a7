// The selectable pictures and mode names, the add-on picture library, the frame sheet's
// loading and the "Init Error" report.
#pragma once

#include "platform/platform.h"
#include "settings/settings_store.h"

constexpr int CatalogueCapacity = 10;
constexpr int ModeCount = 3;

struct PictureCatalogueRecord {
    LONG pictureCount = 0;
    char pictureNames[CatalogueCapacity][NameSlotSize] = {};
    char modeNames[ModeCount][NameSlotSize] = {};
};

extern PictureCatalogueRecord PictureCatalogue;

HMODULE LoadAddonLibrary();
HBITMAP LoadPicture(HINSTANCE module, DWORD number);
LONG LoadPictureCatalogue();
LONG LoadSelectedPicture(HWND saverWindow);
LONG ReportInitError(HWND window, LPCSTR text);
