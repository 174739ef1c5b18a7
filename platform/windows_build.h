// On Windows the platform's own headers declare everything the system calls; this adds the
// few things that the platform leaves to the compiler or finds by name at run time.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The input method's handle type; this header needs the one above first.
#include <imm.h>

// The password components and the input method, found by name at run time: only their
// function types.
typedef BOOL(WINAPI* VerifyScreenSavePwdProc)(HWND saverWindow);
typedef DWORD(WINAPI* PwdChangePasswordAProc)(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);
typedef HIMC(WINAPI* ImmAssociateContextProc)(HWND window, HIMC context);

// A guarded block is a compiler construct that not every compiler for the platform knows;
// the system asks for one through this call on every build. It runs `activity`, and a
// fault escaping it goes to `filter` with its details; EXCEPTION_EXECUTE_HANDLER makes the
// call return `faultResult`, EXCEPTION_CONTINUE_SEARCH passes the fault on as if unguarded,
// EXCEPTION_CONTINUE_EXECUTION runs the faulting instruction again.
typedef LONG (*GuardedActivity)(void* context);
typedef LONG (*FaultFilter)(EXCEPTION_POINTERS* fault, void* context);
LONG RunGuarded(GuardedActivity activity, FaultFilter filter, void* context, LONG faultResult);
