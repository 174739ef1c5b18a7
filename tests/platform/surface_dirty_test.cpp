// The changed area a surface records for a display: every drawing operation unions in what
// it touched (clipped to the surface), and taking it starts afresh.
#include <gtest/gtest.h>

#include "platform/linux/drawing/blit.h"
#include "platform/linux/drawing/text.h"

namespace {

using standin::DirtyRect;
using standin::Surface;

struct DirtyCase {
    const char* name;
    void (*draw)(Surface& target, const Surface& picture);
    DirtyRect expected;
};

void ExpectRect(const DirtyRect& actual, const DirtyRect& expected, const char* name) {
    EXPECT_EQ(actual.left, expected.left) << name;
    EXPECT_EQ(actual.top, expected.top) << name;
    EXPECT_EQ(actual.right, expected.right) << name;
    EXPECT_EQ(actual.bottom, expected.bottom) << name;
}

TEST(SurfaceDirty, EachDrawingOperationMarksTheClippedAreaItTouched) {
    static const DirtyCase cases[] = {
        {"fill inside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{3, 4, 10, 9}, 0xFF);
         },
         {3, 4, 10, 9}},
        {"fill past every edge",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{-5, -5, 99, 99}, 1);
         },
         {0, 0, 40, 30}},
        {"fill outside",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{50, 50, 60, 60}, 1);
         },
         {0, 0, 0, 0}},
        {"copy clipped at the right and bottom",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 35, 25, 8, 8, p, 0, 0, 8, 8); },
         {35, 25, 40, 30}},
        {"copy clipped by the source",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 10, 10, 8, 8, p, 4, 6, 8, 8); },
         {10, 10, 14, 12}},
        {"stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 2, 3, 16, 4, p, 0, 0, 8, 8); },
         {2, 3, 18, 7}},
        {"mirrored stretch",
         [](Surface& t, const Surface& p) { standin::CopySurface(t, 20, 10, -16, 4, p, 0, 0, 8, 8); },
         {4, 10, 20, 14}},
        {"two operations join",
         [](Surface& t, const Surface&) {
             standin::FillSurface(t, RECT{1, 1, 3, 3}, 1);
             standin::FillSurface(t, RECT{30, 20, 32, 25}, 1);
         },
         {1, 1, 32, 25}},
    };
    Surface picture = Surface::MakeXrgb(8, 8);
    for (const DirtyCase& c : cases) {
        Surface target = Surface::MakeXrgb(40, 30);
        EXPECT_TRUE(target.dirty.Empty()) << c.name;
        c.draw(target, picture);
        ExpectRect(target.TakeDirty(), c.expected, c.name);
        EXPECT_TRUE(target.dirty.Empty()) << c.name << ": taking it starts afresh";
    }
}

TEST(SurfaceDirty, TextMarksWithinItsClipAndResizeMarksEverything) {
    Surface target = Surface::MakeXrgb(100, 40);
    standin::text::DrawTextLine(target, RECT{10, 5, 60, 25}, 12, 6, "Wg", 0xFFFFFF);
    DirtyRect text = target.TakeDirty();
    if (standin::text::LineHeight() > 0) {  // a machine without fonts draws nothing
        EXPECT_FALSE(text.Empty());
    }
    EXPECT_GE(text.left, 10);
    EXPECT_GE(text.top, 5);
    EXPECT_LE(text.right, 60);
    EXPECT_LE(text.bottom, 25);

    target.MarkDirty(90, 30, 100, 40);
    target.Resize(50, 20);
    ExpectRect(target.TakeDirty(), {0, 0, 50, 20}, "resize");
}

// A back buffer shown in its window every frame: only what differs is written and marked.
TEST(SurfaceDirty, AWholeSurfaceCopyMarksOnlyThePixelsThatChanged) {
    Surface window = Surface::MakeXrgb(40, 30);
    Surface buffer = Surface::MakeXrgb(40, 30);
    buffer.xrgb[3 * 40 + 5] = 0x123456;
    buffer.xrgb[10 * 40 + 20] = 0xABCDEF;
    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_EQ(window.xrgb, buffer.xrgb);
    ExpectRect(window.TakeDirty(), {5, 3, 21, 11}, "first copy");

    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_TRUE(window.TakeDirty().Empty()) << "the same picture again changes nothing";

    buffer.xrgb[29 * 40 + 39] = 0xFFFFFF;
    standin::CopySurface(window, 0, 0, 40, 30, buffer, 0, 0, 40, 30);
    EXPECT_EQ(window.xrgb, buffer.xrgb);
    ExpectRect(window.TakeDirty(), {39, 29, 40, 30}, "the last pixel");
}

}  // namespace
