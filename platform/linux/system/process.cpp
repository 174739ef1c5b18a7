// The process as the platform presents it: its command line as one string, its end, and
// the guarded block with the platform's last-chance fault report.
#include "platform/linux/system/process.h"

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/linux/system/system_state.h"
#include "platform/platform.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMERKINS_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLIMMERKINS_LEAK_CHECK 1
#endif
#ifdef GLIMMERKINS_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace standin {

namespace {

// The platform's shell ends an unquoted program name at any byte from 0x01 to 0x20.
bool HoldsBlank(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x01 && c <= 0x20) {
            return true;
        }
    }
    return false;
}

// The program name is read up to the next quote, with no escapes, so a quote cannot be kept
// inside it; the platform's file names never hold one anyway.
std::string QuoteProgramName(const std::string& name) {
    if (!name.empty() && !HoldsBlank(name) && name.find('"') == std::string::npos) {
        return name;
    }
    std::string quoted = "\"";
    for (char c : name) {
        if (c != '"') {
            quoted += c;
        }
    }
    return quoted + '"';
}

}  // namespace

std::string QuoteArgument(const std::string& argument) {
    // Quotes go only around an argument that is empty or holds a space or a tab, the C
    // runtime's separators; a quote of the text is escaped with a backslash either way.
    // Backslashes are plain text except in front of a quote: a run of them that ends at a
    // quote (the closing one included) is doubled.
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    std::string text = quoted ? "\"" : "";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    if (quoted) {
        text.append(backslashes * 2, '\\');
        text += '"';
    } else {
        text.append(backslashes, '\\');
    }
    return text;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            line += QuoteProgramName(arguments[0]);
        } else {
            line += ' ';
            line += QuoteArgument(arguments[i]);
        }
    }
    return line;
}

std::vector<std::string> ReadOwnArguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        const std::size_t end = raw.find('\0', start);
        arguments.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return arguments;
}

const char* FaultName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            return "access violation";
        case EXCEPTION_IN_PAGE_ERROR:
            return "in-page error";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            return "illegal instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return "integer division by zero";
        case EXCEPTION_INT_OVERFLOW:
            return "integer overflow";
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
            return "floating-point division by zero";
        case EXCEPTION_FLT_INVALID_OPERATION:
            return "floating-point invalid operation";
        case CppExceptionCode:
            return "C++ exception";
        default:
            return "fault";
    }
}

std::size_t DescribeFault(const EXCEPTION_RECORD& record, char* line, std::size_t size) {
    // Fixed buffer, no allocation: the heap may be what the fault broke.
    int length =
        std::snprintf(line, size, "unhandled fault 0x%08X (%s) at %p", static_cast<unsigned>(record.ExceptionCode),
                      FaultName(record.ExceptionCode), record.ExceptionAddress);
    auto append = [&](const char* format, auto... values) {
        if (length >= 0 && static_cast<std::size_t>(length) < size) {
            length += std::snprintf(line + length, size - static_cast<std::size_t>(length), format, values...);
        }
    };
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        append(", %s of address %p", record.ExceptionInformation[0] == 1 ? "write" : "read",
               reinterpret_cast<void*>(record.ExceptionInformation[1]));
    }
    if (record.ExceptionCode == CppExceptionCode && record.NumberParameters >= 1 &&
        record.ExceptionInformation[0] != 0) {
        append(": %s", reinterpret_cast<const char*>(record.ExceptionInformation[0]));
    }
    return length < 0 ? 0 : std::min(static_cast<std::size_t>(length), size - 1);
}

void EndProcessAtOnce(int status) {
    std::fflush(nullptr);
#ifdef GLIMMERKINS_LEAK_CHECK
    // Ends the process with the sanitizer's status when anything was lost (and leak detection is on).
    __lsan_do_leak_check();
#endif
    _exit(status);
}

}  // namespace standin

LPSTR WINAPI GetCommandLineA(void) {
    // Made once: the platform hands out the same string for the whole process.
    std::optional<std::string>& line = standin::System().commandLine;
    if (!line) {
        line = standin::JoinCommandLine(standin::ProcessStartArguments());
    }
    return line->data();
}

void WINAPI ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    // std::exit keeps the orderly shutdown (atexit handlers, stream flushing); the status
    // keeps the low eight bits, as a Linux parent sees it.
    std::exit(static_cast<int>(exitCode & 0xFF));
}

LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* fault) {
    char line[600] = "glimmerkins: ";
    std::size_t length = std::strlen(line);
    if (fault != nullptr && fault->ExceptionRecord != nullptr) {
        length += standin::DescribeFault(*fault->ExceptionRecord, line + length, sizeof line - length - 1);
    } else {
        length += static_cast<std::size_t>(std::snprintf(line + length, sizeof line - length - 1, "unhandled fault"));
    }
    line[length++] = '\n';
    // write(2) only: this runs inside a signal handler when the fault is a signal.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, length);
    return EXCEPTION_EXECUTE_HANDLER;
}
