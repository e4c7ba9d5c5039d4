// The window on a display whose default colour map has room for the colour cube.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

using xdrive::Rect;

namespace {

// Positions in the vector that menuButtons() returns, so the tests assert exactly 5 buttons before
// they index it.
enum { ENDE, NEU, TEST, SICHERN, LIZENZ };

// Opens "Sichern", puts name into the selection (nothing for an empty name) and presses OK by Return.
void save(xdrive::Screen& scr, const Rect& knopf, const std::string& name) {
    // A failed ASSERT leaves only this function, not the calling test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    xdrive::click(knopf);
    Window fs = scr.waitTop("filesaveas_popup");
    ASSERT_NE(fs, 0u);
    ASSERT_TRUE(scr.pointAt(fs));
    // An empty name clears the field: 100 backspaces from its end, which is enough for up to 100
    // characters of preset text. Otherwise the name is typed without clearing anything first.
    if (name.empty())
        xdrive::run("xdotool key End && xdotool key --repeat 100 --delay 5 BackSpace");
    else
        xdrive::type(name);
    xdrive::keys("Return");
    ASSERT_TRUE(scr.waitGone("filesaveas_popup"));
}

bool waitFile(const TempDir& dir, const std::string& name, size_t size) {
    // Waits for the full size as well, because the file can exist before its last byte is written.
    return xdrive::waitFor(name + " of " + std::to_string(size) + " bytes",
                           [&] { return dir.exists(name) && dir.read(name).size() == size; });
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each match's start, so overlapping matches would
    // count too.
    for (size_t k = text.find(part); k != std::string::npos; k = text.find(part, k + 1)) ++n;
    return n;
}

}  // namespace

// One session whose steps build on each other: the presses of "Test" are counted, "Neu" moves on
// to the second camera, and the save without a name comes last because its error dialog ends the
// program.
TEST(Window, PictureTestPatternsNewFrameSaveAndErrorDialog) {
    TempDir dir;
    fixture::write(dir, fixture::rect(2, 3, 38, 27, 2), 3);
    // The batch renders supply the expected pixels for the window. Camera 2 stands one unit
    // further back than camera 1, so the two frames can be told apart.
    const fixture::Qv f1 = fixture::batch(dir, 1), f2 = fixture::batch(dir, 2);
    ASSERT_TRUE(f1.ok && f2.ok);

    xdrive::Program q;
    xdrive::Screen scr;
    ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
    Window w = scr.waitTop("quolve");
    ASSERT_NE(w, 0u) << q.err();
    Rect area;
    // The 40 x 30 picture at pixel scale 2 gives 80 x 60 screen pixels.
    ASSERT_TRUE(scr.findBySize(w, 80, 60, &area)) << "no drawing area of 80 x 60";
    const std::vector<Rect> knopf = scr.menuButtons(w);
    ASSERT_EQ(knopf.size(), 5u);

    EXPECT_EQ(xdrive::waitPicture(w, area, window::picture(f1, 2)), 0) << "first picture";
    EXPECT_EQ(scr.top("infobox_popup"), 0u);

    // Three presses step through the patterns, and the fourth, below, brings the rendered picture
    // back without a new render.
    for (int k = 1; k <= 3; ++k) {
        xdrive::click(knopf[TEST]);
        EXPECT_EQ(xdrive::waitPicture(w, area, window::pattern(k, 80, 60)), 0) << "pattern " << k;
    }
    xdrive::click(knopf[TEST]);
    EXPECT_EQ(xdrive::waitPicture(w, area, window::picture(f1, 2)), 0) << "frame buffer redraw";

    xdrive::click(knopf[NEU]);
    EXPECT_EQ(xdrive::waitPicture(w, area, window::picture(f2, 2)), 0) << "second frame";

    // The render rectangle in screen pixels, every logical pixel a 2 x 2 block.
    ASSERT_NO_FATAL_FAILURE(save(scr, knopf[SICHERN], "bild.qv"));
    // The rectangle is (38 - 2) * 2 = 72 wide and (27 - 3) * 2 = 48 high. With 8 header bytes for
    // the four coordinates and 3 bytes per pixel that makes 10376 bytes.
    ASSERT_TRUE(waitFile(dir, "bild.qv", 8 + 3 * 72 * 48));
    const fixture::Qv b = fixture::parse(dir.read("bild.qv"));
    EXPECT_EQ(b.x1, 4);
    EXPECT_EQ(b.y1, 6);
    EXPECT_EQ(b.x2, 76);
    EXPECT_EQ(b.y2, 54);
    // Halving a screen coordinate gives its logical pixel: (4, 6) to (5, 7) all map to (2, 3), the
    // first pixel of the batch frame.
    for (int y = 6; y < 54; ++y)
        for (int x = 4; x < 76; ++x)
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(b.at(x, y)[ch], f2.at(x / 2, y / 2)[ch]) << x << "," << y;
    // Must be checked before the next save, which opens this very dialog.
    EXPECT_EQ(scr.top("errorbox_popup"), 0u);

    ASSERT_NO_FATAL_FAILURE(save(scr, knopf[SICHERN], ""));
    Window fehler = scr.waitTop("errorbox_popup");
    ASSERT_NE(fehler, 0u);
    ASSERT_TRUE(scr.pointAt(fehler));
    xdrive::keys("Return");  // its only button, "Ende"
    // Waiting for the exit first means the output read below is complete.
    EXPECT_EQ(q.wait(), 0);

    const std::string err = q.err();
    // 216 colours are a cube of 6 levels per channel; the 4800 below is 80 * 60 screen pixels.
    EXPECT_NE(err.find("Anzahl der Farben: 216 gesamt: 216\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Anzahl x=40, y=30, s=2, ges=4800\n"), std::string::npos) << err;
    const std::string out = q.out();
    for (const char* part : {"Setze Seite +0.35, rechtes Auge, Objekte mehr links!\n", "Raytrace 80x60\n",
                             "Habe Frame: 1 gelesen.\n", "Methode = Raytracing\n",
                             "\nmin 3 Objekte je Blatt:\nÜberschneidungstests:\ngespart = ", "\nmehr    = ",
                             "Fertig\n", "Ende:  "})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    // One line for each of the four presses of "Test", the redraw included.
    EXPECT_EQ(count(out, "quolve: test()\n"), 4u);
    EXPECT_EQ(count(out, "neu() Fertig\n"), 1u);
    EXPECT_NE(out.find("/bild.qv\nfertig!\n"), std::string::npos);
}

