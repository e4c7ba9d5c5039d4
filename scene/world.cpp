/*
 * Loads a scene from text files in the working directory and moves it on from frame to frame. The
 * constructor reads the render settings, then runs one szenenleser over the scene file; its
 * keyword loop hands each entry to a reading method, which appends to the world's linked lists
 * through tail cursors. Entries refer to each other by number and are resolved as they are read,
 * so a definition must come before its use. When the file is done, gentree builds the octree and
 * the search index from the object list. After that, step reads the settings again, takes the next
 * camera line and turns the planets.
 */
#include "scene/world.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "geometry/bezier.h"
#include "geometry/block.h"
#include "geometry/cone.h"
#include "geometry/elipsoid.h"
#include "geometry/gif.h"
#include "geometry/muster.h"
#include "geometry/obj.h"
#include "geometry/text3d.h"
#include "geometry/torus.h"
#include "geometry/tree.h"
#include "geometry/wave.h"
#include "geometry/ybuffer.h"
#include "render/lamp.h"
#include "render/lichtpoly.h"
#include "render/spot.h"
#include "render/suche.h"

world* pwelt = nullptr;

// Planets are numbered from 1, so number p has its name at p - 1: 11 is "Sonne" at index 10.
const char planetenname[11][11] = {"Merkur", "Venus",  "Erde",  "Mars", "Jupiter", "Saturn",
                                   "Uran",   "Neptun", "Pluto", "Mond", "Sonne"};

// The default for gekuerzt stands here alone, as C++ lets a default argument be given just once in
// a scope.
static bool lesewort(FILE* f, char* wort, size_t groesse, bool* gekuerzt = nullptr);

world::world() {
    pid = getpid();
    printf("Lade Daten\n");
    // This buffer goes on to the scene reader, which reads keywords and texture file names into it
    // with a limit of 88; the two sizes must change together.
    char wort[88] = "";
    leseraytrace(true, wort, sizeof wort);
    sichtx = sicht;
    sichty = sicht;
    leseszene(wort);
}

// Lists are freed in a loop: a long list would otherwise recurse as deep as it is long.
world::~world() {
    loescheliste(texturen, &texture::naechst);
    loescheliste(musterliste, &muster::naechst);
    loescheliste(wellenliste, &wave::naechst);
    loescheliste(oberflaechen, &cover::naechst);
    loescheliste(lampen, &lamp::naechst);
    // Spotlights are chained through snaechst, not naechst, just as strahlerlesen links them.
    loescheliste(strahler, &spot::snaechst);
    loescheliste(lichtflaechen, &lichtpoly::naechst);
    loescheliste(texturen3d, &texture3d::naechst);
    // The index refers to the octree's nodes and objects: it goes first.
    delete psuche;
    psuche = nullptr;
    delete ptree;
    ptree = nullptr;
    // The meshes of boden and himmelkugel go with the members' own destructors, in this order.
}

static uint8_t methodencode(const char* w) {
    static const char* const woerter[5] = {"ZB", "ZR", "RY", "RD", "RDY"};
    for (uint8_t i = 0; i < 5; i++)
        if (strcmp(w, woerter[i]) == 0) return i;
    // An unknown word counts as "RY": "RDY" gives 4, "XY" gives 2.
    return 2;
}

// A word of at most groesse - 1 characters. The rest of a longer word is passed over, and
// *gekuerzt tells whether there was one: such a word matches no method or keyword, as it would
// whole, and the line goes on after it.
static bool lesewort(FILE* f, char* wort, size_t groesse, bool* gekuerzt) {
    char muster[24];
    // The width leaves room for the closing zero: a buffer of 88 gives "%87s", one of 12 gives
    // "%11s".
    snprintf(muster, sizeof muster, "%%%zus", groesse - 1);
    if (gekuerzt != nullptr) *gekuerzt = false;
    if (fscanf(f, muster, wort) != 1) return false;
    // Just a full buffer can hold a cut word. One of exactly 87 characters comes here too, but the
    // loop then meets white space or the end of the file at once and *gekuerzt stays false.
    if (strlen(wort) == groesse - 1) {
        int c;
        while ((c = getc(f)) != EOF && !isspace(c))
            if (gekuerzt != nullptr) *gekuerzt = true;
        // The white space goes back so that the caller's next pattern still finds its line break.
        if (c != EOF) ungetc(c, f);
    }
    return true;
}

// Each line stops at its first item that fails, and a failed line stops the lines after it.
static bool zeile1(FILE* f, bool start, int* breite, int* hoehe) {
    // The first two numbers are read to get past them and to count towards the 4; they are not
    // kept.
    if (start) {
        unsigned a, b;
        return fscanf(f, "x1:%u y1:%u x2:%d y2:%d\n", &a, &b, breite, hoehe) == 4;
    }
    int a, b;
    return fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &a, &b, breite, hoehe) == 4;
}

