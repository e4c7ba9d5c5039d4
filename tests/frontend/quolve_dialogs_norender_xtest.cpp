// Several dialogs open at once: each button acts on its own dialog. Umlauts in dialog texts.
#include <gtest/gtest.h>

#include "frontend/window.h"
#include "support/testdir.h"

using xdrive::Rect;

namespace {

enum { ENDE, NEU, TEST, SICHERN, LIZENZ };

// The window of a 700 x 500 picture (the dialogs fit over it) showing a single rendered pixel.
struct Fenster {
    TempDir dir;
    xdrive::Program* q = nullptr;
    xdrive::Screen scr;
    Window w = 0;
    std::vector<Rect> knopf;

    Fenster() {
        fixture::Settings s;
        s.breite = 700;
        s.hoehe = 500;
        s.x2 = s.y2 = 1;
        fixture::write(dir, s, 1);
        q = new xdrive::Program;
    }
    ~Fenster() { delete q; }
    void start() {
        ASSERT_NE(scr.display(), nullptr) << "no X display: the test harness must provide one";
        w = scr.waitTop("quolve");
        ASSERT_NE(w, 0u) << q->err();
        knopf = scr.menuButtons(w);
        ASSERT_EQ(knopf.size(), 5u);
    }
    // Presses a menu button that opens a dialog called name and returns the new dialog's window.
    Window oeffne(int k, const std::string& name) {
        const std::vector<Window> vorher = scr.tops(name);
        xdrive::click(knopf[static_cast<size_t>(k)]);
        Window neu = 0;
        xdrive::waitFor("a new window \"" + name + "\"", [&] {
            for (Window d : scr.tops(name))
                if (std::find(vorher.begin(), vorher.end(), d) == vorher.end()) neu = d;
            return neu != 0;
        });
        return neu;
    }
    bool offen(const std::string& name, Window d) const {
        const std::vector<Window> t = scr.tops(name);
        return std::find(t.begin(), t.end(), d) != t.end();
    }
    bool zu(const std::string& name, Window d) const {
        return xdrive::waitFor("the window \"" + name + "\" to close", [&] { return !offen(name, d); });
    }
    // Opens two dialogs called name with menu button k, the older moved off the menu bar (where the
    // notice opens) and off the newer one.
    void zwei(int k, const std::string& name, Window* alt, Window* neu) {
        *alt = oeffne(k, name);
        ASSERT_NE(*alt, 0u);
        xdrive::run("xdotool windowmove " + std::to_string(*alt) + " 650 550");
        ASSERT_TRUE(xdrive::waitFor("the older \"" + name + "\" at 650, 550", [&] {
            const Rect r = scr.place(*alt, DefaultRootWindow(scr.display()));
            return r.x == 650 && r.y == 550;
        }));
        *neu = oeffne(k, name);
        ASSERT_NE(*neu, 0u);
    }
    void ende() {
        q->signal(SIGTERM);
        EXPECT_EQ(q->wait(), 0);
    }
};

// The notice's OK button: its lowest wide child.
Rect okknopf(const xdrive::Screen& scr, Window notice) {
    Rect ok;
    for (const auto& d : scr.descendants(notice))
        if (d.second.w >= 200 && d.second.h <= 40 && d.second.y > ok.y)
            ok = scr.place(d.first, DefaultRootWindow(scr.display()));
    return ok;
}

}  // namespace

TEST(Dialogs, TwoNoticesCloseOlderFirst) {
    Fenster f;
    ASSERT_NO_FATAL_FAILURE(f.start());
    const std::string name = "helpfiledialog";
    Window alt = 0, neu = 0;
    ASSERT_NO_FATAL_FAILURE(f.zwei(LIZENZ, name, &alt, &neu));

    xdrive::click(okknopf(f.scr, alt));
    EXPECT_TRUE(f.zu(name, alt)) << "the older notice stays";
    EXPECT_TRUE(f.offen(name, neu)) << "the newer notice went instead";
    xdrive::click(okknopf(f.scr, neu));
    EXPECT_TRUE(f.zu(name, neu));

    f.ende();
}

