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

// The program name, in double quotes when it holds a blank, then the arguments joined by
// single spaces.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
std::vector<std::string> ReadOwnArguments();

const char* FaultName(DWORD code);
// One line without its line end, written into `line`; returns its length.
std::size_t DescribeFault(const EXCEPTION_RECORD& record, char* line, std::size_t size);

}  // namespace standin
