// Frame stepping: settings re-read, camera path, stereo side shift and planet motion.
#include "scene/world.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/obj.h"
#include "geometry/sphere.h"
#include "render/lamp.h"
#include "support/geomtest.h"
#include "support/weltbau.h"

namespace {

// A step that finds a camera on its path exits when star_erg is missing, so the file has to exist
// for those tests.
std::string planetendatei() {
    std::string s;
    for (int p = 1; p <= 11; p++) s += "9 9 9 9 9 9\n";  // never used
    return s;
}

// The report expected once per frame that has a camera, in the order the planets are handled. A
// step past the end of the path prints none of it.
const char* const POSPLANET =
    "Posplanet: Merkur\nPosplanet: Venus\nPosplanet: Mars\nPosplanet: Jupiter\n"
    "Posplanet: Saturn\nPosplanet: Uran\nPosplanet: Neptun\nPosplanet: Pluto\n"
    "Posplanet: Mond\nPosplanet: Sonne\n";

class Schritt : public Welt {
protected:
    // The first line of kameras is the number of cameras; each further line holds a position and a
    // viewing direction, six numbers in all. star_erg is written along with it because a step that
    // has a camera opens both files.
    void pfad(const std::string& kameras) {
        dir.write("scene_kameras", kameras);
        dir.write("star_erg", planetendatei());
    }
    // Runs one frame and leaves what it printed in ausgabe, replacing the text of the frame
    // before. The first flush keeps text still buffered from earlier out of the capture; the
    // second pushes the frame's own text into it.
    int schritt(int seite) {
        fflush(stdout);
        ::testing::internal::CaptureStdout();
        int n = w->step(seite);
        fflush(stdout);
        ausgabe = ::testing::internal::GetCapturedStdout();
        return n;
    }
    // Finds the star with planet number nr after skipping welcher earlier matches, or null. The
    // order of the tests matters: the type is checked before the cast, and welcher counts down
    // only on a match. For planet(11, 1) the first sun lowers it from 1 to 0 and the second is
    // returned.
    star* planet(unsigned short nr, int welcher = 0) {
        for (obj* o = ptree->objekte; o != nullptr; o = o->naechst)
            if (o->typ == 6 && static_cast<star*>(o->geometrie)->planet == nr && welcher-- == 0)
                return static_cast<star*>(o->geometrie);
        return nullptr;
    }
};

}  // namespace

TEST_F(Schritt, ThreeCamerasThenTheEnd) {
    bauen("");
    // Side 1 adds 0.035 to the camera's x, giving 1.035, and any other side subtracts it, so 3
    // becomes 2.965. The first direction (1e-8, 0, 2) has length 2 and is divided down to (5e-9,
    // 0, 1).
    pfad("3\n1 0 0 0 0 2\n1 0 0 0 0 0\n3 4 5 1 0 0\n");
    EXPECT_EQ(schritt(1), 1);
    EXPECT_EQ(ausgabe, std::string("Lade Daten\nGelesene Kamera = 1.035 0 0 5e-09 0 1\n") + POSPLANET);
    EXPECT_EQ(w->kamera.x, 1.035f);
    // The nudge 1e-8 on x survives the normalisation.
    EXPECT_EQ(w->blick.x, static_cast<float>(1e-8) * 0.5f);
    EXPECT_EQ(w->blick.z, 1);

    EXPECT_EQ(schritt(2), 2);
    EXPECT_EQ(w->kamera.x, 0.965f);
    expectVec(w->blick, 0, 0, 0);  // a zero direction stays zero

    EXPECT_EQ(schritt(7), 3);  // any side but 1 is the other eye
    EXPECT_EQ(w->kamera.x, 2.965f);
    EXPECT_EQ(w->kamera.y, 4);
    EXPECT_EQ(w->kamera.z, 5);
    EXPECT_EQ(w->blick.x, 1);
    EXPECT_EQ(w->kamnr, 3);

    // Past the end a step returns 0 and leaves the camera and kamnr as they were. The second round
    // shows that kamnr does not creep on with further calls.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(schritt(1), 0);
        EXPECT_EQ(ausgabe, "Lade Daten\n");
        EXPECT_EQ(w->kamera.x, 2.965f);
        EXPECT_EQ(w->kamnr, 3);
    }
}

TEST_F(Schritt, EmptyPathNeedsNoPlanetFile) {
    bauen("");
    // star_erg is deliberately absent: with no camera to take, the step must return before it
    // opens that file.
    dir.write("scene_kameras", "0\n");
    EXPECT_EQ(schritt(1), 0);
    expectVec(w->kamera, 0, 0, 0);
    expectVec(w->blick, 0, 0, 0);
}

TEST_F(Schritt, PathCutShortWhileRunningEndsAtTheNextStep) {
    bauen("");
    pfad("3\n1 0 0 0 0 1\n2 0 0 0 0 1\n3 0 0 0 0 1\n");
    EXPECT_EQ(schritt(1), 1);
    EXPECT_EQ(schritt(1), 2);
    // The count is read afresh each frame. With kamnr at 2 and only one camera left, the next step
    // is already past the end, and the camera stays at 2 + 0.035.
    dir.write("scene_kameras", "1\n1 0 0 0 0 1\n");
    EXPECT_EQ(schritt(1), 0);
    EXPECT_EQ(w->kamera.x, 2.035f);
}

TEST_F(Schritt, UnreadableCameraLineKeepsTheLineBefore) {
    bauen("");
    pfad("2\n1 2 3 0 1 0\nx y z\n");
    EXPECT_EQ(schritt(1), 1);
    EXPECT_EQ(schritt(1), 2);
    // The shift is applied to the values as read, not to the shifted camera of the frame before;
    // otherwise x would be 1.07 here.
    expectVec(w->kamera, 1.035f, 2, 3);
    expectVec(w->blick, 1e-8f, 1, 0);
}