TEST(Dialogs, TwoSaveDialogsCloseOlderFirst) {
    Fenster f;
    ASSERT_NO_FATAL_FAILURE(f.start());
    const std::string name = "filesaveas_popup";
    Window alt = 0, neu = 0;
    ASSERT_NO_FATAL_FAILURE(f.zwei(SICHERN, name, &alt, &neu));

    // OK of the older one with a name saves and closes that one.
    ASSERT_TRUE(f.scr.pointAt(alt));
    xdrive::type("alt.qv");
    xdrive::keys("Return");
    EXPECT_TRUE(f.zu(name, alt)) << "the older save dialog stays";
    EXPECT_TRUE(f.offen(name, neu)) << "the newer save dialog went instead";
    EXPECT_EQ(f.dir.read("alt.qv").size(), 8u + 3u);
    // Cancel of the newer one.
    ASSERT_TRUE(f.scr.pointAt(neu));
    xdrive::keys("Escape");
    EXPECT_TRUE(f.zu(name, neu));
    EXPECT_EQ(f.scr.top("errorbox_popup"), 0u);

    f.ende();
}

namespace {

// The pixels that text (ISO 8859-1 bytes) sets when drawn in the core font "fixed", the toolkit's
// default font: w x h, row by row.
struct Glyphen {
    int w = 0, h = 0;
    std::vector<char> an;
};

Glyphen glyphen(Display* d, const std::string& text) {
    Glyphen g;
    XFontStruct* f = XLoadQueryFont(d, "fixed");
    if (!f) return g;
    g.w = XTextWidth(f, text.data(), static_cast<int>(text.size()));
    g.h = f->ascent + f->descent;
    Pixmap p = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(g.w), static_cast<unsigned>(g.h), 1);
    GC gc = XCreateGC(d, p, 0, nullptr);
    XSetFont(d, gc, f->fid);
    XSetForeground(d, gc, 0);
    XFillRectangle(d, p, gc, 0, 0, static_cast<unsigned>(g.w), static_cast<unsigned>(g.h));
    XSetForeground(d, gc, 1);
    XDrawString(d, p, gc, 0, f->ascent, text.data(), static_cast<int>(text.size()));
    XImage* im = XGetImage(d, p, 0, 0, static_cast<unsigned>(g.w), static_cast<unsigned>(g.h), 1, XYPixmap);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) g.an.push_back(XGetPixel(im, x, y) ? 1 : 0);
    XDestroyImage(im);
    XFreeGC(d, gc);
    XFreePixmap(d, p);
    XFreeFont(d, f);
    return g;
}

// Somewhere in the shot the glyphs stand in black on a lighter ground, pixel for pixel.
bool steht(const xdrive::Shot& s, const Glyphen& g) {
    auto schwarz = [&s](int x, int y) {
        const unsigned char* p = s.at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    for (int y0 = 0; y0 + g.h <= s.h; ++y0)
        for (int x0 = 0; x0 + g.w <= s.w; ++x0) {
            bool gleich = true;
            for (int y = 0; y < g.h && gleich; ++y)
                for (int x = 0; x < g.w && gleich; ++x)
                    gleich = schwarz(x0 + x, y0 + y) == (g.an[static_cast<size_t>(y * g.w + x)] != 0);
            if (gleich) return true;
        }
    return false;
}

}  // namespace

TEST(Dialogs, UmlautsOfTheSaveHelpAreDrawn) {
    Fenster f;
    ASSERT_NO_FATAL_FAILURE(f.start());
    Window fs = f.oeffne(SICHERN, "filesaveas_popup");
    ASSERT_NE(fs, 0u);
    ASSERT_TRUE(f.scr.pointAt(fs));
    xdrive::keys("F1");  // the dialog's help
    Window info = f.scr.waitTop("infobox_popup");
    ASSERT_NE(info, 0u);
    const Glyphen koennen = glyphen(f.scr.display(), "Hier k\xf6nnen Sie");
    ASSERT_GT(koennen.w, 0) << "no font \"fixed\"";
    // The help is drawn once the dialog has handled its first expose.
    xdrive::Shot s;
    EXPECT_TRUE(xdrive::waitFor("the help text drawn in its dialog", [&] {
        s = xdrive::shoot(info);
        return steht(s, koennen);
    }, xdrive::DEADLINE, 250));
    ASSERT_GT(s.w, 0);
    // The check itself tells the letters apart: the UTF-8 bytes drawn one by one are not there.
    EXPECT_FALSE(steht(s, glyphen(f.scr.display(), "Hier k\xc3\xb6nnen Sie")));

    f.ende();
}
