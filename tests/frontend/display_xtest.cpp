// The display the window tests run on: 8-bit PseudoColor default visual with writable colour cells.
// gtest first: Xlib defines macros (Bool, None) that clash with its names.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

TEST(Display, DefaultVisualIsWritablePseudoColor) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << "no X display: the test harness must provide one";
    int scr = DefaultScreen(d);
    Visual* v = DefaultVisual(d, scr);
    EXPECT_EQ(DefaultDepth(d, scr), 8);
    XVisualInfo tmpl;
    tmpl.visualid = XVisualIDFromVisual(v);
    int n = 0;
    XVisualInfo* info = XGetVisualInfo(d, VisualIDMask, &tmpl, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(info->c_class, PseudoColor);
    XFree(info);

    Colormap cmap = DefaultColormap(d, scr);
    unsigned long pixel = 0;
    ASSERT_TRUE(XAllocColorCells(d, cmap, False, nullptr, 0, &pixel, 1));
    XColor c;
    c.pixel = pixel;
    c.red = 0x1234;
    c.green = 0xabcd;
    c.blue = 0xff00;
    c.flags = DoRed | DoGreen | DoBlue;
    XStoreColor(d, cmap, &c);
    XColor q;
    q.pixel = pixel;
    XQueryColor(d, cmap, &q);
    // The server keeps the significant bits of its colour map entries.
    EXPECT_EQ(q.red >> 8, 0x12);
    EXPECT_EQ(q.green >> 8, 0xab);
    EXPECT_EQ(q.blue >> 8, 0xff);
    XFreeColors(d, cmap, &pixel, 1, 0);
    XCloseDisplay(d);
}
