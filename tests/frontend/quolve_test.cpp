// Batch mode of the real program: every frame of the camera path becomes a raw image file.
#include <gtest/gtest.h>

#include "frontend/fixture.h"
#include "support/testdir.h"

#include <sys/stat.h>

namespace {

// Builds the eight bytes a result file must begin with: the four corner values in the order x1,
// y1, x2, y2, each as 16 bits with the low byte first. header(5, 7, 25, 10) gives 05 00 07 00 19
// 00 0a 00. Appending byte by byte keeps the zeros, at which a plain C string would end.
std::string header(int x1, int y1, int x2, int y2) {
    std::string h;
    for (int v : {x1, y1, x2, y2}) {
        h += static_cast<char>(v & 0xff);
        h += static_cast<char>(v >> 8);
    }
    return h;
}

// The length is compared first because the subtraction is unsigned and would wrap if s were
// shorter than tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The substrings occur in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    // The search resumes behind the previous hit, so parts may not overlap, and a text listed
    // twice must occur twice.
    size_t at = 0;
    for (const auto& p : parts) {
        size_t k = text.find(p, at);
        EXPECT_NE(k, std::string::npos) << "missing after offset " << at << ": " << p;
        // Adding to npos would wrap round to a small offset and make the remaining searches
        // meaningless. The return leaves this helper alone; the calling test goes on.
        if (k == std::string::npos) return;
        at = k + p.size();
    }
}

}  // namespace

TEST(Batch, ThreeCamerasGiveThreeFilesNamedByFrameAndSide) {
    TempDir dir;
    fixture::Settings s;
    s.pixel = 2;  // the batch render writes logical pixels whatever the scale
    fixture::write(dir, s, 3);
    RunResult r = runProgram(QUOLVE_BINARY, {"2", "1"});
    // A normal end also gives status 1, the same as a failed run, so the closing "Ende" on
    // standard error is what tells them apart.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endsWith(r.err, "Ende\n")) << r.err;
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "scene_erg_" + std::to_string(n) + "_2.qv";
        ASSERT_TRUE(dir.exists(name)) << name;
        const std::string f = dir.read(name);
        EXPECT_EQ(f.size(), 8u + 3u * 40 * 30);
        // The explicit length is needed because the literal starts with a zero byte. 0x28 is 40
        // and 0x1e is 30, the right and lower bounds.
        EXPECT_EQ(f.substr(0, 8), std::string("\0\0\0\0\x28\0\x1e\0", 8));
    }
    EXPECT_FALSE(dir.exists("scene_erg_4_2.qv"));
    EXPECT_FALSE(dir.exists("scene_erg_0_2.qv"));

    // The process number differs from run to run, so it is cut out of the output: the text behind
    // "PID: " up to the next space. "PID: 812 Start: " yields "812".
    const std::string pid = r.out.substr(r.out.find("PID: ") + 5, r.out.find(' ', r.out.find("PID: ") + 5) -
                                                                       (r.out.find("PID: ") + 5));
    expectInOrder(r.out, {"Berechne Seite 2.\n", "Nummer für Stapel 1.\n", "PID: " + pid + " Start: ",
                          "Raytrace im Hintergrund.\n"});
    // Each pass searches from the beginning of the output again, so it checks the order of
    // messages within one frame, not between frames.
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "scene_erg_" + std::to_string(n) + "_2.qv";
        expectInOrder(r.out, {"Habe Frame: " + std::to_string(n) + " gelesen.\nErmittele Dateiname = " + name + "\n",
                              "PID: " + pid + " Berechne Zeile: 1.\r",
                              "PID: " + pid + " Berechne Zeile: 30.\r\nschreibe Datei " + name + "\nfertig!\n",
                              "Fertig = " + name + "\n"});
    }
    expectInOrder(r.out, {"Fertig = scene_erg_3_2.qv\n", "PID: " + pid + " Start: ", "\nEnde: "});
    EXPECT_EQ(r.out.find("Habe Frame: 4"), std::string::npos);
}

