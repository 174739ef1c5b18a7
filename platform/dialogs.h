// Dialogs, their controls, message boxes and string resources, with the platform's names
// and values.
#pragma once

#include "platform/types.h"
#include "platform/window_manager.h"

// Dialog procedures return nonzero when they handled the message and zero to leave it to the
// dialog manager's default handling; the component dialogs' procedures return FALSE for everything
// they ignore.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog template styles
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L

// Button, static, combo box, scroll bar and edit styles
#define BS_PUSHBUTTON 0x00000000L
// The push-button kinds are values in the BS_TYPEMASK field, not bits to combine: the BUTTON class
// masks the style and compares it with BS_DEFPUSHBUTTON or BS_GROUPBOX, so a style holds only one
// kind.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_GROUPBOX 0x00000007L
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_BITMAP 0x0000000EL
// Static kinds work the same way: they are compared after masking with SS_TYPEMASK, so SS_BITMAP
// and SS_LEFTNOWORDWRAP are values in that field.
#define SS_TYPEMASK 0x0000001FL
#define CBS_DROPDOWNLIST 0x0003L
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define ES_LEFT 0x0000L
#define ES_PASSWORD 0x0020L
#define ES_AUTOHSCROLL 0x0080L

// Dialog results and message boxes
#define IDOK 1
#define IDCANCEL 2
#define MB_OK 0x00000000L

// Button notifications
#define BN_CLICKED 0
#define BM_CLICK 0x00F5

// Combo box messages and notifications
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETDROPPEDSTATE 0x0157
#define CBN_SELCHANGE 1

// Edit messages
#define EM_SETPASSWORDCHAR 0x00CC

// Scroll bars
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINELEFT 0
#define SB_LINERIGHT 1
#define SB_PAGELEFT 2
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_LEFT 6
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// Dialog codes
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// A button answers WM_GETDLGCODE with DLGC_BUTTON plus one of these two, which is how the dialog
// manager tells the default button from the others.
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// Messages from WM_USER onward share their numbers with other classes' private messages, so these
// mean this only when sent to a dialog.
#define DM_GETDEFID (WM_USER + 0)
#define DC_HASDEFID 0x534B

// initParam reaches the dialog procedure as the lParam of WM_INITDIALOG; the call returns the
// value given to EndDialog, or -1 if the dialog could not be made.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
int WINAPI SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// bufferSize counts characters including the terminating zero; the result is the number copied,
// without it.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);

// Further dialog, static and scroll-bar messages and styles used by the stand-in's controls
#define DM_SETDEFID (WM_USER + 1)
#define BS_TYPEMASK 0x0000000FL
#define BM_SETSTYLE 0x00F4
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define CBS_SORT 0x0100L
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define EM_GETPASSWORDCHAR 0x00D2

// Lets a message loop hand keyboard input to a modeless dialog, so that Tab, the arrows and Enter
// move the focus and press the default button; nonzero means the message was used up.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
