// GetLastError, SetLastError and FormatMessageA for the codes the stand-in sets.

#include "platform/linux/system/last_error.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/linux/system/system_state.h"

namespace standin {
namespace {

// The text has no line end; FormatMessageA adds CR LF when it copies it.
struct SystemMessage {
    DWORD code;
    std::string_view text;
};

// The platform's own texts for these codes.
constexpr SystemMessage SystemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_MORE_DATA, "More data is available."},
};

}  // namespace

// ENOENT maps to ERROR_PATH_NOT_FOUND, not ERROR_FILE_NOT_FOUND, and any errno not listed maps to
// ERROR_WRITE_FAULT.
DWORD PlatformErrorOf(int errorNumber) {
    switch (errorNumber) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EINVAL:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_WRITE_FAULT;
    }
}

}  // namespace standin

// This reads the lastError field of the shared System() state, which SetLastError and
// FormatMessageA's failures write.
DWORD WINAPI GetLastError(void) {
    return standin::System().lastError;
}

void WINAPI SetLastError(DWORD errorCode) {
    standin::System().lastError = errorCode;
}

// Only system messages without inserts are known; the text ends with CR LF as the
// platform's does. The result is the length written, 0 when the code is unknown or the
// buffer too small (the buffer then holds nothing).
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                            va_list* arguments) {
    (void)source;
    (void)languageId;
    (void)arguments;
    // Only system messages are served; source, language and inserts are ignored.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const standin::SystemMessage& message : standin::SystemMessages) {
        if (message.code != messageId) {
            continue;
        }
        // The length counts the CR LF, and one more byte is needed for the NUL. "Access is
        // denied." is 17 bytes, so the length is 19 and size must be at least 20.
        const std::size_t length = message.text.size() + 2;
        if (length + 1 > size) {
            if (size > 0) {
                buffer[0] = '\0';
            }
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, message.text.data(), message.text.size());
        // Copying three bytes writes CR, LF and the literal's terminating NUL.
        std::memcpy(buffer + message.text.size(), "\r\n", 3);
        // A success leaves the last error as it was.
        return static_cast<DWORD>(length);
    }
    // An unknown code also empties the buffer when there is room for one byte.
    if (size > 0) {
        buffer[0] = '\0';
    }
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
}
