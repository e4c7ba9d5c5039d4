// Reading lights, fog, the background and the numbered surface definitions of the scene file.
#include "scene/world.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "geometry/gif.h"
#include "geometry/muster.h"
#include "geometry/obj.h"
#include "geometry/text3d.h"
#include "geometry/wave.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/spot.h"
#include "support/geomtest.h"
#include "support/gifwrite.h"
#include "support/weltbau.h"

namespace {

// Exact comparison is fine here because the components are only read and at most clamped, never
// computed.
void expectColor(color c, float r, float g, float b) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
}

// A 2 x 1 image with the palette black, white.
std::string zweiPixel() { return gifwrite::file(2, 1, 0, {0, 0, 0, 255, 255, 255}, {1, 0}, 2); }

// The number is a string so that a test can pass one that does not fit a byte. rest holds the
// kind, the random flag, the blend, two sizes and two colours; its first colour 2 0.5 -1 lies
// outside 0 to 1 on both sides.
std::string musterzeile(const std::string& nr, const std::string& rest = "0 0 0.5 1 2 2 0.5 -1 0 0 0") {
    return "muster\n" + nr + " " + rest + "\n";
}

// Five lines follow the keyword: texture and relief texture with the u and v window, colour and
// relief pattern with the offset, turbulence, ripple list, and solid texture. A reference of 0
// selects nothing, so a test spells out only the lines it is about.
std::string coverzeile(const std::string& z1, const std::string& z2 = "0 0 0 0",
                  const std::string& z3 = "0 0 0 0", const std::string& welle = "0",
                  const std::string& t3 = "0") {
    return "cover\n" + z1 + "\n" + z2 + "\n" + z3 + "\n" + welle + "\n" + t3 + "\n";
}

}  // namespace

// The sun stands between two lamps in the scene, and its lamp must turn up between them in the
// list, which shows that the list keeps file order. Spotlights are chained through snaechst
// instead, and their naechst stays null.
TEST_F(Welt, LampsAndSunsShareOneListSpotlightsHaveTheirOwn) {
    bauen("lampe\n1 2 3\n2 0.5 -1\n4\n"
          "spotlight\n0 5 0\n0 -2 0\n0.5 3 1\n6 0.25\n"
          "star\n" + objzeile('N', "0.5 0.5 0.5") + "11 50 2 3\n0\n"
          "lampe\n-1 -2 -3\n0.1 0.2 0.3\n7\n"
          "spotlight\n1 1 1\n0 0 1\n1 1 1\n8 0.5\n");
    EXPECT_NE(ausgabe.find("Lampe gelesen\nStrahler gelesen\nStern gelesen Sonne gelesen\nSonne\n"
                           "Lampe gelesen\nStrahler gelesen\n"),
              std::string::npos);
    lamp* a = w->lampen;
    ASSERT_NE(a, nullptr);
    expectVec(a->ort, 1, 2, 3);
    expectColor(a->farbe, 1, 0.5f, -1);  // clamped from above only
    EXPECT_EQ(a->staerke, 4);
    EXPECT_EQ(a->typ, 2);
    lamp* sonne = a->naechst;
    ASSERT_NE(sonne, nullptr);
    EXPECT_EQ(sonne->typ, 7);
    lamp* b = sonne->naechst;
    ASSERT_NE(b, nullptr);
    expectVec(b->ort, -1, -2, -3);
    EXPECT_EQ(b->naechst, nullptr);  // no spotlight among the lamps

    spot* s = w->strahler;
    ASSERT_NE(s, nullptr);
    expectVec(s->ort, 0, 5, 0);
    expectVec(s->achse, 0, -2, 0);  // kept as read
    expectColor(s->farbe, 0.5f, 1, 1);
    EXPECT_EQ(s->staerke, 6);
    EXPECT_EQ(s->winkel, 0.25f);
    EXPECT_EQ(s->typ, 16);
    EXPECT_EQ(s->naechst, nullptr);
    ASSERT_NE(s->snaechst, nullptr);
    EXPECT_EQ(s->snaechst->winkel, 0.5f);
    EXPECT_EQ(s->snaechst->snaechst, nullptr);
}

