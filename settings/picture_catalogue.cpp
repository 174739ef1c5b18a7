// The picture catalogue and mode names for the configuration dialog, the frame sheet's
// loading for the saver window, and the "Init Error" report.

#include "settings/picture_catalogue.h"

#include "animation/drawing_surfaces.h"
#include "host/saver_host_state.h"

PictureCatalogueRecord PictureCatalogue;

namespace {

constexpr char AddonLibraryName[] = "zuzuzud.dll";
constexpr UINT AddonCountString = 1112;
constexpr int AddonCountTextSize = 5;  // at most 4 characters of count
constexpr UINT FirstPictureNameString = 1008;
constexpr UINT FirstModeNameString = 1017;
constexpr DWORD BuiltInFrameSheetBitmap = 110;
constexpr DWORD FirstAddonBitmapBase = 109;  // entry n is bitmap n + 109

constexpr char InitErrorCaption[] = "Init Error";
constexpr char LoadImageFailed[] = "Load Image Failed!";
constexpr char LoadImageFailedFromLibrary[] = "Load Image Failed From DLL!";

// A string into a name slot; a missing string leaves an empty name whatever the loader
// leaves in the buffer.
void LoadName(HINSTANCE module, UINT id, char (&slot)[NameSlotSize]) {
    slot[0] = '\0';
    if (LoadStringA(module, id, slot, NameSlotSize) <= 0) {
        slot[0] = '\0';
    }
}

}  // namespace

HBITMAP LoadPicture(HINSTANCE module, DWORD number) {
    return static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(static_cast<WORD>(number)), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HMODULE LoadAddonLibrary() {
    return LoadLibraryA(AddonLibraryName);
}

LONG LoadPictureCatalogue() {
    PictureCatalogue = PictureCatalogueRecord{};
    HMODULE library = LoadAddonLibrary();
    LONG count = 0;
    if (library) {
        char text[AddonCountTextSize] = {};
        LoadStringA(library, AddonCountString, text, AddonCountTextSize);
        count = ParseDecimal(text);
    }
    // The catalogue has room for nine add-on pictures; a library claiming more (up to 9999)
    // has its count capped, so neither these slots nor the dialog's list reach past them.
    if (count > CatalogueCapacity - 1) {
        count = CatalogueCapacity - 1;
    }
    LoadName(SaverHostState.moduleInstance, FirstPictureNameString, PictureCatalogue.pictureNames[0]);
    for (LONG k = 1; k <= count; ++k) {
        LoadName(library, FirstPictureNameString + static_cast<UINT>(k), PictureCatalogue.pictureNames[k]);
    }
    for (int mode = 0; mode < ModeCount; ++mode) {
        LoadName(SaverHostState.moduleInstance, FirstModeNameString + static_cast<UINT>(mode),
                 PictureCatalogue.modeNames[mode]);
    }
    if (library) {
        FreeLibrary(library);
    }
    // A negative count stays as read: the count of entries is then 0 or less and the
    // dialog's list stays empty.
    PictureCatalogue.pictureCount = count + 1;
    return PictureCatalogue.pictureCount;
}

LONG LoadSelectedPicture(HWND saverWindow) {
    const LONG number = SaverSettings.selectedBitmap;
    HMODULE library = nullptr;
    HBITMAP picture = nullptr;
    if (number >= 2) {
        library = LoadAddonLibrary();
        if (library) {
            // Taken as a 16-bit resource number, as the platform's resource names are.
            picture = LoadPicture(library, static_cast<DWORD>(number) + FirstAddonBitmapBase);
            if (!picture) {
                ReportInitError(saverWindow, LoadImageFailedFromLibrary);
                FreeLibrary(library);
                return 0;
            }
        }
    }
    if (!picture) {
        picture = LoadPicture(SaverHostState.moduleInstance, BuiltInFrameSheetBitmap);
        if (!picture) {
            ReportInitError(saverWindow, LoadImageFailed);
            return 0;
        }
    }
    SelectIntoNewSurface(FrameSheetSurface, picture);
    // The record's own size: 24 bytes on 32-bit builds, 32 on 64-bit ones.
    BITMAP header{};
    GetObjectA(picture, sizeof header, &header);
    FrameSheetSurface.width = header.bmWidth;
    FrameSheetSurface.height = header.bmHeight;
    if (library) {
        FreeLibrary(library);
    }
    return 1;
}

LONG ReportInitError(HWND window, LPCSTR text) {
    MessageBoxA(window, text, InitErrorCaption, MB_OK);
    DestroyWindow(window);
    return 0;
}