// Settings are stored as they are read, so after a failure the fields already read have their new
// values and the later ones keep what they had. Just a missing file ends the program.
void world::leseraytrace(bool start, char* wort, size_t groesse) {
    FILE* f = fopen("raytrace_1", "r+");
    if (f == nullptr) {
        fputs("quolve: Fehler beim lesen der Datei raytrace_1!\n", stderr);
        exit(1);
    }
    // fscanf returns 1 as soon as the number is read, whether or not "m:" follows. n leaves -1
    // only when the pattern was matched up to %n, so n >= 0 proves that the method word comes
    // next.
    int n = -1;
    bool gut = zeile1(f, start, &breite, &hoehe) &&
               fscanf(f, "x1:%d y1:%d x2:%d y2:%d\n", &x1, &y1, &x2, &y2) == 4 &&
               fscanf(f, "x:%f m:%n", &sicht, &n) == 1 && n >= 0 && lesewort(f, wort, groesse);
    if (gut) {
        methode = methodencode(wort);
        gut = fscanf(f, " p:%d a:%f t:%d d:%d\n", &maxschritt, &minflaeche, &teilen,
                     &direktlicht) == 4;
    }
    if (gut) {
        char m;
        unsigned pix, bl, en;
        // The result counts the items from the left, so each field is taken over only if its own
        // item was read. At the end of the file r is negative and all four keep their values.
        int r = fscanf(f, "Meth:%c Pixel:%u Blende:%u Entf:%u", &m, &pix, &bl, &en);
        if (r >= 1) abtastung = m;
        if (r >= 2) pixskala = static_cast<int>(pix);
        if (r >= 3) blende = static_cast<uint8_t>(bl);
        if (r >= 4) entf = static_cast<uint8_t>(en);
    }
    fclose(f);
}

namespace {

// Codes of the scene keywords; a geometric entry's code is its object's type code.
enum {
    // neuesobj passes these values on as object types, and 2 and 16 also serve as lamp types. 7
    // belongs to no keyword: sternlesen gives it to the lamp that goes with planet 11.
    K_POLYGON = 0, K_SPHERE = 1, K_LAMPE = 2, K_TEXTUR = 3, K_AMBIENT = 4, K_BACKGRND = 5,
    K_STAR = 6, K_ELIPSOID = 8, K_CONE = 9, K_TORUS = 10, K_BLOCK = 11, K_COVER = 12,
    K_WAVE = 13, K_MUSTER = 14, K_YBUFFER = 15, K_SPOTLIGHT = 16, K_NEBEL = 17,
    K_TEXTUR3D = 18, K_BEZIER = 19, K_LIGHTPOLY = 20
};

// In the order the word is compared.
const struct {
    // strcmp compares whole words, so "textur" does not catch "textur3d", although it stands
    // before it.
    const char* wort;
    int code;
} schluessel[20] = {
    {"polygon", K_POLYGON},   {"sphere", K_SPHERE},       {"star", K_STAR},
    {"lampe", K_LAMPE},       {"spotlight", K_SPOTLIGHT}, {"ambient", K_AMBIENT},
    {"backgrnd", K_BACKGRND}, {"nebel", K_NEBEL},         {"textur", K_TEXTUR},
    {"textur3d", K_TEXTUR3D}, {"elipsoid", K_ELIPSOID},   {"cone", K_CONE},
    {"torus", K_TORUS},       {"block", K_BLOCK},         {"cover", K_COVER},
    {"wave", K_WAVE},         {"muster", K_MUSTER},       {"ybuffer", K_YBUFFER},
    {"bezier", K_BEZIER},     {"lightpoly", K_LIGHTPOLY}};

// The eleven numbers and the role letter that open every geometric entry.
struct objzeile {
    // Numbers that cannot be read stay 0.
    float w[11] = {};
    char zeichen = 'N';  // a letter that cannot be read makes a main object
};

// A colour kept as read, above 1 included.
color ungeklemmt(vector f) {
    // The fields are set one by one to go past the three-number constructor that lampenteil uses.
    color c;
    c.r = f.x;
    c.g = f.y;
    c.b = f.z;
    return c;
}

// Lamps, suns and spotlights take their colour clamped.
void lampenteil(lamp* l, vector ort, vector farbe, float staerke, uint8_t typ) {
    l->farbe = color(farbe.x, farbe.y, farbe.z);
    l->staerke = staerke;
    l->ort = ort;
    l->typ = typ;
}

// First element whose stored number equals nr; 0 finds nothing.
template <class T, class N>
T* finde(T* liste, unsigned long nr, N T::*nummer) {
    // Without this, a 0 in the file, which means "none", could match an element that is itself
    // numbered 0.
    if (nr == 0) return nullptr;
    // The stored number is widened for the comparison, nr is not narrowed: a number beyond the
    // range of the stored type finds nothing instead of wrapping round to another element.
    for (T* e = liste; e != nullptr; e = e->naechst)
        if (static_cast<unsigned long>(e->*nummer) == nr) return e;
    return nullptr;
}

// Appends e behind the cursor *letzter, or makes it the head of an empty list.
template <class T>
void anhaengen(T** kopf, T** letzter, T* e, T* T::*link) {
    // *letzter must be the tail whenever *kopf is set; while the list is empty it is not looked
    // at. The link is a parameter because spots use another member than the other lists.
    if (*kopf == nullptr)
        *kopf = e;
    else
        (*letzter)->*link = e;
    *letzter = e;
}

[[noreturn]] __attribute__((format(printf, 2, 3))) void abbruch(unsigned long zeile,
                                                                const char* text, ...) {
    // Pushes out the buffered progress lines first, so that they appear before the error message.
    fflush(stdout);
    va_list ap;
    va_start(ap, text);
    fputs("quolve: ", stderr);
    vfprintf(stderr, text, ap);
    va_end(ap);
    fprintf(stderr, " Zeile=%lu\n", zeile);
    exit(1);
}

// The scene file and the state kept while it is read.
class szenenleser {
public:
    szenenleser(world* w, FILE* f, char* wortspeicher) : welt(w), datei(f), wort(wortspeicher) {}
    void lesen();

private:
    world* welt;
    FILE* datei;
    char* wort;  // 88 characters
    unsigned long zeile = 1;
    obj* letztes = nullptr;   // last main object
    obj* lpartner = nullptr;  // last partner object
    obj* lhaupt = nullptr;    // the main object whose chain lpartner ended when it was read
    // From here to lflaeche: the tails of the world's lists, so that a new entry is appended
    // without walking its list.
    texture* ltextur = nullptr;
    texture3d* ltextur3d = nullptr;
    muster* lmuster = nullptr;
    wave* lwelle = nullptr;
    cover* lcover = nullptr;
    lamp* llampe = nullptr;
    spot* lspot = nullptr;
    lichtpoly* lflaeche = nullptr;
    // Covers carry no number in the file; they are numbered in the order they are read.
    int coverzahl = 0;
    bool flaechendef = false;  // a "textur", "wave" or "muster" entry was read