// The colour 2 0.5 -1 comes back unchanged, whereas a lamp would have cut the 2 down to 1.
TEST_F(Welt, AreaLightKeepsItsColourAndBuildsItsGrid) {
    bauen("lightpoly\n0 0 0\n2 0 0\n2 2 0\n0 2 0\n2 0.5 -1\n3 1 0 0.75\n"
          "lightpoly\n0 0 0\n1 1 1\n2 2 2\n0 1 0\n1 1 1\n1 0 0 1\n");
    EXPECT_NE(ausgabe.find("Lichtfläche gelesen\nLichtfläche gelesen\n"), std::string::npos);
    lichtpoly* l = w->lichtflaechen;
    ASSERT_NE(l, nullptr);
    expectVec(l->p3, 2, 2, 0);
    expectVec(l->p4, 0, 2, 0);
    expectColor(l->farbe, 2, 0.5f, -1);
    EXPECT_EQ(l->staerke, 3);
    EXPECT_EQ(l->nx, 1);
    EXPECT_EQ(l->ny, 0);
    EXPECT_EQ(l->winkel, 0.75f);
    expectVec(l->normale, 0, 0, 1);
    // Corners and the midpoints of the edges p1-p2 and p4-p3.
    ASSERT_NE(l->gitter, nullptr);
    // nx and ny count the points put between the corners, so 1 and 0 give 3 * 2 = 6 points, stored
    // row by row from p1. Index 1 is the middle of p1-p2, and index 5, the last, is p3.
    expectVec(l->gitter[1], 1, 0, 0);
    expectVec(l->gitter[5], 2, 2, 0);
    // First three corners on one line: no normal.
    ASSERT_NE(l->naechst, nullptr);
    expectVec(l->naechst->normale, 0, 0, 0);
}

TEST(WeltDeathTest, AreaLightWithNegativeOrOversizedGrid) {
    // The third pair has no negative value, but 70000 * 70000 is 4.9 billion points, more than a
    // 32-bit integer can hold.
    for (const char* n : {"-1 0", "0 -3", "70000 70000"}) {
        TempDir dir;
        dir.write("raytrace_1", EINSTELLUNGEN);
        dir.write("scene", std::string("lightpoly\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 1 1\n1 ") + n +
                               " 1\n");
        EXPECT_EXIT(world w, ::testing::ExitedWithCode(1),
                    "^quolve: Ungültiges Raster der Lichtfläche: nx=-?[0-9]+ ny=-?[0-9]+! "
                    "Zeile=8\n$")
            << n;
    }
}

// A background entry is a colour, a line each for the sky and the ground layer, and two switches.
// A layer line gives texture, pattern, x and y offset, then turbulence kind, gradient, octaves and
// scale. The second entry replaces both layers, but its switches 0 0 do not undo the 1 1 of the
// first.
TEST_F(Welt, AmbientFogAndBackgroundKeepTheLastEntry) {
    dir.write("a.gif", zweiPixel());
    bauen("ambient\n2 0.5 -1\nnebel\n3\nambient\n0.25 0.25 0.25\nnebel\n7.5\n"
          "textur\n4 0.5 a.gif\n" + musterzeile("300") + musterzeile("2") +
          "backgrnd\n0.1 0.2 9\n4 44 1.5 2.5 3 1 257 0.5\n0 2 -1 -2 1 0 2 4\n1 1\n"
          "backgrnd\n5 5 5\n0 0 0 0 2 0 4 1\n4 300 0 0 0 0 0 0\n0 0\n");
    expectColor(w->ambient, 0.25f, 0.25f, 0.25f);
    EXPECT_EQ(w->nebel, 7.5f);
    // Background colours are clamped from above like lamp colours, so 5 5 5 ends as white.
    expectColor(w->hintergrund, 1, 1, 1);
    // The second entry's layers; the sky and ground switched on by the first stay on.
    EXPECT_EQ(w->himmeltex, nullptr);
    EXPECT_EQ(w->himmelmuster, nullptr);
    EXPECT_EQ(w->himmelturbo.art, 2);
    EXPECT_EQ(w->himmelturbo.oktaven, 4);
    EXPECT_EQ(w->himmelturbo.skala, 1);
    EXPECT_FALSE(w->himmelturbo.gradient);
    EXPECT_EQ(w->bodentex, w->texturen);
    // A pattern's own number is cut to a byte when stored, so 300 became 44, while the number in a
    // reference is compared in full. 300 therefore equals neither 44 nor 2.
    EXPECT_EQ(w->bodenmuster, nullptr);  // 300 finds nothing
    EXPECT_TRUE(w->himmelan);
    EXPECT_TRUE(w->bodenan);
    EXPECT_EQ(w->himmelkugel.radius, 10);
    expectVec(w->himmelkugel.mitte, 0, 0, 0);
    EXPECT_EQ(w->boden.anzahl, 4);
    // The ground is not level: its first corner lies at y = -10 with z = -10, while the corners at
    // z = 10 lie at y = 0.
    expectVec(w->boden.punkt[0], -10, -10, -10);
    expectVec(w->boden.punkt[2], 10, 0, 10);
    expectVec(w->boden.punkt[3], -10, 0, 10);
}

