// Modules as the rest of the stand-in sees them: the program's own module, whose resources
// are embedded in the executable, and loaded files whose resource sections are read.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace standin {

constexpr std::uint16_t ResourceTypeBitmap = 2;
constexpr std::uint16_t ResourceTypeDialog = 5;
constexpr std::uint16_t ResourceTypeString = 6;
constexpr std::uint16_t ResourceTypeDialogInit = 240;

// The program's own module (what GetModuleHandleA(nullptr) returns).
HMODULE MainModule();
// The bytes of resource (type, id) of a module, in the module's first language that has
// it; empty when the module or the resource does not exist.
std::span<const std::uint8_t> FindResourceBytes(HMODULE module, std::uint16_t type, std::uint16_t id);

}  // namespace standin

#include <vector>

namespace standin {

// Components that the platform would load from its own files (the password verifier and the
// password changer) are provided inside the stand-in and registered by file name before the
// system runs, e.g. from a start-up hook:
//     RegisterBuiltinComponent("PASSWORD.CPL", {{"VerifyScreenSavePwd", (FARPROC)&Verify}});
// LoadLibraryA of that bare name (any case) then gives a module whose GetProcAddress finds
// these entries by exact name. Registering a name again replaces its entries.
struct BuiltinExport {
    const char* name;
    FARPROC address;
};
void RegisterBuiltinComponent(const char* fileName, std::vector<BuiltinExport> exports);

}  // namespace standin