    int lies(const char* muster, ...) __attribute__((format(scanf, 2, 3)));
    vector liesvektor();
    objzeile liesobj();
    obj* neuesobj(const objzeile& z, unsigned char typ);
    void liescover(char zeichen);
    void liesschicht(turbo* t, vector* versatz, texture** tex, muster** mus);

    void polygonlesen();
    void kugellesen();
    void sternlesen();
    void lampelesen();
    void strahlerlesen();
    void lichtflaechelesen();
    void hintergrundlesen();
    void texturlesen();
    void textur3dlesen();
    void musterlesen();
    void wellelesen();
    void coverlesen();
    void ybufferlesen();
    void elipsoidlesen();
    void conelesen();
    void toruslesen();
    void blocklesen();
    void bezierlesen();
    cover* objcover(char zeichen);
};

// One formatted read; a pattern that ends with a line break counts a line, read or not.
int szenenleser::lies(const char* muster, ...) {
    va_list ap;
    va_start(ap, muster);
    int r = vfscanf(datei, muster, ap);
    va_end(ap);
    // "%f %f %f\n" counts one line and "%f %f %f " none. A line break in a pattern skips any run
    // of white space, so blank lines in the file are not counted.
    size_t n = strlen(muster);
    if (n > 0 && muster[n - 1] == '\n') zeile++;
    return r;
}

vector szenenleser::liesvektor() {
    vector v;
    lies("%f %f %f\n", &v.x, &v.y, &v.z);
    return v;
}

objzeile szenenleser::liesobj() {
    objzeile z;
    float* w = z.w;
    lies("%f %f %f %f %f %f %f %f %f %f %f %c\n", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5],
         &w[6], &w[7], &w[8], &w[9], &w[10], &z.zeichen);
    return z;
}

// Creates the entry's object as a main object or a partner; answers the object that takes the
// geometry, or null when an opening partner leaves nothing to take it.
obj* szenenleser::neuesobj(const objzeile& z, unsigned char typ) {
    // The first object of a scene becomes a main object whatever its letter, since there is
    // nothing yet to hang a partner on.
    const float* w = z.w;
    if (welt->objekte == nullptr || z.zeichen == 'N') {
        // No link is set here: the previous main object is handed to the constructor.
        obj* o = new (std::nothrow) obj(letztes, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
                                        w[8], w[9], w[10], nullptr, typ, 0);
        allocerror(o);
        if (welt->objekte == nullptr) welt->objekte = o;
        letztes = o;
    } else {
        // Role 1 is for the letter 'S', role 2 for any other letter but 'N'; main objects have
        // role 0.
        unsigned char rolle = z.zeichen == 'S' ? 1 : 2;
        obj* o = new (std::nothrow) obj(nullptr, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7],
                                        w[8], w[9], w[10], nullptr, typ, rolle);
        allocerror(o);
        // Appending from the chain's known end keeps long chains linear to read; partners
        // that the builders added since lie behind it and are walked over.
        (lhaupt == letztes && lpartner != nullptr ? lpartner : letztes)->sobj(o);
        lpartner = o;
        // This is how a new main object puts lpartner out of use without clearing it: letztes then
        // differs from lhaupt, and the next partner is appended starting from the new main object.
        lhaupt = letztes;
        if (typ == K_POLYGON) static_cast<polygon*>(o->geometrie)->ebene = 1;
    }
    // For a scene that opens with the letter 'S', the object was made as a main object while
    // lpartner is still null, so null comes back. The callers must go on reading the entry's lines
    // and just store nothing.
    return z.zeichen == 'N' ? letztes : lpartner;
}

// A new main object starts without a cover, so "none found" and "no change" agree.
void szenenleser::liescover(char zeichen) {
    // Called for partners too, because objcover has to take the cover line out of the file.
    // letztes is set by now, as neuesobj has run before.
    cover* c = objcover(zeichen);
    if (c != nullptr) letztes->oberflaeche = c;
}

// The cover line of a builder entry: its triangles carry the cover only as main objects.
cover* szenenleser::objcover(char zeichen) {
    unsigned k = 0;
    lies("%u\n", &k);
    // The cover is looked up at once, so it must stand before the object in the file. A number not
    // found gives null, with no message.
    return k != 0 && zeichen == 'N' ? finde(welt->oberflaechen, k, &cover::nummer) : nullptr;
}

void szenenleser::elipsoidlesen() {
    printf("Elipsoid gelesen\n");
    objzeile z = liesobj();
    // The type code decides which class geometrie has; it must agree with the cast below.
    obj* ziel = neuesobj(z, K_ELIPSOID);
    float a[9] = {};
    // Read even without a target, so that the cover line comes next. The three triples are passed
    // on in the order first, third, second.
    lies("%f %f %f %f %f %f %f %f %f\n", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]);
    if (ziel != nullptr)
        static_cast<elipsoid*>(ziel->geometrie)
            ->setelip(vector(a[0], a[1], a[2]), vector(a[6], a[7], a[8]), vector(a[3], a[4], a[5]));
    liescover(z.zeichen);
}