// Both switches are 0 here, which shows that the layers are stored regardless. Only the shapes
// depend on the switches: the ground polygon keeps 0 corners.
TEST_F(Welt, BackgroundLayerLine) {
    dir.write("a.gif", zweiPixel());
    bauen("textur\n4 0.5 a.gif\n" + musterzeile("300") + musterzeile("2") +
          "backgrnd\n0.1 0.2 9\n4 44 1.5 2.5 3 1 257 0.5\n0 2 -1 -2 1 0 2 4\n0 0\n");
    expectColor(w->hintergrund, 0.1f, 0.2f, 1);
    EXPECT_EQ(w->himmeltex, w->texturen);
    EXPECT_EQ(w->himmelmuster, w->musterliste);  // 300 was stored as 44
    expectVec(w->himmelversatz, 1.5f, 2.5f, 0);
    EXPECT_EQ(w->himmelturbo.art, 3);
    EXPECT_TRUE(w->himmelturbo.gradient);
    EXPECT_EQ(w->himmelturbo.oktaven, 1);  // 257 as a byte
    EXPECT_EQ(w->himmelturbo.skala, 0.5f);
    EXPECT_EQ(w->bodentex, nullptr);
    EXPECT_EQ(w->bodenmuster, w->musterliste->naechst);
    expectVec(w->bodenversatz, -1, -2, 0);
    EXPECT_FALSE(w->himmelan);
    EXPECT_FALSE(w->bodenan);
    EXPECT_EQ(w->boden.anzahl, 0);
}

TEST_F(Welt, TexturesAreNumberedModulo65536AndTheFirstMatchWins) {
    // The image sits in a subdirectory to show that a texture name may contain a path.
    mkdir("bilder", 0755);
    dir.write("bilder/a.gif", zweiPixel());
    // Stored numbers are taken modulo 65536, so 65541 becomes 5 and both textures carry the same
    // number. The blend, 0.25 against 0.75, tells which of them a cover got. The references 65541
    // and 65536 are not reduced and find nothing.
    bauen("textur\n65541 0.25 bilder/a.gif\ntextur\n5 0.75 bilder/a.gif\n" +
          coverzeile("5 65541 0.1 0.2 0.3 0.4") + coverzeile("65536 0 0 1 0 1"));
    EXPECT_NE(ausgabe.find("Texture gelesen\nTexture gelesen\nOberflächenstruktur gelesen\n"),
              std::string::npos);
    texture* t = w->texturen;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nummer, 5);
    EXPECT_EQ(t->mischung, 0.25f);
    EXPECT_EQ(t->breite, 2);
    EXPECT_EQ(t->hoehe, 1);
    ASSERT_NE(t->bildpunkte, nullptr);
    // The first pixel has palette index 1: the picture is held as indices, not as colours.
    EXPECT_EQ(t->bildpunkte[0], 1);
    ASSERT_NE(t->naechst, nullptr);
    EXPECT_EQ(t->naechst->mischung, 0.75f);
    cover* c = w->oberflaechen;
    EXPECT_EQ(c->textur, t);
    EXPECT_EQ(c->relieftextur, nullptr);  // the full number is compared
    EXPECT_EQ(c->naechst->textur, nullptr);
}

