// The stand-in's view of the process: how its command line is put together and how a fault
// is described.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace standin {

// The code a thrown C++ exception carries as a fault, the value the platform's C++ runtime
// uses; ExceptionInformation[0] then points at its what() text, or is 0.
constexpr DWORD CppExceptionCode = 0xE06D7363;

// One argument as the platform's C runtime expects to find it on a command line: quoted when
// empty or holding a space or tab, quotes and the backslashes before them escaped.
std::string QuoteArgument(const std::string& argument);
// The program name, in double quotes when it holds a blank or a quote (its quotes left out),
// then each argument quoted as above, joined by single spaces.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
std::vector<std::string> ReadOwnArguments();
// The arguments the command line is formed from: this process's own, once the Linux
// conventions (help, hosts' flags, settings for the run) have been handled. Made by the
// composition root, which alone reaches the display that some of them need.
std::vector<std::string> ProcessStartArguments();

// Ends the process at once with `status`, after flushing the standard streams: no atexit
// handlers and no static destructors, for ends reached from deep inside a message loop. Built
// with the address sanitizer, it first looks for memory lost so far, as a normal end would.
[[noreturn]] void EndProcessAtOnce(int status);

const char* FaultName(DWORD code);
// One line without its line end, written into `line`; returns its length.
std::size_t DescribeFault(const EXCEPTION_RECORD& record, char* line, std::size_t size);

}  // namespace standin