void szenenleser::conelesen() {
    printf("Zylinder gelesen\n");
    objzeile z = liesobj();
    obj* ziel = neuesobj(z, K_CONE);
    float a[9] = {};
    // Two vectors followed by three single numbers, passed on in file order; what cannot be read
    // stays 0.
    lies("%f %f %f %f %f %f %f %f %f\n", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7], &a[8]);
    if (ziel != nullptr)
        static_cast<cone*>(ziel->geometrie)
            ->setcone(vector(a[0], a[1], a[2]), vector(a[3], a[4], a[5]), a[6], a[7], a[8]);
    liescover(z.zeichen);
}

void szenenleser::toruslesen() {
    printf("Torus gelesen\n");
    objzeile z = liesobj();
    obj* ziel = neuesobj(z, K_TORUS);
    float a[8] = {};
    lies("%f %f %f %f %f %f %f %f\n", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7]);
    if (ziel != nullptr)
        static_cast<torus*>(ziel->geometrie)
            ->settorus(vector(a[0], a[1], a[2]), a[3], a[4], vector(a[5], a[6], a[7]));
    liescover(z.zeichen);
}

void szenenleser::blocklesen() {
    printf("Block gelesen\n");
    objzeile z = liesobj();
    obj* ziel = neuesobj(z, K_BLOCK);
    printf("lese 8 Vektoren\n");
    // All eight lines are taken even when ziel is null, otherwise the cover line would be looked
    // for among the corners.
    for (unsigned char i = 0; i < 8; i++) {
        vector v = liesvektor();
        if (ziel != nullptr) static_cast<block*>(ziel->geometrie)->setvector(i, v);
    }
    liescover(z.zeichen);
}

void szenenleser::ybufferlesen() {
    printf("Y-Puffer gelesen\n");
    objzeile z = liesobj();
    float e[12] = {};
    for (int i = 0; i < 4; i++) lies("%f %f %f\n", &e[3 * i], &e[3 * i + 1], &e[3 * i + 2]);
    unsigned nx = 0, ny = 0;
    lies("%u %u\n", &nx, &ny);
    // The constructor and the loops below use the same narrowed counts, so both work on the same
    // grid.
    unsigned short bx = static_cast<unsigned short>(nx), by = static_cast<unsigned short>(ny);
    const float* w = z.w;
    // The addresses of the list head and of both cursors are passed, so the builder can move them
    // and the next entry is appended behind what it added.
    ybuffer* y = new (std::nothrow) ybuffer(e, bx, by, &welt->objekte, &letztes, &lpartner, nullptr,
                                            w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8],
                                            w[9], w[10], z.zeichen);
    allocerror(y);
    // A file that ends among the heights leaves the rest of them 0 and is read no further.
    bool ende = false;
    for (unsigned j = 0; j < by; j++) {
        for (unsigned i = 0; i < bx; i++) {
            // Heights lie row by row: with bx = 3, column 1 of row 2 is at 2 * 3 + 1 = 7.
            float* h = &y->hoehen[j * bx + i];
            *h = 0;
            if (!ende) ende = lies("%f", h) == EOF;
        }
        // The heights are read with a pattern that counts no line, so each row is counted here.
        if (!ende) lies("\n");
    }
    // Has to be set before maketri, which makes the triangles that carry this cover.
    y->oberflaeche = objcover(z.zeichen);
    y->maketri();
    // The height array is released by hand before the builder, so the destructor of ybuffer must
    // not free it as well.
    delete[] y->hoehen;
    delete y;
}

void szenenleser::bezierlesen() {
    printf("Bezier gelesen\n");
    objzeile z = liesobj();
    const float* w = z.w;
    bezier* b = new (std::nothrow) bezier(&letztes, &welt->objekte, &lpartner, z.zeichen, w[0], w[1],
                                          w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10]);
    allocerror(b);
    int nu = 0, nv = 0;
    lies("%d %d\n", &nu, &nv);
    vector netz[4][4];
    for (int r = 0; r < 4; r++) {
        // The first index is the place within the line, the second the line: the third point of
        // the second line goes to netz[2][1]. The pattern ends in a space, so the line is counted
        // only after its four points.
        for (int k = 0; k < 4; k++) lies("%f %f %f ", &netz[k][r].x, &netz[k][r].y, &netz[k][r].z);
        lies("\n");
    }
    fputs("Bezier Matrix gelesen\n", stderr);
    cover* c = objcover(z.zeichen);
    b->init(c, static_cast<unsigned short>(nu), static_cast<unsigned short>(nv), netz);
    // As with the heights of ybuffer, the array is freed here and not by the destructor.
    delete[] b->gitter;
    delete b;
}

void szenenleser::polygonlesen() {
    printf("Polygon gelesen\n");
    objzeile z = liesobj();
    obj* ziel = neuesobj(z, K_POLYGON);
    unsigned n = 0;
    lies("%u\n", &n);
    printf("lese Vektoren %u\n", n);
    // A count that cannot be read stays 0 and ends here too. The test must come before the loop,
    // which passes its index on as a corner number.
    if (n < 3 || n > 4) abbruch(zeile, "Polygon mit %u Ecken, erlaubt sind 3 oder 4!", n);
    for (unsigned i = 0; i < n; i++) {
        vector v = liesvektor();
        if (ziel != nullptr)
            static_cast<polygon*>(ziel->geometrie)->setvector(static_cast<unsigned char>(i), v);
    }
    liescover(z.zeichen);
}