TEST(WeltDeathTest, UnreadableOrOverlongTextureName) {
    struct Fall {
        std::string name, meldung;
    } faelle[] = {
        {"fehlt.gif", "^Konnte Gif-Datei nicht lesen!\n$"},
        {"kein.gif", "^Falsches Dateiformat, keine \\*\\.gif Datei\\.\nKonnte Gif-Datei nicht lesen!\n$"},
        {std::string(88, 'x'), "^quolve: Name der Texture-Datei länger als 87 Zeichen! Zeile=3\n$"},
    };
    for (const Fall& f : faelle) {
        TempDir dir;
        dir.write("raytrace_1", EINSTELLUNGEN);
        // Longer than the 13 bytes of a GIF header and screen descriptor, so it is the signature
        // that gets rejected and not a short read.
        dir.write("kein.gif", "PNG nicht GIF und mehr als dreizehn Bytes");
        // A good image under the first 87 characters of the overlong name. If the name were cut
        // off instead of refused, this file would open and the expected exit would not happen.
        dir.write(std::string(87, 'x'), zweiPixel());
        dir.write("scene", "textur\n1 1 " + f.name + "\n");
        EXPECT_EXIT(world w, ::testing::ExitedWithCode(1), f.meldung) << f.name;
    }
}

// The longest name allowed, the counterpart of the 88 characters refused above.
TEST_F(Welt, TextureNameOfEightySevenCharactersIsOpened) {
    const std::string name(87, 'x');
    dir.write(name, zweiPixel());
    bauen("textur\n1 1 " + name + "\n");
    EXPECT_EQ(w->texturen->breite, 2);
}

TEST_F(Welt, PatternsAreNumberedModulo256) {
    // Stored as bytes, the numbers are 300 - 256 = 44, 256 - 256 = 0, and 44. The first cover asks
    // for 44 as colour and 300 as relief, the second for 256.
    bauen(musterzeile("300", "2 1 0.5 3 4 2 0.5 -1 0 0.25 9") + musterzeile("256") + musterzeile("44") +
          coverzeile("0 0 0 0 0 0", "44 300 1.5 -2.5", "3 1 260 0.125") +
          coverzeile("0 0 0 0 0 0", "256 0 0 0") + coverzeile("0 0 0 0 0 0", "0 0 0 0"));
    muster* m = w->musterliste;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nummer, 44);
    EXPECT_EQ(m->art, 2);
    EXPECT_TRUE(m->zufall);
    EXPECT_EQ(m->mischung, 0.5f);
    EXPECT_EQ(m->sx, 3);
    EXPECT_EQ(m->sy, 4);
    // Clamped from above by the pattern itself.
    expectColor(m->farbe1, 1, 0.5f, -1);
    expectColor(m->farbe2, 0, 0.25f, 1);
    EXPECT_EQ(m->naechst->nummer, 0);
    cover* c = w->oberflaechen;
    // Covers have no number in the scene file; they are counted from 1 in the order read.
    EXPECT_EQ(c->nummer, 1);
    EXPECT_EQ(c->farbmuster, m);  // 44 finds the first, defined with 300
    EXPECT_EQ(c->reliefmuster, nullptr);
    expectVec(c->versatz, 1.5f, -2.5f, 0);
    EXPECT_EQ(c->turbulenz.art, 3);
    EXPECT_TRUE(c->turbulenz.gradient);
    // The octave count is a byte too: 260 - 256 = 4.
    EXPECT_EQ(c->turbulenz.oktaven, 4);
    EXPECT_EQ(c->turbulenz.skala, 0.125f);
    EXPECT_EQ(c->naechst->farbmuster, nullptr);  // 256 is never found
    EXPECT_EQ(c->naechst->nummer, 2);
    EXPECT_EQ(c->naechst->naechst->nummer, 3);
}

