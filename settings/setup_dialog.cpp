// The configuration dialog (picture, mode and redraw speed; OK stores them) and the About
// dialog it opens.
#include "settings/setup_dialog.h"

#include "host/saver_host_state.h"
#include "settings/picture_catalogue.h"
#include "settings/settings_store.h"

HWND speedScrollBar = nullptr;
HWND pictureList = nullptr;
HWND modeList = nullptr;

namespace {

constexpr int SpeedScrollBarId = 1001;
constexpr int OkButtonId = 1002;
constexpr int CancelButtonId = 1003;
constexpr int AboutButtonId = 1004;
constexpr int PictureListId = 1020;
constexpr int ModeListId = 1021;
constexpr WORD AboutDialogResource = 107;
constexpr UINT SaverNameString = 1;
constexpr LONG SlowestSpeed = 1;
constexpr LONG FastestSpeed = 10;
constexpr LONG DefaultSpeed = 5;

void FillList(HWND list, const char (*names)[NameSlotSize], LONG count) {
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (LONG i = 0; i < count; ++i) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i]));
    }
}

LRESULT FindName(HWND list, const char* name) {
    return SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

INT_PTR OnInitDialog(HWND dialog) {
    LoadPictureCatalogue();
    LoadSettingsFileNames();
    if (ReadSettings() == 0) {
        ReportInitError(dialog, "ReadFromIni Failed!");
    }
    if (SaverSettings.redrawSpeed > FastestSpeed || SaverSettings.redrawSpeed < SlowestSpeed) {
        SaverSettings.redrawSpeed = DefaultSpeed;
    }

    speedScrollBar = GetDlgItem(dialog, SpeedScrollBarId);
    SetScrollRange(speedScrollBar, SB_CTL, SlowestSpeed, FastestSpeed, FALSE);
    SetScrollPos(speedScrollBar, SB_CTL, SaverSettings.redrawSpeed, TRUE);

    // The catalogue's count never exceeds its slots; the bound keeps a bad count from
    // reading past them all the same.
    pictureList = GetDlgItem(dialog, PictureListId);
    LONG pictures =
        PictureCatalogue.pictureCount < CatalogueCapacity ? PictureCatalogue.pictureCount : CatalogueCapacity;
    FillList(pictureList, PictureCatalogue.pictureNames, pictures);
    LRESULT picture = FindName(pictureList, SaverSettings.selectedBitmapName);
    if (picture == CB_ERR) {
        picture = 0;
    }
    SendMessageA(pictureList, CB_SETCURSEL, static_cast<WPARAM>(picture), 0);

    // No fallback for the mode: a name found nowhere leaves the list without a selection.
    modeList = GetDlgItem(dialog, ModeListId);
    FillList(modeList, PictureCatalogue.modeNames, ModeCount);
    SendMessageA(modeList, CB_SETCURSEL, static_cast<WPARAM>(FindName(modeList, SaverSettings.selectedModeName)), 0);
    return 1;  // the dialog manager places the focus
}

// Says that the settings were not saved and the platform's reason why.
void ReportSaveFailure(HWND dialog) {
    char reason[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  SettingsFile.writeError, 0, reason, sizeof reason, nullptr);
    while (length > 0 && (reason[length - 1] == '\r' || reason[length - 1] == '\n' || reason[length - 1] == ' ')) {
        reason[--length] = '\0';
    }
    if (length == 0) {
        wsprintfA(reason, "Error %lu.", static_cast<unsigned long>(SettingsFile.writeError));
    }
    char text[512];
    wsprintfA(text, "The settings could not be saved in %s.\n\n%s", SettingsFile.fileName, reason);
    char caption[40] = {};
    LoadStringA(SaverHostState.moduleInstance, SaverNameString, caption, sizeof caption);
    MessageBoxA(dialog, text, caption, MB_OK);
}

// When the settings cannot be saved the dialog stays open after saying so: the choices are
// not lost, and Cancel leaves.
void OnOk(HWND dialog) {
    SendDlgItemMessageA(dialog, PictureListId, WM_GETTEXT, NameSlotSize,
                        reinterpret_cast<LPARAM>(SaverSettings.selectedBitmapName));
    SendDlgItemMessageA(dialog, ModeListId, WM_GETTEXT, NameSlotSize,
                        reinterpret_cast<LPARAM>(SaverSettings.selectedModeName));
    if (WriteSettings(pictureList, modeList) == 0) {
        ReportSaveFailure(dialog);
        return;
    }
    EndDialog(dialog, 1);
}

void OnCancel(HWND dialog) {
    EndDialog(dialog, 0);
}

void OnAbout(HWND dialog) {
    DialogBoxParamA(SaverHostState.moduleInstance, MAKEINTRESOURCEA(AboutDialogResource), dialog, AboutDialogProc, 0);
}

// Only the control id counts, whatever the notification; Escape's IDCANCEL is not among
// the ids acted on, so it closes nothing.
INT_PTR OnCommand(HWND dialog, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case OkButtonId:
            OnOk(dialog);
            break;
        case CancelButtonId:
            OnCancel(dialog);
            break;
        case AboutButtonId:
            OnAbout(dialog);
            break;
        default:
            break;
    }
    return 0;
}

// The speed moves by one for line and page steps alike, stays within 1 to 10, and changes
// only in memory; dragging the thumb changes nothing until it is let go.
INT_PTR OnHorizontalScroll(WPARAM wParam, LPARAM lParam) {
    LONG& speed = SaverSettings.redrawSpeed;
    switch (LOWORD(wParam)) {
        case SB_LINELEFT:
        case SB_PAGELEFT:
            speed -= 1;
            break;
        case SB_LINERIGHT:
        case SB_PAGERIGHT:
            speed += 1;
            break;
        case SB_THUMBPOSITION:
            speed = static_cast<LONG>(HIWORD(wParam));
            break;
        case SB_THUMBTRACK:
        case SB_ENDSCROLL:
            return 1;
        case SB_LEFT:
            speed = SlowestSpeed;
            break;
        case SB_RIGHT:
            speed = FastestSpeed;
            break;
        default:
            break;
    }
    if (speed <= SlowestSpeed) {
        speed = SlowestSpeed;
    }
    if (speed >= FastestSpeed) {
        speed = FastestSpeed;
    }
    SetScrollPos(reinterpret_cast<HWND>(lParam), SB_CTL, speed, TRUE);
    return 0;
}

}  // namespace

LONG PrepareSetupDialog(HINSTANCE moduleInstance) {
    (void)moduleInstance;  // nothing needs preparing before the dialog opens
    return 1;
}

INT_PTR CALLBACK SetupDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, wParam);
        case WM_HSCROLL:
            return OnHorizontalScroll(wParam, lParam);
        default:
            return 0;
    }
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_INITDIALOG) {
        return 1;
    }
    if (message == WM_COMMAND && wParam == 1) {
        EndDialog(dialog, 1);
    }
    return 0;
}