TEST_F(Schritt, SettingsAreReadAgainEveryFrame) {
    bauen("");
    pfad("0\n");
    // Replaces the settings the world was built with. Blende:260 also shows that the value is kept
    // as a byte: 260 - 256 = 4.
    dir.write("raytrace_1", "x1:1 y1:1 x2:64 y2:48\nx1:2 y1:3 x2:60 y2:40\n"
                            "x:2 m:ZR p:3 a:0.25 t:1 d:1\nMeth:G Pixel:2 Blende:260 Entf:5");
    EXPECT_EQ(schritt(1), 0);  // taken even past the end of the path
    EXPECT_EQ(w->breite, 64);
    EXPECT_EQ(w->hoehe, 48);
    EXPECT_EQ(w->x1, 2);
    EXPECT_EQ(w->y2, 40);
    EXPECT_EQ(w->sicht, 2);
    EXPECT_EQ(w->sichtx, 1);  // only the constructor sets the view scale
    EXPECT_EQ(w->methode, 1);
    EXPECT_EQ(w->maxschritt, 3);
    EXPECT_EQ(w->abtastung, 'G');
    EXPECT_EQ(w->pixskala, 2);
    EXPECT_EQ(w->blende, 4);
    EXPECT_EQ(w->entf, 5);
}

TEST_F(Schritt, PlanetsTurnByTheirFixedSteps) {
    // In a star's number line the first value is the planet and the second its distance, so each
    // starts at (0, 0, distance). A sun's lamp starts nearer by twice the third value: 100 - 2 * 5
    // = 90 and 50 - 2 * 1 = 48. The point lamp is put at 90 as well, so only its type can keep it
    // from turning.
    bauen("star\n" + objzeile('N') + "1 10 1 1\n0\n"
          "star\n" + objzeile('N') + "4 5 1 1\n0\n"
          "star\n" + objzeile('N') + "11 100 5 1\n0\n"
          "lampe\n0 0 90\n1 1 1\n1\n"
          "star\n" + objzeile('N') + "11 50 1 1\n0\n"
          "star\n" + objzeile('N') + "12 7 1 1\n0\n");
    pfad("3\n0 0 0 0 0 1\n0 0 0 0 0 1\n0 0 0 0 0 1\n");
    EXPECT_EQ(schritt(1), 1);
    EXPECT_EQ(schritt(1), 2);
    // Two steps of -pi/8 about y carry (0, 0, 10) to 10 (-sin, 0, cos) of pi/4.
    const float h = 7.0710678f;
    star* merkur = planet(1);
    ASSERT_NE(merkur, nullptr);
    EXPECT_NEAR(merkur->mitte.x, -h, 1e-4);
    EXPECT_NEAR(merkur->mitte.y, 0, 1e-4);
    EXPECT_NEAR(merkur->mitte.z, h, 1e-4);
    EXPECT_EQ(merkur->abstand, 10);
    expectVec(planet(4)->mitte, 0, 0, 5);    // Mars is reported but stands still
    expectVec(planet(12)->mitte, 0, 0, 7);   // no step for an undefined planet
    // The suns turn about x, each sun lamp once per frame, the point lamp not at all.
    EXPECT_NEAR(planet(11, 0)->mitte.y, 10 * h, 1e-3);
    EXPECT_NEAR(planet(11, 0)->mitte.z, 10 * h, 1e-3);
    EXPECT_NEAR(planet(11, 1)->mitte.y, 5 * h, 1e-3);
    lamp* sonne1 = w->lampen;
    lamp* punkt = sonne1->naechst;
    lamp* sonne2 = punkt->naechst;
    ASSERT_NE(sonne2, nullptr);
    // Distance 90 turned by pi/4 gives 90 * 0.7071 = 9 * h in both y and z; the second sun's 48
    // gives 4.8 * h.
    EXPECT_NEAR(sonne1->ort.y, 9 * h, 1e-3);
    EXPECT_NEAR(sonne1->ort.z, 9 * h, 1e-3);
    expectVec(punkt->ort, 0, 0, 90);
    EXPECT_NEAR(sonne2->ort.y, 4.8f * h, 1e-3);
    EXPECT_NEAR(sonne2->ort.z, 4.8f * h, 1e-3);
}

TEST_F(Schritt, UndefinedPlanet) {
    bauen("");
    // The values just below and just above the planet numbers 1 to 11.
    for (unsigned short p : {0, 12}) {
        fflush(stdout);
        ::testing::internal::CaptureStdout();
        w->posplanet(p, vector(1, 1, 1));
        fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Undefinierter Planet!\n");
    }
}

using SchrittDeathTest = Schritt;

// A suite name ending in DeathTest makes GoogleTest run it ahead of the other suites. Each step
// runs in a child process, so the world here stays unchanged between the checks.
TEST_F(SchrittDeathTest, MissingFiles) {
    bauen("");
    EXPECT_EXIT(w->step(1), ::testing::ExitedWithCode(1),
                "^quolve: Fehler beim lesen der Datei ./scene_kameras\n$");
    dir.write("scene_kameras", "1\n0 0 0 0 0 1\n");
    EXPECT_EXIT(w->step(1), ::testing::ExitedWithCode(1),
                "^quolve: Fehler beim lesen der Datei ./star_erg!\n$");
    // star_erg is still missing at this point, so the message also proves that the settings are
    // opened before the other files.
    unlink("raytrace_1");
    EXPECT_EXIT(w->step(1), ::testing::ExitedWithCode(1),
                "^quolve: Fehler beim lesen der Datei raytrace_1!\n$");
}