void szenenleser::kugellesen() {
    printf("Kugel gelesen\n");
    objzeile z = liesobj();
    obj* ziel = neuesobj(z, K_SPHERE);
    float x = 0, y = 0, zz = 0, r = 0, u = 0, v = 0;
    lies("%f %f %f %f %f %f\n", &x, &y, &zz, &r, &u, &v);
    if (ziel != nullptr) static_cast<sphere*>(ziel->geometrie)->setsphere(vector(x, y, zz), r, u, v);
    liescover(z.zeichen);
}

void szenenleser::sternlesen() {
    printf("Stern gelesen ");
    objzeile z = liesobj();
    unsigned p = 0;
    float d = 0, r = 0, licht = 0;
    lies("%u %f %f %f\n", &p, &d, &r, &licht);
    if (p == 3) {
        printf("Erde wird nicht dargestellt!\n");
        // The cover line still has to be taken, or lesen would read its number as the next
        // keyword.
        unsigned k = 0;
        lies("%u\n", &k);
        return;
    }
    if (p == 11) {
        printf("Sonne gelesen\n");
        lamp* l = new (std::nothrow) lamp;
        allocerror(l);
        // The lamp sits on the z axis one radius in front of the sphere, on the side of the
        // origin: with d = 100 and r = 10 the surface is at z = 90 and the lamp at 80. Type 7 lets
        // posplanet turn it along with the sphere.
        lampenteil(l, vector(0, 0, d - 2 * r), vector(z.w[0], z.w[1], z.w[2]), licht, 7);
        anhaengen(&welt->lampen, &llampe, l, &lamp::naechst);
    }
    // A planet is a main object whatever its letter.
    const float* w = z.w;
    obj* o = new (std::nothrow) obj(letztes, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8],
                                    w[9], w[10], nullptr, K_STAR, 0);
    allocerror(o);
    if (welt->objekte == nullptr) welt->objekte = o;
    letztes = o;
    star* s = static_cast<star*>(o->geometrie);
    s->planet = static_cast<uint16_t>(p);
    s->abstand = d;
    s->sternradius = r;
    // Every planet starts on the z axis; posplanet later turns this point about the origin.
    s->mitte = vector(0, 0, d);
    s->radius = r;
    s->uwinkel = 0;
    s->vwinkel = 0;
    // Guards the name table, since p comes straight from the file. A planet outside 1 to 11 is
    // still added to the scene, but step never turns it.
    if (p >= 1 && p <= 11)
        printf("%s\n", planetenname[p - 1]);
    else
        printf("Planet nicht definiert!\n");
    // The letter still decides about the cover: it is set only with 'N', although the planet is a
    // main object in any case.
    liescover(z.zeichen);
}

void szenenleser::lampelesen() {
    printf("Lampe gelesen\n");
    vector ort = liesvektor();
    vector f = liesvektor();
    float staerke = 0;
    lies("%f\n", &staerke);
    lamp* l = new (std::nothrow) lamp;
    allocerror(l);
    // Type 2 keeps the lamp where it is, because posplanet moves lamps of type 7 only.
    lampenteil(l, ort, f, staerke, 2);
    anhaengen(&welt->lampen, &llampe, l, &lamp::naechst);
}

void szenenleser::strahlerlesen() {
    printf("Strahler gelesen\n");
    vector ort = liesvektor();
    vector achse = liesvektor();
    vector f = liesvektor();
    float staerke = 0, winkel = 0;
    lies("%f %f\n", &staerke, &winkel);
    spot* s = new (std::nothrow) spot;
    allocerror(s);
    lampenteil(s, ort, f, staerke, 16);
    s->achse = achse;
    s->winkel = winkel;
    anhaengen(&welt->strahler, &lspot, s, &spot::snaechst);
}

void szenenleser::lichtflaechelesen() {
    printf("Lichtfläche gelesen\n");
    vector p[4];
    for (vector& e : p) e = liesvektor();
    vector f = liesvektor();
    float staerke = 0, winkel = 0;
    int nx = 0, ny = 0;
    lies("%f %d %d %f\n", &staerke, &nx, &ny, &winkel);
    // Grid points are numbered by int.
    if (nx < 0 || ny < 0 || (nx + 2LL) * (ny + 2LL) > INT_MAX)
        abbruch(zeile, "Ungültiges Raster der Lichtfläche: nx=%d ny=%d!", nx, ny);
    lichtpoly* l = new (std::nothrow) lichtpoly;
    allocerror(l);
    l->p1 = p[0];
    l->p2 = p[1];
    l->p3 = p[2];
    l->p4 = p[3];
    l->farbe = ungeklemmt(f);
    l->nx = nx;
    l->ny = ny;
    l->staerke = staerke;
    l->winkel = winkel;
    // Comes from the first three corners, so their order decides which way it points; p4 has no
    // part in it.
    l->normale = unit(cross(p[1] - p[0], p[2] - p[0]));
    l->initmatrix();
    anhaengen(&welt->lichtflaechen, &lflaeche, l, &lichtpoly::naechst);
}

