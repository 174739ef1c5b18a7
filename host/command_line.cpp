#include "host/command_line.h"

namespace {

// Bytes from 0x80 upward belong to characters of the code page and are never blank.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x01 && byte <= 0x20;
}

LPCSTR StepCharacter(LPCSTR position) {
    return CharNextA(position);
}

}  // namespace

LPCSTR FindCommandTail(LPCSTR commandLine) {
    LPCSTR position = commandLine;
    if (*position == '"') {
        position = StepCharacter(position);
        while (*position != '\0' && *position != '"') {
            position = StepCharacter(position);
        }
        // The closing quote is a single byte: step over it directly.
        if (*position == '"') {
            ++position;
        }
    } else if (*position != '\0' && !IsBlank(*position)) {
        while (*position != '\0' && !IsBlank(*position)) {
            position = StepCharacter(position);
        }
    }
    while (IsBlank(*position)) {
        position = StepCharacter(position);
    }
    return position;
}

DWORD ParseWindowNumber(LPCSTR position) {
    DWORD value = 0;
    while (*position >= '0' && *position <= '9') {
        // Unsigned arithmetic: more than ten digits wrap modulo 2^32 by design.
        value = value * 10u + static_cast<DWORD>(*position - '0');
        ++position;
    }
    return value;
}

namespace {

LaunchRequest RequestWithNumber(LaunchKind kind, LPCSTR afterLetter) {
    while (*afterLetter == ' ') {
        ++afterLetter;
    }
    return LaunchRequest{kind, ParseWindowNumber(afterLetter)};
}

}  // namespace

LaunchRequest ParseLaunchRequest(LPCSTR tail, BOOL isWindows95Family) {
    // Read as signed bytes: every byte from 0x80 up is just another refused character.
    for (LPCSTR position = tail;; ++position) {
        const signed char c = static_cast<signed char>(*position);
        switch (c) {
            case ' ':
            case '-':
            case '/':
                continue;
            case '\0':
                return LaunchRequest{LaunchKind::Configure, 0};
            case 'C':
            case 'c':
                return LaunchRequest{LaunchKind::ConfigureForeground, 0};
            case 'S':
            case 's':
                return LaunchRequest{LaunchKind::RunFullScreen, 0};
            case 'P':
            case 'p':
            case 'L':
            case 'l':
                return RequestWithNumber(LaunchKind::RunPreview, position + 1);
            case 'A':
            case 'a':
                if (isWindows95Family) {
                    return RequestWithNumber(LaunchKind::PasswordChange, position + 1);
                }
                return LaunchRequest{LaunchKind::Refused, 0};
            default:
                return LaunchRequest{LaunchKind::Refused, 0};
        }
    }
}
