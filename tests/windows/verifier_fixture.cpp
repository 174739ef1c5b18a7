// A password verifier library for the Wine checks, built as PASSWORD.CPL and put beside the
// saver, where the module search finds it first; Wine ships none. Each ask appends a line to
// the file named by VERIFIER_FIXTURE_LOG and is answered by the next character of
// VERIFIER_FIXTURE_ANSWERS ('1' approves, anything else refuses; approve once they run out).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

unsigned askCount = 0;

bool NextAnswer() {
    const char* answers = std::getenv("VERIFIER_FIXTURE_ANSWERS");
    const unsigned index = askCount++;
    if (answers == nullptr || index >= std::strlen(answers)) {
        return true;
    }
    return answers[index] == '1';
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND saverWindow) {
    const bool approve = NextAnswer();
    if (const char* log = std::getenv("VERIFIER_FIXTURE_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            // Whether the saver handed over its own visible window, the owner of any prompt.
            std::fprintf(file, "asked window=%s answer=%d\n",
                         IsWindow(saverWindow) && IsWindowVisible(saverWindow) ? "visible" : "none", approve ? 1 : 0);
            std::fclose(file);
        }
    }
    return approve ? TRUE : FALSE;
}
