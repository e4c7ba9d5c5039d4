/*
 * Builds worlds from a settings file and checks the record the constructor leaves, then takes one
 * apart again. The fixture writes raytrace_1 and an empty scene into a temporary directory before
 * it constructs the world, because the constructor reads them. The settings are scanned as one
 * stream of labels and values: the first mismatch stops the scan there, and later fields keep
 * their zeroes or defaults. The octree is shared through the global ptree, which the destructor
 * has to clear.
 */
#include "scene/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "geometry/obj.h"
#include "geometry/tree.h"
#include "geometry/wave.h"
#include "support/testdir.h"

namespace {

// Picture size, window, view and method, then sampling, with a different value in nearly every
// field so that swapped fields show. Blende:300 does not fit a byte.
const char* const VOLL =
    "x1:0 y1:0 x2:320 y2:240\n"
    "x1:10 y1:20 x2:300 y2:200\n"
    "x:1.5 m:RDY p:8 a:0.25 t:1 d:3\n"
    "Meth:G Pixel:2 Blende:300 Entf:7";

// A world built in its own directory from the given settings and an empty scene.
class World : public ::testing::Test {
protected:
    // Overwrites w without freeing it, so a test that builds more than once has to delete the
    // earlier world itself.
    world* build(const std::string& settings) {
        dir.write("raytrace_1", settings);
        dir.write("scene", "");
        fflush(stdout);
        w = new world;
        return w;
    }
    // A test that deletes its world early must set w to null, or it would be freed a second time
    // here; deleting null does nothing.
    void TearDown() override { delete w; }
    TempDir dir;
    world* w = nullptr;
};

}  // namespace

TEST_F(World, FullSettingsFile) {
    build(VOLL);
    EXPECT_EQ(w->breite, 320);
    EXPECT_EQ(w->hoehe, 240);
    EXPECT_EQ(w->x1, 10);
    EXPECT_EQ(w->y1, 20);
    EXPECT_EQ(w->x2, 300);
    EXPECT_EQ(w->y2, 200);
    EXPECT_EQ(w->sicht, 1.5f);
    // The one view value x:1.5 goes to sicht and also sets both scales.
    EXPECT_EQ(w->sichtx, 1.5f);
    EXPECT_EQ(w->sichty, 1.5f);
    EXPECT_EQ(w->methode, 4);
    EXPECT_EQ(w->maxschritt, 8);
    EXPECT_EQ(w->minflaeche, 0.25f);
    EXPECT_EQ(w->teilen, 1);
    EXPECT_EQ(w->direktlicht, 3);
    EXPECT_EQ(w->abtastung, 'G');
    EXPECT_EQ(w->pixskala, 2);
    EXPECT_EQ(w->blende, 44);  // 300 modulo 256
    EXPECT_EQ(w->entf, 7);
}

TEST_F(World, DefaultsOfTheRecord) {
    build(VOLL);
    EXPECT_EQ(w->pid, getpid());
    EXPECT_EQ(w->kamnr, 0);
    // A negative value stands when the scene has no fog entry.
    EXPECT_EQ(w->nebel, -1.0f);
    EXPECT_EQ(w->kamera.x + w->kamera.y + w->kamera.z, 0);
    EXPECT_EQ(w->blick.x + w->blick.y + w->blick.z, 0);
    EXPECT_EQ(w->hintergrund.r + w->ambient.g + w->grundlicht.b, 0);
    EXPECT_FALSE(w->himmelan);
    EXPECT_FALSE(w->bodenan);
    EXPECT_EQ(w->himmeltex, nullptr);
    EXPECT_EQ(w->bodenmuster, nullptr);
    EXPECT_EQ(w->himmelkugel.netz, nullptr);
    EXPECT_EQ(w->boden.anzahl, 0);
    EXPECT_EQ(w->boden.ebene, 0);
    EXPECT_EQ(w->oberflaechen, nullptr);
    EXPECT_EQ(w->wellenliste, nullptr);
    EXPECT_EQ(w->lampen, nullptr);
    // Both turbulence records hold the table of seed 888.
    for (int j = 0; j < 512; j++) ASSERT_EQ(w->himmelturbo.tabelle[j], w->bodenturbo.tabelle[j]);
}

// The word must match in full and in case. Any other word gives 2, the same code as RY, so a
// typing error cannot be told from RY in the record.
TEST_F(World, MethodWords) {
    const std::string longword(200, 'Z');
    struct Case {
        std::string word;
        int code;
    } cases[] = {{"ZB", 0}, {"ZR", 1}, {"RY", 2}, {"RD", 3}, {"RDY", 4},
                 {"rd", 2}, {"ZBX", 2}, {"RDYY", 2}, {longword, 2}};
    for (const Case& c : cases) {
        build("x1:0 y1:0 x2:4 y2:4\nx1:0 y1:0 x2:4 y2:4\nx:2 m:" + c.word +
              " p:5 a:0.5 t:0 d:1\nMeth:X Pixel:3 Blende:1 Entf:2");
        EXPECT_EQ(w->methode, c.code) << c.word;
        // The line goes on after the word, however long it is.
        EXPECT_EQ(w->maxschritt, 5) << c.word;
        EXPECT_EQ(w->direktlicht, 1) << c.word;
        EXPECT_EQ(w->pixskala, 3) << c.word;
        // Needed in every round, because the next build would lose this world; the null keeps
        // TearDown from freeing the last one again.
        delete w;
        w = nullptr;
    }
}