// One layer line of the background.
void szenenleser::liesschicht(turbo* t, vector* versatz, texture** tex, muster** mus) {
    unsigned tnr = 0, mnr = 0, art = 0, grad = 0, okt = 0;
    float vx = 0, vy = 0, skala = 0;
    // A 0 for tnr or mnr leaves that pointer null, and so does the number of an entry that stands
    // later in the file.
    lies("%u %u %f %f %u %u %u %f\n", &tnr, &mnr, &vx, &vy, &art, &grad, &okt, &skala);
    t->art = static_cast<uint8_t>(art);
    t->oktaven = static_cast<uint8_t>(okt);
    t->skala = skala;
    t->gradient = grad != 0;
    *versatz = vector(vx, vy, 0);
    *tex = finde(welt->texturen, tnr, &texture::nummer);
    *mus = finde(welt->musterliste, mnr, &muster::nummer);
}

void szenenleser::hintergrundlesen() {
    vector f = liesvektor();
    welt->hintergrund = color(f.x, f.y, f.z);
    liesschicht(&welt->himmelturbo, &welt->himmelversatz, &welt->himmeltex, &welt->himmelmuster);
    liesschicht(&welt->bodenturbo, &welt->bodenversatz, &welt->bodentex, &welt->bodenmuster);
    unsigned himmel = 0, boden = 0;
    lies("%u %u\n", &himmel, &boden);
    // A 0 leaves the sky as it is and does not switch it off; the same holds for the ground below.
    if (himmel != 0) {
        welt->himmelan = true;
        welt->himmelkugel.setsphere(vector(0, 0, 0), 10, 0, 0);
    }
    if (boden != 0) {
        welt->bodenan = true;
        // The ground is a slope: y rises from -10 at z = -10 to 0 at z = 10 and is -5 at z = 0.
        welt->boden.setvector(0, vector(-10, -10, -10));
        welt->boden.setvector(1, vector(10, -10, -10));
        welt->boden.setvector(2, vector(10, 0, 10));
        welt->boden.setvector(3, vector(-10, 0, 10));
    }
}

void szenenleser::texturlesen() {
    printf("Texture gelesen\n");
    unsigned nr = 0;
    float mischung = 0;
    bool zulang = false;
    // The buffer still holds the keyword "textur". Without clearing it, a failed read would pass
    // that word on as the file name.
    wort[0] = '\0';
    // The name is read only when both numbers before it were.
    if (fscanf(datei, "%u %f", &nr, &mischung) == 2) lesewort(datei, wort, 88, &zulang);
    lies("\n");
    // A cut name could belong to a different file, so the program ends instead of trying it.
    if (zulang) abbruch(zeile, "Name der Texture-Datei länger als 87 Zeichen!");
    texture* t = new (std::nothrow) texture;
    allocerror(t);
    t->mischung = mischung;
    t->nummer = static_cast<unsigned short>(nr);
    anhaengen(&welt->texturen, &ltextur, t, &texture::naechst);
    flaechendef = true;
    if (!readtextinfo(t, wort)) {
        fflush(stdout);
        fputs("Konnte Gif-Datei nicht lesen!\n", stderr);
        exit(1);
    }
}

void szenenleser::textur3dlesen() {
    printf("Texture3d gelesen\n");
    unsigned nr = 0, art = 0, ringe = 0, zufall = 0;
    float mischung = 0, kern = 0;
    vector zelle, achse, f1, f2;
    lies("%u %u %u %u %f %f\n", &nr, &art, &ringe, &zufall, &mischung, &kern);
    lies("%f %f %f %f %f %f\n", &zelle.x, &zelle.y, &zelle.z, &achse.x, &achse.y, &achse.z);
    lies("%f %f %f %f %f %f\n", &f1.x, &f1.y, &f1.z, &f2.x, &f2.y, &f2.z);
    texture3d* t = new (std::nothrow)
        texture3d(ltextur3d, static_cast<unsigned short>(nr), static_cast<unsigned short>(art),
                  static_cast<unsigned short>(ringe), zufall != 0, mischung, kern, zelle, achse,
                  ungeklemmt(f1), ungeklemmt(f2));
    allocerror(t);
    // As in musterlesen, the constructor is given the old tail, so just the head and the cursor
    // are kept up here. flaechendef stays as it is: a 3D texture alone does not open the way for a
    // cover.
    if (welt->texturen3d == nullptr) welt->texturen3d = t;
    ltextur3d = t;
}

void szenenleser::musterlesen() {
    printf("Muster gelesen\n");
    unsigned nr = 0, art = 0, zufall = 0;
    float mischung = 0, sx = 0, sy = 0;
    vector f1, f2;
    lies("%u %u %u %f %f %f %f %f %f %f %f %f\n", &nr, &art, &zufall, &mischung, &sx, &sy, &f1.x,
         &f1.y, &f1.z, &f2.x, &f2.y, &f2.z);
    muster* m = new (std::nothrow)
        muster(lmuster, static_cast<unsigned char>(nr), static_cast<unsigned short>(art),
               zufall != 0, mischung, sx, sy, ungeklemmt(f1), ungeklemmt(f2));
    allocerror(m);
    if (welt->musterliste == nullptr) welt->musterliste = m;
    lmuster = m;
    flaechendef = true;
}