TEST_F(Welt, SolidTexturesRipplesAndTheCoverWindow) {
    // The two solid textures collide on purpose: 70000 - 65536 = 4464 is the number of the second.
    // The ring count wraps in the same way, 65539 - 65536 = 3. The ripple lists collide as well,
    // since 258 is kept as 2. A cover must get the first of each pair.
    bauen("textur3d\n70000 1 65539 1 0.5 0.2\n1 2 3 0 0 1\n2 0.5 -1 0 0 0\n"
          "textur3d\n4464 0 2 0 1 0\n1 1 1 1 0 0\n1 1 1 0 0 0\n"
          "wave\n258 2\n1 2 3 4 5 6 7\n0 0 0 1 1 1 0\n"
          "wave\n2 0\n" +
          coverzeile("0 0 0.1 0.2 0.3 0.4", "0 0 0 0", "0 0 0 0", "2", "4464"));
    texture3d* t = w->texturen3d;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nummer, 4464);  // 70000 modulo 65536
    EXPECT_EQ(t->art, 1);
    EXPECT_EQ(t->ringe, 3);
    EXPECT_TRUE(t->zufall);
    EXPECT_EQ(t->mischung, 0.5f);
    EXPECT_EQ(t->kern, 0.2f);
    expectVec(t->zelle, 1, 2, 3);
    expectVec(t->achse, 0, 0, 1);
    expectColor(t->farbe1, 1, 0.5f, -1);
    ASSERT_NE(t->naechst, nullptr);
    EXPECT_FALSE(t->naechst->zufall);

    wave* a = w->wellenliste;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nummer, 2);  // 258 as a byte
    ASSERT_NE(a->erste, nullptr);
    // A ripple line holds the centre, then frequency, amplitude, radius and divider; the values 1
    // to 7 show up any mix-up of the fields.
    expectVec(a->erste->mitte, 1, 2, 3);
    EXPECT_EQ(a->erste->frequenz, 4);
    EXPECT_EQ(a->erste->amplitude, 5);
    EXPECT_EQ(a->erste->radius, 6);
    EXPECT_EQ(a->erste->teiler, 7);
    // The last ripple directly follows the first, so exactly the two announced were appended.
    EXPECT_EQ(a->letzte, a->erste->naechst);
    ASSERT_NE(a->naechst, nullptr);
    // A list announced with 0 ripples is still created and takes its place in the chain, with no
    // first ripple.
    EXPECT_EQ(a->naechst->erste, nullptr);

    cover* c = w->oberflaechen;
    EXPECT_EQ(c->wellen, a);  // first match of 2
    EXPECT_EQ(c->textur3d, t);
    EXPECT_EQ(c->uanf, 0.1f);
    EXPECT_EQ(c->uend, 0.2f);
    EXPECT_EQ(c->vanf, 0.3f);
    EXPECT_EQ(c->vend, 0.4f);
}

TEST_F(Welt, RippleCountBeyondTheFileBuildsWhatIsThere) {
    // The count fits only an unsigned 32-bit integer and is just an upper bound. Reading has to
    // stop at the first ripple line that is not there, after one ripple, and nothing may be
    // allocated by the count.
    bauen("wave\n1 4000000000\n1 2 3 4 5 6 7\n");
    wave* a = w->wellenliste;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->erste, nullptr);
    EXPECT_EQ(a->erste, a->letzte);
}

// A lone sign is taken by %f before it fails: the line stops there, yet the line after it reads
// whole and is a ripple of its own.
TEST_F(Welt, RippleLineCutShortByASignLeavesTheNextLineReadable) {
    bauen("wave\n1 2\n1 2 3 4 5 6 -\n8 9 10 11 12 13 14\nnebel\n5\n");
    wave* a = w->wellenliste;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->erste, nullptr);
    expectVec(a->erste->mitte, 1, 2, 3);
    EXPECT_EQ(a->erste->radius, 6);
    welle* b = a->erste->naechst;
    ASSERT_NE(b, nullptr);
    expectVec(b->mitte, 8, 9, 10);
    EXPECT_EQ(b->frequenz, 11);
    EXPECT_EQ(b->amplitude, 12);
    EXPECT_EQ(b->radius, 13);
    EXPECT_EQ(b->teiler, 14);
    EXPECT_EQ(a->letzte, b);
    // The two lines use up the announced count of 2, so reading is back in step and the next
    // keyword is recognised.
    EXPECT_EQ(w->nebel, 5);
}

TEST(WeltDeathTest, CoverBeforeAnySurfaceDefinition) {
    // None of the three openings makes a cover legal. A solid texture does not count as a surface
    // definition, although a cover may refer to one, and neither does a lamp.
    for (const char* davor : {"", "textur3d\n1 0 1 0 1 0\n1 1 1 0 0 1\n1 1 1 0 0 0\n",
                              "lampe\n0 0 0\n1 1 1\n1\n"}) {
        TempDir dir;
        dir.write("raytrace_1", EINSTELLUNGEN);
        dir.write("scene", std::string(davor) + coverzeile("0 0 0 1 0 1"));
        // The pattern covers a progress line and the error after it, which is why the output is
        // wrapped. It has no ^ because the opening entries may print lines of their own first.
        EXPECT_EXIT(MIT_STDOUT(world w), ::testing::ExitedWithCode(1),
                    "Oberflächenstruktur gelesen\nVor \"cover\" muß ein Objekt und eine Texture "
                    "oder Wave oder Muster definiert sein!\n$")
            << davor;
    }
}