TEST(Window, SaveBeyondThePictureNoticeAndMenuEnde) {
    TempDir dir;
    // The rectangle reaches past the 40 x 30 picture: only 10 x 10 of its 20 x 20 pixels lie
    // inside.
    fixture::write(dir, fixture::rect(30, 20, 50, 40), 1);
    const fixture::Qv f = fixture::batch(dir);
    ASSERT_TRUE(f.ok);

    xdrive::Program q;
    xdrive::Screen scr;
    ASSERT_NE(scr.display(), nullptr);
    Window w = scr.waitTop("quolve");
    ASSERT_NE(w, 0u) << q.err();
    Rect area;
    ASSERT_TRUE(scr.findBySize(w, 40, 30, &area));
    const std::vector<Rect> knopf = scr.menuButtons(w);
    ASSERT_EQ(knopf.size(), 5u);
    EXPECT_EQ(xdrive::waitPicture(w, area, window::picture(f, 1)), 0);

    // The part of the rectangle outside the frame buffer is written black.
    ASSERT_NO_FATAL_FAILURE(save(scr, knopf[SICHERN], "rand.qv"));
    ASSERT_TRUE(waitFile(dir, "rand.qv", 8 + 3 * 20 * 20));
    const fixture::Qv b = fixture::parse(dir.read("rand.qv"));
    EXPECT_EQ(b.x1, 30);
    EXPECT_EQ(b.y2, 40);
    // For example (39, 29) must match the batch file, while (40, 29) and (39, 30) must be 0.
    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 50; ++x)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(b.at(x, y)[ch], x < 40 && y < 30 ? f.at(x, y)[ch] : 0) << x << "," << y;

    xdrive::click(knopf[LIZENZ]);
    Window notice = scr.waitTop("helpfiledialog");
    ASSERT_NE(notice, 0u);
    Rect nr = scr.place(notice, DefaultRootWindow(scr.display()));
    EXPECT_EQ(nr.w, 600);
    EXPECT_EQ(nr.h, 390);
    // Select the whole text with four clicks and read it back.
    xdrive::run("xdotool mousemove " + std::to_string(nr.x + 100) + " " + std::to_string(nr.y + 60) +
                " click --repeat 4 --delay 80 1");
    const std::string name = "Diese Kopie wird benutzt von:\n" + window::username() + "\n";
    std::string text;
    // The selection is polled, as it may change only some time after the clicks. The last text
    // read is kept for the failure message.
    EXPECT_TRUE(xdrive::waitFor("the notice's text with the user's name as the selection",
                                [&] { return (text = scr.primary()).find(name) != std::string::npos; }))
        << text;
    // Its OK button is the lowest wide child.
    Rect ok;
    for (const auto& d : scr.descendants(notice))
        if (d.second.w >= 200 && d.second.h <= 40 && d.second.y > ok.y) ok = scr.place(d.first, DefaultRootWindow(scr.display()));
    xdrive::click(ok);
    EXPECT_TRUE(scr.waitGone("helpfiledialog"));

    // The menu pulls down below its button; Return then chooses its only entry.
    const std::vector<Window> vorher = scr.all();
    // The windows listed before the click let the search below ignore any that already lay at that
    // place.
    xdrive::click(knopf[ENDE]);
    const Rect& e = knopf[ENDE];
    ASSERT_TRUE(xdrive::waitFor("the menu below \"Ende\"", [&] {
        for (Window m : scr.all()) {
            const Rect r = scr.place(m, DefaultRootWindow(scr.display()));
            // The menu is recognised by position: a new window that spans the point 2 pixels right
            // of the button's left edge, with its top within 2 pixels of the button's bottom.
            if (std::find(vorher.begin(), vorher.end(), m) == vorher.end() && r.x <= e.x + 2 && r.x + r.w > e.x + 2 &&
                r.y >= e.y + e.h - 2 && r.y <= e.y + e.h + 2)
                return true;
        }
        return false;
    }));
    xdrive::keys("Return");
    EXPECT_EQ(q.wait(), 0);
}