void szenenleser::wellelesen() {
    printf("Welle gelesen\n");
    unsigned nr = 0, n = 0;
    lies("%u %u\n", &nr, &n);
    wave* w = new (std::nothrow) wave(static_cast<uint8_t>(nr));
    allocerror(w);
    anhaengen(&welt->wellenliste, &lwelle, w, &wave::naechst);
    flaechendef = true;
    for (unsigned i = 0; i < n; i++) {
        float x = 0, y = 0, z = 0, fr = 0, a = 0, r = 0, t = 0;
        // The position tells a line that took nothing from one that stopped after a character or
        // two; lies returns 0 for both.
        long vorher = ftell(datei);
        int k = lies("%f %f %f %f %f %f %f\n", &x, &y, &z, &fr, &a, &r, &t);
        // A read that took nothing, or met the end of the file, is met by every later line the
        // same way: count those lines, but build nothing from them, so that a count the file
        // does not fill costs nothing. A line that stops early after taking something (a lone
        // sign, say) does not stop the lines after it.
        if (k == EOF || (k == 0 && ftell(datei) == vorher)) {
            // lies has counted the failed line already. With n = 5 and a stop at i = 2, three
            // lines are counted and 5 - 2 - 1 = 2 are added.
            zeile += n - i - 1;
            break;
        }
        w->setwave(vector(x, y, z), fr, a, r, t);
    }
}

void szenenleser::coverlesen() {
    printf("Oberflächenstruktur gelesen\n");
    // One such entry anywhere before is enough; whether the numbers below name existing elements
    // is not tested here.
    if (!flaechendef) {
        fflush(stdout);
        fputs("Vor \"cover\" muß ein Objekt und eine Texture oder Wave oder Muster definiert sein!\n",
              stderr);
        exit(1);
    }
    unsigned tnr = 0, rnr = 0, fmnr = 0, rmnr = 0, art = 0, grad = 0, okt = 0, wnr = 0, t3nr = 0;
    float uanf = 0, uend = 0, vanf = 0, vend = 0, vx = 0, vy = 0, skala = 0;
    lies("%u %u %f %f %f %f\n", &tnr, &rnr, &uanf, &uend, &vanf, &vend);
    lies("%u %u %f %f\n", &fmnr, &rmnr, &vx, &vy);
    lies("%u %u %u %f\n", &art, &grad, &okt, &skala);
    lies("%u\n", &wnr);
    lies("%u\n", &t3nr);
    // Raised before use, so the first cover is number 1 and a 0 in an object's cover line can mean
    // "none".
    coverzahl++;
    cover* c = new (std::nothrow) cover;
    allocerror(c);
    // From here to wellen, each number not found, 0 included, leaves a null pointer.
    c->textur = finde(welt->texturen, tnr, &texture::nummer);
    c->relieftextur = finde(welt->texturen, rnr, &texture::nummer);
    c->farbmuster = finde(welt->musterliste, fmnr, &muster::nummer);
    c->reliefmuster = finde(welt->musterliste, rmnr, &muster::nummer);
    c->textur3d = finde(welt->texturen3d, t3nr, &texture3d::nummer);
    c->wellen = finde(welt->wellenliste, wnr, &wave::nummer);
    c->nummer = coverzahl;
    c->turbulenz.art = static_cast<uint8_t>(art);
    c->turbulenz.gradient = grad != 0;
    c->turbulenz.skala = skala;
    c->turbulenz.oktaven = static_cast<uint8_t>(okt);
    c->versatz = vector(vx, vy, 0);
    c->uanf = uanf;
    c->uend = uend;
    c->vanf = vanf;
    c->vend = vend;
    anhaengen(&welt->oberflaechen, &lcover, c, &cover::naechst);
}

void szenenleser::lesen() {
    while (!feof(datei)) {
        // Nothing but white space left: no further entry.
        if (!lesewort(datei, wort, 88)) break;
        // Moves past the line break after the keyword, which no lies pattern has taken; that is
        // why the line is counted by hand.
        fscanf(datei, " ");
        zeile++;
        // -1 is no keyword's code, so an unknown or cut word ends in the default branch and stops
        // the program.
        int code = -1;
        for (const auto& s : schluessel)
            if (strcmp(wort, s.wort) == 0) {
                code = s.code;
                break;
            }
        switch (code) {
        case K_POLYGON: polygonlesen(); break;
        case K_SPHERE: kugellesen(); break;
        case K_STAR: sternlesen(); break;
        case K_LAMPE: lampelesen(); break;
        case K_SPOTLIGHT: strahlerlesen(); break;
        case K_LIGHTPOLY: lichtflaechelesen(); break;
        case K_AMBIENT: {
            vector f = liesvektor();
            welt->ambient = color(f.x, f.y, f.z);
            break;
        }
        case K_NEBEL: {
            float n = 0;
            lies("%f\n", &n);
            welt->nebel = n;
            break;
        }
        case K_BACKGRND: hintergrundlesen(); break;
        case K_TEXTUR: texturlesen(); break;
        case K_TEXTUR3D: textur3dlesen(); break;
        case K_MUSTER: musterlesen(); break;
        case K_WAVE: wellelesen(); break;
        case K_COVER: coverlesen(); break;
        case K_YBUFFER: ybufferlesen(); break;
        case K_BEZIER: bezierlesen(); break;
        case K_ELIPSOID: elipsoidlesen(); break;
        case K_CONE: conelesen(); break;
        case K_TORUS: toruslesen(); break;
        case K_BLOCK: blocklesen(); break;
        default:
            printf("undefinierten Objekttyp gelesen! Zeile=%lu\n", zeile);
            exit(1);
        }
    }
}

}  // namespace

void world::leseszene(char* wort) {
    FILE* f = fopen("./scene", "r+");
    if (f == nullptr) {
        fputs("quolve: Fehler beim öffnen der Datei 'scene'\n", stderr);
        exit(1);
    }
    // The reader lives for this statement only. Its cursors go with it, so nothing can be appended
    // through them once the tree is built.
    szenenleser(this, f, wort).lesen();
    fclose(f);
    gentree();
}

