// The real program, started as the platform's display settings would start it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// The parent's environment, copied into the child's below.
extern char** environ;

namespace {

struct RunResult {
    bool exited = false;
    int status = -1;
};

// Starts the program with the given arguments and the filtered environment, then waits for it. The
// result reports an exit code only when the child ended by exiting.
RunResult RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                     const std::string& program = GLIMMERKINS_EXECUTABLE) {
    // A home folder named after this process's id, removed again after the child ends.
    const std::filesystem::path home =
        std::filesystem::path(testing::TempDir()) / ("glimmerkins-exit-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Drops DISPLAY and every GLIMMERKINS_ setting, so the child sees only the headless
        // display and the fresh home set below; the extra settings are added after these.
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("GLIMMERKINS_", 0) != 0) {
            environment.push_back(text);
        }
    }
    environment.push_back("GLIMMERKINS_DISPLAY=headless");
    environment.push_back("GLIMMERKINS_HOME=" + home.string());
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers;
    for (std::string& argument : argv) {
        // posix_spawn takes char*, so the strings' own buffers are passed. They stay valid because
        // neither vector changes after this point.
        argvPointers.push_back(argument.data());
    }
    argvPointers.push_back(nullptr);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);

    pid_t child = 0;
    RunResult result;
    // A failed spawn returns with exited false, so the test's ASSERT fails.
    if (posix_spawn(&child, argv[0].c_str(), nullptr, nullptr, argvPointers.data(), environmentPointers.data()) != 0) {
        return result;
    }
    int status = 0;
    // If the child ends by a signal, or waitpid fails, exited stays false.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    std::filesystem::remove_all(home);
    return result;
}

struct RefusedCase {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    for (const std::string& argument : c.arguments) {
        *out << '"' << argument << "\" ";
    }
    for (const std::string& setting : c.environment) {
        *out << setting << ' ';
    }
}

class RefusedStart : public testing::TestWithParam<RefusedCase> {};

// -1 reaches a Linux parent as 255; nothing is shown, so the headless display's empty
// script never comes into play.
TEST_P(RefusedStart, EndsWithAllBitsSet) {
    const RunResult result = RunProgram(GetParam().arguments, GetParam().environment);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 255);
}

// "/p 1234" in a single argument is formed as a quoted word, and "/\tp" has a tab after the slash,
// so the scan refuses both. "/p", "/p 0" and "/p:1234" scan as a preview of window 0 and still end
// refused here.
INSTANTIATE_TEST_SUITE_P(Table, RefusedStart,
                         testing::Values(RefusedCase{{"/x"}, {}}, RefusedCase{{"/?"}, {}}, RefusedCase{{"/p"}, {}},
                                         RefusedCase{{"/p", "0"}, {}}, RefusedCase{{"/p:1234"}, {}},
                                         RefusedCase{{"/p 1234"}, {}}, RefusedCase{{"-l", "99999999999"}, {}},
                                         RefusedCase{{"/a"}, {}}, RefusedCase{{"/a"}, {"GLIMMERKINS_PLATFORM=nt"}},
                                         RefusedCase{{"/\tp"}, {}}));

// A program name with a blank reaches the switch scan in quotes: had it not, the tail would
// start inside the name (at "s/...") and run the saver instead of refusing.
TEST(RefusedStart, ProgramNameWithABlankIsKeptApartFromTheSwitch) {
    // The folder name "a s" puts a blank inside the program's path.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("glimmerkins-name-" + std::to_string(getpid())) / "a s";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "glimmerkins";
    // A link, so that the real executable runs under a path that contains the blank.
    std::filesystem::create_symlink(GLIMMERKINS_EXECUTABLE, program);
    const RunResult result = RunProgram({"/x"}, {}, program.string());
    // Removes the per-process folder above "a s" along with the link.
    std::filesystem::remove_all(folder.parent_path());
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 255);
}

}  // namespace