TEST_F(World, MissingFourthLineKeepsDefaults) {
    // The third line is complete, so the method and scale are taken, and only the four sampling
    // values fall back to their defaults.
    build("x1:0 y1:0 x2:320 y2:240\nx1:0 y1:0 x2:320 y2:240\nx:0.5 m:ZR p:0 a:1 t:0 d:0\n");
    EXPECT_EQ(w->methode, 1);
    EXPECT_EQ(w->sichtx, 0.5f);
    EXPECT_EQ(w->abtastung, 'R');
    EXPECT_EQ(w->pixskala, 1);
    EXPECT_EQ(w->blende, 16);
    EXPECT_EQ(w->entf, 10);
}

// Y1 does not match the label y1, so the scan stops after x1 = 10. The rest of that line is still
// waiting in the input, so the next line's labels fail on it too and nothing further is set.
TEST_F(World, FailedLabelStopsLineAndFollowingLines) {
    build("x1:0 y1:0 x2:320 y2:240\n"
          "x1:10 Y1:20 x2:300 y2:200\n"
          "x:1.5 m:RDY p:8 a:0.25 t:1 d:3\n"
          "Meth:G Pixel:2 Blende:300 Entf:7");
    EXPECT_EQ(w->breite, 320);
    EXPECT_EQ(w->x1, 10);
    EXPECT_EQ(w->y1, 0);
    EXPECT_EQ(w->y2, 0);
    EXPECT_EQ(w->sicht, 1.0f);
    EXPECT_EQ(w->sichtx, 1.0f);
    EXPECT_EQ(w->sichty, 1.0f);
    EXPECT_EQ(w->methode, 0);
    EXPECT_EQ(w->maxschritt, 0);
    EXPECT_EQ(w->abtastung, 'R');
    EXPECT_EQ(w->pixskala, 1);
}

// p:8 is kept, and the scan stops at zwei. The view scale is taken even though its line was not
// finished. The sampling labels then meet zwei instead of Meth, which leaves R in place.
TEST_F(World, MalformedNumberMidLine) {
    build("x1:0 y1:0 x2:320 y2:240\n"
          "x1:1 y1:2 x2:3 y2:4\n"
          "x:2.5 m:ZB p:8 a:zwei t:1 d:3\n"
          "Meth:G Pixel:2 Blende:300 Entf:7");
    EXPECT_EQ(w->sichtx, 2.5f);
    EXPECT_EQ(w->methode, 0);
    EXPECT_EQ(w->maxschritt, 8);
    EXPECT_EQ(w->minflaeche, 0);
    EXPECT_EQ(w->teilen, 0);
    EXPECT_EQ(w->abtastung, 'R');
}

TEST_F(World, FirstLineCornerNeverReachesRecordAndSpacingIsFree) {
    // White space between fields matches any run of blanks and line breaks, so only the order of
    // the labels counts. The corner 99, 98 is read and dropped; x1 and y1 come from the second
    // pair, 5 and 6. Entf wraps like Blende: 300 - 256 = 44.
    build("x1:99 y1:98\n  x2:64\ny2:48  x1:5\ny1:6 x2:7 y2:8 x:1 m:RD p:0 a:0 t:0 d:0 Meth:R Pixel:1"
          " Blende:16 Entf:300");
    EXPECT_EQ(w->breite, 64);
    EXPECT_EQ(w->hoehe, 48);
    EXPECT_EQ(w->x1, 5);
    EXPECT_EQ(w->y1, 6);
    EXPECT_EQ(w->methode, 3);
    EXPECT_EQ(w->entf, 44);
}

// Fields without a default of their own stay 0, while the view scale and pixel step start at 1.
TEST_F(World, EmptySettingsLeaveZeroesAndDefaults) {
    build("");
    EXPECT_EQ(w->breite, 0);
    EXPECT_EQ(w->x2, 0);
    EXPECT_EQ(w->methode, 0);
    EXPECT_EQ(w->minflaeche, 0);
    EXPECT_EQ(w->sichtx, 1.0f);
    EXPECT_EQ(w->pixskala, 1);
}

TEST_F(World, DestructorFreesCoversWavesAndOctree) {
    build(VOLL);
    w->wellenliste = new wave(1);
    w->wellenliste->setwave(vector(0, 0, 0), 1, 1, 1, 1);
    w->wellenliste->naechst = new wave(2);
    w->oberflaechen = new cover;
    // The cover only points into the ripple list, which belongs to the world, so the destructor
    // must free the list once and not again through the cover.
    w->oberflaechen->wellen = w->wellenliste;
    w->oberflaechen->naechst = new cover;
    obj* o = new obj(nullptr, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, w->oberflaechen, 1, 0);
    // ptree is global and about to be overwritten, so the old tree has to be freed first.
    delete ptree;  // whatever the scene reading built
    ptree = new tree(vector(0, 0, 0), vector(0, 0, 0), o);
    delete w;
    w = nullptr;
    // The world also frees the tree set from outside and resets the global, so the next world does
    // not start with a dangling pointer.
    EXPECT_EQ(ptree, nullptr);
}

// Neither file is written, and the message names raytrace_1, so the settings are opened before the
// scene. The world is built only in the child process, hence no fixture.
TEST(WorldDeathTest, MissingSettingsFile) {
    TempDir dir;
    // Standard output joins standard error unbuffered, so the order of the two shows.
    EXPECT_EXIT(
        {
            setvbuf(stdout, nullptr, _IONBF, 0);
            dup2(2, 1);
            world w;
        },
        ::testing::ExitedWithCode(1),
        "^Lade Daten\nquolve: Fehler beim lesen der Datei raytrace_1!\n$");
}