TEST(Batch, EmptyCameraPathWritesNothing) {
    TempDir dir;
    fixture::write(dir, fixture::Settings(), 0);
    RunResult r = runProgram(QUOLVE_BINARY, {"1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endsWith(r.err, "Ende\n")) << r.err;
    EXPECT_FALSE(dir.exists("scene_erg_1_1.qv"));
    EXPECT_FALSE(dir.exists("scene_erg_0_1.qv"));
    // The second "Start: " has to be another occurrence, behind the background message.
    expectInOrder(r.out, {"Start: ", "Raytrace im Hintergrund.\n", "Start: ", "Ende: "});
    EXPECT_EQ(r.out.find("Habe Frame"), std::string::npos);
}

TEST(Batch, CommandLineChoosesSideAndBatchNumber) {
    struct Case {
        std::vector<std::string> args;
        std::string printed, file;
    };
    const Case cases[] = {
        {{"1", "5"}, "Berechne Seite 1.\nNummer für Stapel 5.\n", "scene_erg_1_1.qv"},
        {{"x", "1"}, "Berechne Seite 1.\nNummer für Stapel 1.\n", "scene_erg_1_1.qv"},  // unreadable side: 1
        {{"-7", "2"}, "Berechne Seite -7.\nNummer für Stapel 2.\n", "scene_erg_1_-7.qv"},
    };
    // A fresh directory for each case matters: the first two expect the same file name, so a file
    // left by one would satisfy the other.
    for (const auto& c : cases) {
        TempDir dir;
        fixture::write(dir, fixture::Settings(), 1);
        RunResult r = runProgram(QUOLVE_BINARY, c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
        EXPECT_TRUE(dir.exists(c.file)) << c.file;
    }
}

TEST(Batch, RectangleNotAtOriginHoldsExactlyItsOwnPixels) {
    TempDir dir;
    fixture::write(dir, fixture::Settings(), 1);
    const fixture::Qv full = fixture::batch(dir);
    ASSERT_TRUE(full.ok);

    fixture::write(dir, fixture::rect(5, 7, 25, 10), 1);
    ASSERT_EQ(runProgram(QUOLVE_BINARY, {"1", "1"}).status, 1);
    const std::string f = dir.read("scene_erg_1_1.qv");
    EXPECT_EQ(f.substr(0, 8), header(5, 7, 25, 10));
    // The right and lower bounds are exclusive: 25 - 5 = 20 columns and 10 - 7 = 3 rows, 188 bytes
    // with the header.
    EXPECT_EQ(f.size(), 8u + 3u * 20 * 3);
    const fixture::Qv part = fixture::parse(f);
    ASSERT_TRUE(part.ok);
    // Both pictures are addressed by full picture coordinates, so the same x and y must give the
    // same colour whichever rectangle was rendered.
    for (int y = 7; y < 10; ++y)
        for (int x = 5; x < 25; ++x)
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(part.at(x, y)[ch], full.at(x, y)[ch]) << x << "," << y;
}

TEST(Batch, EmptyOrInvertedRectangleWritesTheHeaderAlone) {
    // The first has no width; the second is inverted on both axes. Its differences, -20 and -15,
    // multiply to a positive 300, so a pixel count taken from the product alone would not look
    // empty.
    const int rects[][4] = {{10, 5, 10, 20}, {30, 20, 10, 5}};
    for (const auto& q : rects) {
        TempDir dir;
        fixture::write(dir, fixture::rect(q[0], q[1], q[2], q[3]), 1);
        EXPECT_EQ(runProgram(QUOLVE_BINARY, {"1", "1"}).status, 1);
        EXPECT_EQ(dir.read("scene_erg_1_1.qv"), header(q[0], q[1], q[2], q[3]));
    }
}

TEST(Batch, OutputFileThatCannotBeOpenedEndsTheRun) {
    TempDir dir;
    fixture::write(dir, fixture::Settings(), 2);
    // A directory occupying the output name makes opening it for writing fail, even for a user
    // whom file permissions do not stop.
    ASSERT_EQ(mkdir("scene_erg_1_1.qv", 0755), 0);
    RunResult r = runProgram(QUOLVE_BINARY, {"1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(endsWith(r.err, "ray: Fehler beim öffnen der Datei scene_erg_1_1.qv\n")) << r.err;
    EXPECT_FALSE(dir.exists("scene_erg_2_1.qv"));
}

// One lamp at the camera, half-distance 4, lighting an orange sphere's nearest point at distance 4
// head-on: light 1 * 0.5 plus ambient 0.25, times the colour (1, 0.5, 0). The corner pixel looks
// along unit(-0.5, 0.5, 1): zenith factor k = (pi/2) / acos(0.40824829) = 1.365604, so the
// background is hintergrund * ambient + k * hintergrund.
TEST(Batch, HandWorkedPixelsOfALitSphereAndTheBackground) {
    TempDir dir;
    fixture::Settings s;
    s.breite = s.hoehe = s.x2 = s.y2 = 40;
    dir.write("raytrace_1", fixture::settingsText(s));
    dir.write("scene",
              "ambient\n0.25 0.25 0.25\n"
              "backgrnd\n0.2 0.4 0.1\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n0 0\n"
              "lampe\n0 0 0\n1 1 1\n4\n"
              "sphere\n1 0.5 0 0 1 0 0 1 0 1 1 N\n0 0 5 1 0 0\n0\n");
    // Side 1 shifts the camera by +0.035, back onto the origin.
    dir.write("scene_kameras", "1\n-0.035 0 0 0 0 1\n");
    std::string stars;
    for (int k = 0; k < 11; ++k) stars += "0 0 0 0 0 0\n";
    dir.write("star_erg", stars);
    fixture::Qv q = fixture::batch(dir);
    ASSERT_TRUE(q.ok);
    // The expected bytes are cut off, not rounded: 95.6 becomes 95, and in the corner 0.6462416 *
    // 255 = 164.8 becomes 164.
    const uint8_t* mitte = q.at(20, 20);
    EXPECT_EQ(mitte[0], 191);  // 0.75 * 255 = 191.25
    EXPECT_EQ(mitte[1], 95);   // 0.375 * 255 = 95.6
    EXPECT_EQ(mitte[2], 0);
    const uint8_t* ecke = q.at(0, 0);
    EXPECT_EQ(ecke[0], 82);   // 0.05 + 0.2731208 = 0.3231208
    EXPECT_EQ(ecke[1], 164);  // 0.1 + 0.5462416 = 0.6462416
    EXPECT_EQ(ecke[2], 41);   // 0.025 + 0.1365604 = 0.1615604
}

// Window sizes that X cannot give end before the toolkit starts: no display is needed for the
// message. Batch mode is not affected: it opens no window.
TEST(Interactive, WindowSizesThatXCannotMakeAreRefused) {
    const std::string skala = "quolve: Pixelskala 0 ist nicht möglich, Pixel: muss mindestens 1 sein!\n";
    auto fenster = [](const std::string& wh) {
        return "quolve: Fenstergröße " + wh +
               " ist nicht möglich: Bildgröße mal Pixelskala muss je Seite 1 bis 32767 Pixel ergeben!\n";
    };
    struct Case {
        int breite, hoehe, pixel;
        std::string meldung;
    };
    // The message names the size after scaling: 16384 * 2 = 32768, one more than the limit, and 30
    // * 2 = 60. A scale of 0 gets its own message instead.
    const Case cases[] = {
        {40, 30, 0, skala},
        {0, 0, 1, fenster("0x0")},
        {40, 0, 2, fenster("80x0")},
        {40000, 30, 1, fenster("40000x30")},
        {16384, 30, 2, fenster("32768x60")},
        {40, 32768, 1, fenster("40x32768")},
    };
    const char* display = std::getenv("DISPLAY");
    // The value is copied before unsetenv, which may invalidate the pointer from getenv.
    // Afterwards the pointer only tells whether the variable was set.
    const std::string merk = display ? display : "";
    unsetenv("DISPLAY");
    for (const auto& c : cases) {
        TempDir dir;
        fixture::Settings s;
        s.breite = c.breite;
        s.hoehe = c.hoehe;
        // An empty rectangle lets the batch run below finish without tracing a pixel, however
        // large the picture, and leaves only a header of zeros.
        s.x2 = s.y2 = 0;
        s.pixel = c.pixel;
        fixture::write(dir, s, 1);
        RunResult r = runProgram(QUOLVE_BINARY, {});
        EXPECT_EQ(r.status, 1) << c.breite << "x" << c.hoehe << " s=" << c.pixel;
        EXPECT_TRUE(endsWith(r.err, c.meldung)) << r.err;
        EXPECT_EQ(r.out.find("Start: "), std::string::npos) << r.out;
        EXPECT_EQ(runProgram(QUOLVE_BINARY, {"1", "1"}).status, 1);
        EXPECT_EQ(dir.read("scene_erg_1_1.qv"), header(0, 0, 0, 0));
    }
    // The checks in the loop are EXPECTs, so a failed one still reaches this line; an ASSERT would
    // return and leave DISPLAY unset for later tests in this process.
    if (display) setenv("DISPLAY", merk.c_str(), 1);
}
