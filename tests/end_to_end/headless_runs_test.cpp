// Whole runs of the real program on the headless display: a script drives it, shots show
// what a user would have seen, and the pixels are held against the program's own pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/drawing/gdi_objects.h"
#include "platform/linux/drawing/png_file.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The result of one run: the exit code if the process exited normally, else -1, and all it wrote
// to standard error.
struct Outcome {
    int status = -1;
    std::string errors;
};

// Each test gets its own scratch folder under the temporary directory, holding the home directory,
// the script, the captured standard error and the shots.
class HeadlessRun : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so different tests or processes
    // never share files. Anything left from an earlier run of the same name is removed first.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("glimmerkins-e2e-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "home");
    }
    // The folder is kept after a failure so its shots and standard error can be looked at.
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(folder_);
        }
    }

    fs::path Home() const { return folder_ / "home"; }
    fs::path Shot(const std::string& name) const { return folder_ / (name + ".png"); }

    void WriteHomeFile(const std::string& name, const std::string& content) {
        std::ofstream(Home() / name, std::ios::binary) << content;
    }

    // Writes the script to a file, then runs the program through the shell from inside the scratch
    // folder. The environment names the headless 800 × 600 display, the scratch home and the
    // script, and extraEnvironment is pasted in as further assignments.
    Outcome Start(const std::string& arguments, const std::string& script, const std::string& extraEnvironment = "") {
        fs::path scriptFile = folder_ / "script.txt";
        std::ofstream(scriptFile) << script;
        fs::path errors = folder_ / "stderr.txt";
        std::string command = "cd '" + folder_.string() + "' && env GLIMMERKINS_DISPLAY=headless:800x600 " +
                              "GLIMMERKINS_HOME='" + Home().string() + "' GLIMMERKINS_SCRIPT='" + scriptFile.string() +
                              "' " + extraEnvironment + " " GLIMMERKINS_EXECUTABLE " " + arguments + " 2>'" +
                              errors.string() + "'";
        // std::system waits for the shell to finish. A run ended by a signal gives status -1
        // rather than a code.
        int raw = std::system(command.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // Standard error went to a file, which is read back whole so that a failing check can
        // print it.
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

    // Uses EXPECT, not ASSERT, because a fatal gtest assertion needs a function returning void. On
    // failure an empty surface comes back, and later comparisons fail against it.
    static standin::Surface ReadShot(const fs::path& path) {
        standin::Surface surface;
        std::string error;
        EXPECT_TRUE(standin::ReadPng(path.string(), surface, error)) << error;
        return surface;
    }

    fs::path folder_;
};

// One of the program's own pictures, as the program loads it.
std::shared_ptr<standin::Surface> Picture(int id) {
    // Loads the picture by resource id from the current process's module as a DIB section, so the
    // comparisons use the same pixels the program draws from.
    HANDLE loaded =
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    return standin::SurfaceOfBitmap(static_cast<HBITMAP>(loaded));
}

// Whether `part` of a picture (from (sx, sy), w x h) shows at (x, y) of the shot, clipped.
::testing::AssertionResult Shows(const standin::Surface& shot, const standin::Surface& picture, int x, int y, int sx,
                                 int sy, int w, int h) {
    // Compares pixel by pixel, skips any outside the shot and stops at the first mismatch,
    // reporting its place and both colours in hex. A part lying wholly off screen checks nothing
    // and counts as a failure, so a wrong place cannot pass by being clipped away.
    int checked = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int px = x + i;
            int py = y + j;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) {
                continue;
            }
            std::uint32_t want = picture.PixelXrgb(sx + i, sy + j);
            std::uint32_t got = shot.PixelXrgb(px, py);
            if (want != got) {
                return ::testing::AssertionFailure() << "at (" << px << ", " << py << ") the shot has " << std::hex
                                                     << got << " where the picture has " << want;
            }
            ++checked;
        }
    }
    return checked > 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "nothing was on screen";
}

