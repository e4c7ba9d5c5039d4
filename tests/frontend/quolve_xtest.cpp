// The window on a display whose default colour map is too full for the cube: the private map.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

using xdrive::Rect;

TEST(Window, PrivateMapInformationDialogPictureAndSigterm) {
    TempDir dir;
    fixture::write(dir, fixture::Settings(), 1);
    const fixture::Qv f = fixture::batch(dir);
    ASSERT_TRUE(f.ok);

    xdrive::Program q;
    xdrive::Screen scr;
    ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
    Window info = scr.waitTop("infobox_popup");
    ASSERT_NE(info, 0u) << q.err();
    Window w = scr.waitTop("quolve");
    ASSERT_NE(w, 0u);
    // The window shows its pixels through the private map, once the program has set it (the window
    // may appear before that request reaches the server).
    const Colormap standard = DefaultColormap(scr.display(), DefaultScreen(scr.display()));
    EXPECT_TRUE(xdrive::waitFor("the private colour map on the window", [&] {
        XWindowAttributes a;
        return XGetWindowAttributes(scr.display(), w, &a) && a.colormap != standard;
    }));

    ASSERT_TRUE(scr.pointAt(info));
    xdrive::keys("Return");
    EXPECT_TRUE(scr.waitGone("infobox_popup"));

    Rect area;
    ASSERT_TRUE(scr.findBySize(w, 40, 30, &area));
    EXPECT_EQ(xdrive::waitPicture(w, area, window::picture(f, 1)), 0) << "first picture";
    const std::vector<Rect> knopf = scr.menuButtons(w);
    ASSERT_EQ(knopf.size(), 5u);
    xdrive::click(knopf[2]);
    EXPECT_EQ(xdrive::waitPicture(w, area, window::pattern(1, 40, 30)), 0) << "pattern 1";

    q.signal(SIGTERM);
    EXPECT_EQ(q.wait(), 0);
    const std::string err = q.err();
    EXPECT_NE(err.find("quolve: Signal 15 Terminiere!\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Anzahl der Farben"), std::string::npos);
}
