// The largest window sides X can make still open and render.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

TEST(Window, SidesOf32767PixelsOpen) {
    const int seiten[][3] = {{32767, 1, 1}, {1, 16383, 2}};  // breite, hoehe, pixel scale
    for (const auto& g : seiten) {
        SCOPED_TRACE(std::to_string(g[0]) + "x" + std::to_string(g[1]) + " s=" + std::to_string(g[2]));
        TempDir dir;
        fixture::Settings s;
        s.breite = s.x2 = g[0];
        s.hoehe = s.y2 = g[1];
        s.pixel = g[2];
        fixture::write(dir, s, 1);
        xdrive::Program q;
        xdrive::Screen scr;
        ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
        ASSERT_NE(scr.waitTop("quolve"), 0u) << q.err();
        // SIGTERM is handled once the start-up report is out.
        ASSERT_TRUE(q.waitOut("Ende:  ")) << q.out();
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0) << q.err();
        EXPECT_NE(q.out().find("Raytrace " + std::to_string(g[0] * g[2]) + "x" + std::to_string(g[1] * g[2]) + "\n"),
                  std::string::npos)
            << q.out();
        EXPECT_EQ(q.err().find("X_"), std::string::npos) << q.err();
    }
}
