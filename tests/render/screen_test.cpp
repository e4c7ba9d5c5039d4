// The screen drivers and the batch render, with the front end's drawing primitives replaced by a recorder.
#include <gtest/gtest.h>

#include "frontend/fixture.h"
#include "frontend/quolve.h"
#include "render/ray.h"
#include "scene/world.h"
#include "support/testdir.h"

#include <map>
#include <set>

namespace {

// Checks the screen drivers and the batch render of pray against pixels traced one by one.
// Recording versions of the three drawing primitives append each request to the shared list drawn,
// and the tests read back its order, sizes and colours. The Drivers fixture must load pwelt before
// a driver or truth runs, since both trace that world. Captured standard output is compared too,
// as the progress and savings texts are part of what is tested.
struct Drawn {
    char kind;  // 'p' writexy, 'c' writecxy, 'b' writecboxxy
    int x, y, w, h, s;
    cbyte c;
};
// Shared by all tests: SetUp empties it, and a test that runs a driver more than once must clear
// it in between.
std::vector<Drawn> drawn;

// Traces the pixel anew through showpoint and narrows it to bytes, so comparisons are made at the
// precision that is drawn. pwelt must be loaded.
cbyte truth(int x, int y) {
    color c;
    pray.showpoint(static_cast<unsigned short>(x), static_cast<unsigned short>(y), pwelt, &c);
    return cbyte(c);
}

bool same(cbyte a, cbyte b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A world read from fixture files in a private directory; pwelt is restored afterwards.
class Drivers : public ::testing::Test {
protected:
    // The fixture files must exist before the world is built. The capture has to end here, because
    // googletest allows one stdout capture at a time and the tests start their own.
    void SetUp() override {
        fixture::write(dir, fixture::Settings(), 1);
        testing::internal::CaptureStdout();
        pwelt = new world;
        pwelt->step(1);
        testing::internal::GetCapturedStdout();
        drawn.clear();
    }
    void TearDown() override {
        delete pwelt;
        pwelt = nullptr;
    }
    TempDir dir;
};

}  // namespace

// The primitives live in the program; here they only record what the drivers ask for.
void writexy(unsigned short x, unsigned short y, unsigned short s) { drawn.push_back({'p', x, y, 1, 1, s, truth(x, y)}); }
// Keeps the colour the driver passed, unlike writexy, which gets none and records truth; the
// adaptive test can thus compare the two.
void writecxy(unsigned short x, unsigned short y, unsigned short s, cbyte c) { drawn.push_back({'c', x, y, 1, 1, s, c}); }
void writecboxxy(unsigned short x, unsigned short y, unsigned short w, unsigned short h, unsigned short s, cbyte c) {
    drawn.push_back({'b', x, y, w, h, s, c});
}

TEST(Testcolors, TrueOnlyWhenAllFiveAgreeInEveryChannel) {
    const cbyte a(1, 2, 3);
    EXPECT_TRUE(pray.testcolors(a, a, a, a, a));
    // Each differs from a in a single channel, so a comparison that skipped a channel would show.
    const cbyte others[] = {cbyte(0, 2, 3), cbyte(1, 0, 3), cbyte(1, 2, 0)};
    for (const cbyte& o : others)
        for (int k = 0; k < 4; ++k) {
            cbyte c[4] = {a, a, a, a};
            c[k] = o;
            EXPECT_FALSE(pray.testcolors(a, c[0], c[1], c[2], c[3])) << k;
        }
}

TEST_F(Drivers, PlainDriverDrawsEachPixelOfTheRectangleOnceRowByRow) {
    testing::internal::CaptureStdout();
    pray.raytracebox(3, 2, 9, 5, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    // Far edges are excluded: (9 - 3) * (5 - 2) = 18 pixels.
    ASSERT_EQ(drawn.size(), 18u);
    size_t k = 0;
    for (int y = 2; y < 5; ++y)
        for (int x = 3; x < 9; ++x, ++k) {
            EXPECT_EQ(drawn[k].kind, 'p');
            EXPECT_EQ(drawn[k].x, x);
            EXPECT_EQ(drawn[k].y, y);
            EXPECT_EQ(drawn[k].s, 2);
        }
    const std::string pid = std::to_string(pwelt->pid);
    // Rows are reported counting from one, so rows 2 to 4 print as 3 to 5.
    EXPECT_EQ(out, "PID: " + pid + " Berechne Zeile: 3.\rPID: " + pid + " Berechne Zeile: 4.\rPID: " + pid +
                       " Berechne Zeile: 5.\r");

    drawn.clear();
    // With x1 beyond x2 there is no column to draw.
    pray.raytracebox(9, 2, 3, 5, 1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Drivers, AdaptiveDriverCoversTheRectangleAndTracesEachSampleOnce) {
    struct Case {
        int x1, y1, x2, y2, p;
    };
    // The third case is a strip one row high whose limit of 1000 no block can exceed; the last is
    // a single pixel with its four corners.
    const Case cases[] = {{3, 2, 37, 29, 1}, {0, 0, 40, 30, 4}, {5, 5, 30, 6, 1000}, {7, 3, 8, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "," + std::to_string(c.x2) + "," +
                     std::to_string(c.y2) + " p=" + std::to_string(c.p));
        drawn.clear();
        testing::internal::CaptureStdout();
        pray.raytraceboxR(static_cast<unsigned short>(c.x1), static_cast<unsigned short>(c.y1),
                          static_cast<unsigned short>(c.x2), static_cast<unsigned short>(c.y2), 3,
                          static_cast<unsigned short>(c.p));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(pray.pixcache, nullptr);

        // samples holds the traced points, covered also the pixels filled by blocks.
        std::set<std::pair<int, int>> samples, covered;
        for (const auto& d : drawn) {
            EXPECT_EQ(d.s, 3);
            if (d.kind == 'c') {
                // A sample is traced once and drawn in its own colour, inside the rectangle with its far edges.
                EXPECT_TRUE(samples.insert({d.x, d.y}).second) << "traced twice: " << d.x << "," << d.y;
                EXPECT_TRUE(same(d.c, truth(d.x, d.y)));
                EXPECT_TRUE(d.x >= c.x1 && d.x <= c.x2 && d.y >= c.y1 && d.y <= c.y2);
                covered.insert({d.x, d.y});
            } else {
                ASSERT_EQ(d.kind, 'b');
                // A block is filled in its first corner's colour, and only when its five samples agree.
                const int bx2 = d.x + d.w, by2 = d.y + d.h;
                const cbyte c1 = truth(d.x, d.y);
                EXPECT_TRUE(same(d.c, c1));
                for (auto q : {std::make_pair(bx2, d.y), std::make_pair(d.x, by2), std::make_pair(bx2, by2),
                               std::make_pair((d.x + bx2) / 2, (d.y + by2) / 2)})
                    EXPECT_TRUE(same(truth(q.first, q.second), c1));
                // Only a block with both sides over the limit is barred; for p = 1 a 5 by 1 strip
                // may be filled, a 2 by 2 block not.
                EXPECT_FALSE(d.w > c.p && d.h > c.p) << "block over the limit filled";
                for (int y = d.y; y < by2; ++y)
                    for (int x = d.x; x < bx2; ++x) covered.insert({x, y});
            }
        }
        for (int y = c.y1; y < c.y2; ++y)
            for (int x = c.x1; x < c.x2; ++x) ASSERT_TRUE(covered.count({x, y})) << x << "," << y;
        // Coverage stops short of the far edges, but the far corners must still have been traced.
        for (auto q : {std::make_pair(c.x2, c.y1), std::make_pair(c.x1, c.y2), std::make_pair(c.x2, c.y2)})
            EXPECT_TRUE(samples.count(q));

        // Far edges count here: the first case has 35 * 28 = 980 cells, so 245 samples would save
        // 735, or 75 percent.
        const long cells = static_cast<long>(c.x2 - c.x1 + 1) * (c.y2 - c.y1 + 1);
        const long saved = cells - static_cast<long>(samples.size());
        std::ostringstream want;
        want << static_cast<double>(saved) / static_cast<double>(cells) * 100 << " Prozent beim Pixelbild gespart\n"
             << saved << " gespart\n";
        EXPECT_EQ(out, want.str());
    }
}

// The corners 10 and 11 are all the samples there are, so four of four cells are traced and
// nothing is saved.
TEST_F(Drivers, AdaptiveDriverSamplesATwoByTwoBlockWithoutFilling) {
    testing::internal::CaptureStdout();
    pray.raytraceboxR(10, 10, 11, 11, 1, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 Prozent beim Pixelbild gespart\n0 gespart\n");
    ASSERT_EQ(drawn.size(), 4u);
    const int order[4][2] = {{10, 10}, {11, 10}, {10, 11}, {11, 11}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(drawn[k].kind, 'c');
        EXPECT_EQ(drawn[k].x, order[k][0]);
        EXPECT_EQ(drawn[k].y, order[k][1]);
    }
}

// Not even the savings lines are printed when x1 exceeds x2.
TEST_F(Drivers, AdaptiveDriverLeavesAnInvertedRectangleAlone) {
    testing::internal::CaptureStdout();
    pray.raytraceboxR(20, 5, 10, 8, 1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(drawn.empty());
}

TEST_F(Drivers, BatchRenderWritesTheRectangleInLogicalPixels) {
    char name[] = "teil.qv";
    testing::internal::CaptureStdout();
    pray.raytracebuffer(5, 7, 25, 10, name);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(drawn.empty());
    // Only the end of the output is checked: the last row, 9, reported as 10, then the file
    // messages.
    EXPECT_NE(out.find("Berechne Zeile: 10.\r\nschreibe Datei teil.qv\nfertig!\n"), std::string::npos) << out;
    const fixture::Qv q = fixture::parse(dir.read("teil.qv"));
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.x1, 5);
    EXPECT_EQ(q.y1, 7);
    EXPECT_EQ(q.x2, 25);
    EXPECT_EQ(q.y2, 10);
    for (int y = 7; y < 10; ++y)
        for (int x = 5; x < 25; ++x) {
            const cbyte t = truth(x, y);
            // The lookup takes screen coordinates, not offsets from the rectangle's corner.
            const uint8_t* p = q.at(x, y);
            ASSERT_TRUE(p[0] == t.r && p[1] == t.g && p[2] == t.b) << x << "," << y;
        }
}

// The test makes no directory fehlt, so opening fails. EXPECT_EXIT runs the call in a child
// process, which keeps the exit from ending the test run, and the anchored pattern allows no other
// error output.
TEST_F(Drivers, BatchRenderFileThatCannotBeOpenedIsFatal) {
    char name[] = "fehlt/bild.qv";
    EXPECT_EXIT(pray.raytracebuffer(0, 0, 2, 2, name), ::testing::ExitedWithCode(1),
                "^ray: Fehler beim öffnen der Datei fehlt/bild.qv\n$");
}