TEST(Window, DispatcherNamesTheMethodOfTheSettings) {
    struct Case {
        const char* wort;
        int p;
        const char* zeile;
        bool ohneenergie;  // the radiosity methods find nothing to shoot: no emitter, lamps off
    };
    // "RY" appears with p = 4 because a block limit selects the adaptive driver; with p = 0 the
    // first test expects plain "Methode = Raytracing".
    const Case cases[] = {{"ZB", 0, "Methode = Z_Buffer\n", false},
                          {"ZR", 0, "Methode = Z_Buffer_Ray\n", false},
                          {"RY", 4, "Methode = Raytracing optimiert\n", false},
                          {"RD", 0, "Methode = Radiosity\n", true},
                          {"RDY", 0, "Methode = Two Pass\n", true}};
    for (const auto& c : cases) {
        TempDir dir;
        fixture::Settings s;
        s.methode = c.wort;
        s.p = c.p;
        fixture::write(dir, s, 1);
        xdrive::Program q;
        // These runs end by themselves with status 1, so the test waits for the exit instead of a
        // window or a signal.
        if (c.ohneenergie) {
            EXPECT_EQ(q.wait(), 1) << c.wort;
            EXPECT_NE(q.out().find(c.zeile), std::string::npos) << c.wort << "\n" << q.out();
            const std::string err = q.err(), ende = "Durchsuche Patches\nkeine Energie gefunden!\n";
            // The message must be the last thing on standard error. The size test comes first
            // because the unsigned subtraction would wrap on shorter text.
            EXPECT_TRUE(err.size() >= ende.size() && err.compare(err.size() - ende.size(), ende.size(), ende) == 0)
                << err;
            continue;
        }
        xdrive::Screen scr;
        ASSERT_NE(scr.display(), nullptr);
        ASSERT_NE(scr.waitTop("quolve"), 0u) << c.wort;
        // SIGTERM is handled once the start-up report is out.
        ASSERT_TRUE(q.waitOut("Ende:  ")) << c.wort << "\n" << q.out();
        q.signal(SIGTERM);
        EXPECT_EQ(q.wait(), 0) << c.wort;
        EXPECT_NE(q.out().find(c.zeile), std::string::npos) << c.wort << "\n" << q.out();
    }
}

// A picture size whose window reduces to 40 x 30 pixels but whose frame buffer, (breite + 1) x (hoehe + 1)
// x 3 bytes, is about 1.4e19 bytes: more than any allocation can give, so the memory message ends the run.
TEST(Window, FrameBufferBeyondAnyAllocationIsAMemoryShortage) {
    TempDir dir;
    fixture::Settings s;
    // 2147418152 still fits a 32-bit int, and its low 16 bits are 40, the width the window reduces
    // to; likewise 30 for the height.
    s.breite = 32767 * 65536 + 40;
    s.hoehe = 32767 * 65536 + 30;
    fixture::write(dir, s, 1);
    RunResult r = runProgram(QUOLVE_BINARY, {}, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Ray: Nicht genügend Speicher beim Anlegen eines Objekts!\n"), std::string::npos) << r.err;
    // The run must stop before it reports reading a camera frame.
    EXPECT_EQ(r.out.find("Habe Frame"), std::string::npos);
}