void world::gentree() {
    unsigned long anzahl = 0;
    // Counts main objects; partners hang on their main object and are not in this list.
    for (const obj* o = objekte; o != nullptr; o = o->naechst) anzahl++;
    printf("Anzahl der Objekte = %lu\n", anzahl);
    // The root measures the box around its objects itself; the box offered stays only for a
    // scene without objects, where the box around them is the point 0.
    const vector null(0, 0, 0);
    ptree = new (std::nothrow) tree(null, null, objekte);
    allocerror(ptree);
    unsigned long k = 1;
    ptree->print(&k);
    // The index is built from the tree, so it is renewed after it. On the first call psuche must
    // be null for this delete.
    delete psuche;
    psuche = new (std::nothrow) suchbaum(ptree);
    allocerror(psuche);
}

// pi/8 and pi/16 in single precision.
static const float PI8 = 0.39269909f;
// 16 steps of pi/8 or 32 steps of pi/16 add up to a full turn of 2 pi.
static const float PI16 = 0.19634955f;

// The fixed turn of each planet per frame; planet 3 is never turned.
static const vector planetenschritt[11] = {
    vector(0, -PI8, 0),     vector(0, -PI16, 0),   vector(0, 0, 0),
    vector(0, 0, 0),        vector(0, PI16, 0),    vector(0, PI8, 0),
    vector(-PI16, -PI8, 0), vector(-PI16, -PI16, 0), vector(-PI16, 0, 0),
    vector(-PI16, PI16, 0), vector(-PI8, 0, 0)};

// Prepares the next frame and returns its number, counted from 1, or 0 when the camera path is
// used up. The settings are read anew on each call, even on the one that returns 0.
int world::step(int side) {
    printf("Lade Daten\n");
    char wort[12] = "";
    leseraytrace(false, wort, sizeof wort);

    FILE* f = fopen("./scene_kameras", "r+");
    if (f == nullptr) {
        fputs("quolve: Fehler beim lesen der Datei ./scene_kameras\n", stderr);
        exit(1);
    }
    long n = 0;  // a count that cannot be read ends the path
    fscanf(f, "%ld\n", &n);
    // With n = 3, the calls that find kamnr at 0, 1 and 2 each take a line; the fourth returns 0
    // and moves nothing.
    if (kamnr >= n) {
        fclose(f);
        return 0;
    }
    // A line that cannot be read keeps the values of the line before it.
    float x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
    // The file is opened anew for each frame, so the lines are read from the top up to number
    // kamnr, counted from 0.
    for (int i = 0; i <= kamnr; i++)
        if (fscanf(f, "%f %f %f %f %f %f\n", &x, &y, &z, &dx, &dy, &dz) == EOF) break;
    // Shifts the camera along x only; side 1 and any other value lie 0.07 apart. The view
    // direction is the same for both.
    double versatz = side == 1 ? 0.035 : -0.035;
    kamera = vector(static_cast<float>(x + versatz), y, z);
    kamnr++;
    // The small addend gives 1e-8 for dx = 0 and is lost in rounding for ordinary values: dx = 1
    // stays 1.
    vector d(static_cast<float>(dx + 1e-8), dy, dz);
    float l = static_cast<float>(std::sqrt(static_cast<double>(dot(d, d))));
    // Avoids dividing by a length near 0; blick is then the zero vector and not a unit vector.
    if (std::fabs(l) > 1e-8) {
        float inv = static_cast<float>(1.0 / l);
        blick = d * inv;
    } else {
        blick = vector(0, 0, 0);
    }
    printf("Gelesene Kamera = %g %g %g %g %g %g\n", kamera.x, kamera.y, kamera.z, blick.x, blick.y,
           blick.z);
    fclose(f);

    f = fopen("./star_erg", "r+");
    if (f == nullptr) {
        fprintf(stderr, "quolve: Fehler beim lesen der Datei %s!\n", "./star_erg");
        exit(1);
    }
    // The numbers of the planet file do not move the planets: the steps are fixed.
    for (unsigned short p = 1; p <= 11; p++) {
        float w[6];
        fscanf(f, "%f %f %f %f %f %f\n", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]);
        // Planet 3 has no object, as sternlesen leaves it out. Planet 4 is passed on with a turn
        // of zero.
        if (p != 3) posplanet(p, planetenschritt[p - 1]);
    }
    fclose(f);
    return kamnr;
}

void world::posplanet(unsigned short planet, vector angles) {
    // planetenname is indexed with planet - 1, so 0 and numbers above 11 must not get past here.
    if (planet == 0 || planet > 11) {
        printf("Undefinierter Planet!\n");
        return;
    }
    printf("Posplanet: %s\n", planetenname[planet - 1]);
    bool gedreht = false;
    for (obj* o = ptree != nullptr ? ptree->objekte : nullptr; o != nullptr; o = o->naechst) {
        // Only this type has a star as its geometry, so the test must come before the cast.
        if (o->typ != K_STAR) continue;
        star* s = static_cast<star*>(o->geometrie);
        if (s->planet != planet) continue;
        // The centre is turned in place, so the turns add up from frame to frame, while the
        // distance to the origin is kept.
        rotation(&s->mitte, vector(0, 0, 0), angles);
        gedreht = true;
    }
    // The lamp follows only if a sun was really turned. Its turn is written out here and does not
    // come from angles: it must stay equal to the last entry of planetenschritt, or the lamp
    // leaves the line between the origin and the sun.
    if (planet == 11 && gedreht)
        for (lamp* l = lampen; l != nullptr; l = l->naechst)
            if (l->typ == 7) rotation(&l->ort, vector(0, 0, 0), vector(-PI8, 0, 0));
}