// Whether everything outside the given rectangles is black.
::testing::AssertionResult BlackOutside(const standin::Surface& shot, std::vector<RECT> drawn) {
    // Rectangles are half-open: left and top are inside, right and bottom are outside, so {236,
    // 260, 566, 342} covers the 330 × 82 banner exactly. The first non-black pixel elsewhere, in
    // reading order, is reported.
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            bool inside = false;
            for (const RECT& r : drawn) {
                inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            }
            if (!inside && shot.PixelXrgb(x, y) != 0) {
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is not black";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Resource ids of the banner, the frame sheet and the preview picture, passed to Picture.
constexpr int BannerId = 133;
constexpr int FramesId = 110;
constexpr int PreviewId = 109;

// At 1200 ms the banner is shown, with the first frame at (41, 227), the place a fresh random
// sequence gives on 800 × 600, and black everywhere else. After a further 14400 ms only the banner
// is left on black. A pointer move then ends the run with status 0.
TEST_F(HeadlessRun, FullScreenShowsTheBannerThenFramesAndEndsOnAPointerMove) {
    Outcome run = Start("/s",
                        "wait 1200\n"
                        "shot " +
                            Shot("first").string() +
                            "\n"
                            "wait 14400\n"
                            "shot " +
                            Shot("cycle").string() +
                            "\n"
                            "move 3 2\n");
    EXPECT_EQ(run.status, 0) << run.errors;

    auto banner = Picture(BannerId);
    auto frames = Picture(FramesId);
    ASSERT_TRUE(banner && frames);
    standin::Surface first = ReadShot(Shot("first"));
    EXPECT_TRUE(Shows(first, *banner, 236, 260, 0, 0, 330, 82));
    EXPECT_TRUE(Shows(first, *frames, 41, 227, 0, 0, 160, 120));
    EXPECT_TRUE(BlackOutside(first, {{236, 260, 566, 342}, {41, 227, 201, 347}}));

    standin::Surface cycle = ReadShot(Shot("cycle"));
    EXPECT_TRUE(Shows(cycle, *banner, 236, 260, 0, 0, 330, 82));
    EXPECT_TRUE(BlackOutside(cycle, {{236, 260, 566, 342}})) << "the 13th tick clears the screen";
}

TEST_F(HeadlessRun, BounceShowsOneFrameOverTheBannerAndNothingOfEarlierTicks) {
    WriteHomeFile("vezodov.ini",
                  "[Glimmerkins ScreenSaver]\r\nRedraw Speed=5\r\nSelected Bitmap=1\r\nSelected Mode=3\r\n");
    // Speed 5 asks for 6 ms; the platform's shortest timer is 10 ms, so 97 ticks take 970 ms.
    Outcome run = Start("/s", "wait 970\nshot " + Shot("bounce").string() + "\nkey 32\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    auto banner = Picture(BannerId);
    auto frames = Picture(FramesId);
    standin::Surface shot = ReadShot(Shot("bounce"));
    // Frame 1 is the sheet cell whose corner is (160, 0). Drawn at (480, 480), its 120 rows end
    // exactly at the bottom edge of 600.
    EXPECT_TRUE(Shows(shot, *frames, 480, 480, 160, 0, 160, 120)) << "frame 1 after the first turn";
    // The frame covers the banner where they overlap.
    EXPECT_TRUE(Shows(shot, *banner, 236, 260, 0, 0, 244, 82));
    // Black outside the banner and this one frame shows that no frame from an earlier tick is left
    // on screen.
    EXPECT_TRUE(BlackOutside(shot, {{236, 260, 566, 342}, {480, 480, 640, 600}}));
}

// The host is 152 × 112, and the whole preview picture must be at (0, 0) three seconds in. The key
// sent after the shot must not end the run.
TEST_F(HeadlessRun, ASmallPreviewShowsThePreviewPictureAloneAndIgnoresInput) {
    Outcome run = Start("/p 4660", "host 4660 152 112\nwait 3000\nshot " + Shot("preview").string() + "\nkey 32\n");
    EXPECT_EQ(run.status, 124) << "nothing but its host ends a preview: " << run.errors;
    auto preview = Picture(PreviewId);
    standin::Surface shot = ReadShot(Shot("preview"));
    EXPECT_TRUE(Shows(shot, *preview, 0, 0, 0, 0, 152, 112));
}

// A preview whose host grows past 200 pixels is erased at its new size after the paint that
// still drew the preview picture, then shows the banner and animates.
TEST_F(HeadlessRun, APreviewThatGrowsWideStartsAnimating) {
    // The host starts at 150 × 110, is resized to 400 × 300 after half a second and is shot 100 ms
    // later. The banner corner (36, 110) is half the new size less (164, 40), the same rule as on
    // 800 × 600.
    Outcome run = Start("/p 4660", "host 4660 150 110\nwait 500\nresize 4660 400 300\nwait 100\nshot " +
                                       Shot("grown").string() + "\nwait 1200\nshot " + Shot("ticked").string() + "\n");
    EXPECT_EQ(run.status, 124) << run.errors;
    auto banner = Picture(BannerId);
    standin::Surface grown = ReadShot(Shot("grown"));
    EXPECT_TRUE(Shows(grown, *banner, 36, 110, 0, 0, 330, 82)) << "the banner at the new size's centre";
    EXPECT_EQ(grown.PixelXrgb(10, 10), 0u) << "the preview picture is gone";
    standin::Surface ticked = ReadShot(Shot("ticked"));
    // Any one pixel differing between the two shots, taken 1200 ms apart, counts as a tick having
    // drawn; both loops stop at the first such pixel.
    bool changed = false;
    for (int y = 0; y < 300 && !changed; ++y) {
        for (int x = 0; x < 400 && !changed; ++x) {
            changed = ticked.PixelXrgb(x, y) != grown.PixelXrgb(x, y);
        }
    }
    EXPECT_TRUE(changed) << "a tick drew";
}

TEST_F(HeadlessRun, APreviewOfAMissingWindowIsRefused) {
    // The script creates host 4660 while the program is asked to preview 4661, which no host has;
    // the run must end with status 255.
    Outcome run = Start("/p 4661", "host 4660 152 112\n");
    EXPECT_EQ(run.status, 255);
}

// Sets ScreenSaveUsePassword in the home registry file, then runs the /a changer with the platform
// set to the 95 family. Afterwards the file must not hold the password as typed and must be
// readable and writable by its owner alone.
TEST_F(HeadlessRun, APasswordSetWithTheChangerGuardsTheSaverOnTheWindows95Family) {
    const std::string platform95 = "GLIMMERKINS_PLATFORM=95";
    WriteHomeFile("registry.reg",
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                  "\"ScreenSaveUsePassword\"=dword:00000001\r\n");
    // No password yet: the changer starts in the new-password field.
    Outcome change = Start("/a", "type open sesame\nkey 9\ntype open sesame\nkey 13\npress 1\n", platform95);
    ASSERT_EQ(change.status, 0) << change.errors;
    std::ifstream registry(Home() / "registry.reg");
    std::stringstream stored;
    stored << registry.rdbuf();
    EXPECT_EQ(stored.str().find("open sesame"), std::string::npos) << "never kept in clear";
    EXPECT_EQ(fs::status(Home() / "registry.reg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The key at 1300 ms brings up the prompt, which the first shot catches. After a wrong entry
    // and 250 ms, the second shot shows only the banner and first frame again.
    Outcome wrong = Start("/s",
                          "wait 1300\nkey 32\nwait 10\nshot " + Shot("prompt").string() +
                              "\ntype wrong\nkey 13\nwait 250\nshot " + Shot("after").string() + "\n",
                          platform95);
    EXPECT_EQ(wrong.status, 124) << "a wrong password keeps the saver running: " << wrong.errors;
    auto banner = Picture(BannerId);
    standin::Surface prompt = ReadShot(Shot("prompt"));
    EXPECT_TRUE(Shows(prompt, *banner, 236, 260, 0, 0, 20, 82)) << "the prompt shows over the animation";
    EXPECT_FALSE(BlackOutside(prompt, {{236, 260, 566, 342}, {41, 227, 201, 347}})) << "the prompt is on screen";
    standin::Surface after = ReadShot(Shot("after"));
    EXPECT_TRUE(BlackOutside(after, {{236, 260, 566, 342}, {41, 227, 201, 347}})) << "the prompt is gone";

    // A wrong try, then a second key and the stored password, ends the run with status 0.
    Outcome right =
        Start("/s", "wait 1300\nkey 32\ntype wrong\nkey 13\nwait 250\nkey 32\ntype open sesame\nkey 13\n", platform95);
    EXPECT_EQ(right.status, 0) << right.errors;

    // Order matters here: this run still has the registry value set, and only afterwards is the
    // file rewritten without it for the plain run.
    Outcome unprotected = Start("/s", "wait 100\nkey 32\n", platform95);
    WriteHomeFile("registry.reg", "REGEDIT4\r\n");
    Outcome plain = Start("/s", "wait 100\nkey 32\n", platform95);
    EXPECT_EQ(plain.status, 0) << "without the registry value the first key ends it: " << plain.errors;
    EXPECT_EQ(unprotected.status, 124) << "with it, a key only brings up the prompt";
}

TEST_F(HeadlessRun, APictureMissingFromTheAddOnLibraryIsReportedAndEndsTheStart) {
    // A library of three pictures, built the way users build theirs.
    fs::path pictures = folder_ / "pictures";
    fs::create_directories(pictures);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        fs::copy_file(fs::path(GLIMMERKINS_SOURCE_DIR) / "resources" / "frames.bmp", pictures / name);
    }
    // Builds the add-on library into the scratch home with the project's tool, from three copies
    // of the built-in frame sheet.
    std::string build = std::string(GLIMMERKINS_MAKE_ADDON) + " --output '" + (Home() / "zuzuzud.dll").string() +
                        "' '" + pictures.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);

    // With three pictures in the library, Selected Bitmap 5 has none to load. The run ends with
    // status 255, and a shot 10 ms in must show something non-black.
    WriteHomeFile("vezodov.ini", "[Glimmerkins ScreenSaver]\r\nSelected Bitmap=5\r\n");
    Outcome failed = Start("/s", "wait 10\nshot " + Shot("error").string() + "\npress 1\n");
    EXPECT_EQ(failed.status, 255) << "the window went during its creation, a failed start: " << failed.errors;
    standin::Surface box = ReadShot(Shot("error"));
    EXPECT_FALSE(BlackOutside(box, {})) << "the Init Error box is on screen";

    // Selected Bitmap 4 shows the library's third picture. Every library picture is a copy of
    // frames.bmp, so it is compared with the built-in frame sheet, first frame at (41, 227).
    WriteHomeFile("vezodov.ini", "[Glimmerkins ScreenSaver]\r\nSelected Bitmap=4\r\n");
    Outcome fourth = Start("/s", "wait 1200\nshot " + Shot("fourth").string() + "\nkey 32\n");
    EXPECT_EQ(fourth.status, 0) << fourth.errors;
    auto frames = Picture(FramesId);
    EXPECT_TRUE(Shows(ReadShot(Shot("fourth")), *frames, 41, 227, 0, 0, 160, 120)) << "the library's third picture";

    // With the library removed, even Selected Bitmap 9 starts normally, and a key ends the run
    // with status 0.
    fs::remove(Home() / "zuzuzud.dll");
    WriteHomeFile("vezodov.ini", "[Glimmerkins ScreenSaver]\r\nSelected Bitmap=9\r\n");
    Outcome without = Start("/s", "wait 10\nkey 32\n");
    EXPECT_EQ(without.status, 0) << "without the library any number shows the built-in picture: " << without.errors;
}

TEST_F(HeadlessRun, AMalformedScriptIsRefusedBeforeTheProgramStarts) {
    Outcome run = Start("/s", "wait 10\nfly away\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("line 2"), std::string::npos) << run.errors;
}

}  // namespace
