// quolve: program start, batch loop, render dispatcher, and the Motif window with its colour cube,
// frame buffer, backing pixmap, menu commands and dialogs.
#include "frontend/quolve.h"

#include "geometry/obj.h"
#include "render/ray.h"
#include "render/screen.h"
#include "scene/world.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/CascadeB.h>
#include <Xm/DialogS.h>
#include <Xm/DrawingA.h>
#include <Xm/FileSB.h>
#include <Xm/Frame.h>
#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrolledW.h>
#include <Xm/Text.h>
#include <Xm/Xm.h>

// Colour cube, frame buffer and drawing.
Display* Disp;
Window Win;
Pixmap Winpixmap;
GC Gc;
Colormap Cmap;
int MAXCOL;
unsigned long Pixels[513];
unsigned long foreground = 1;
cbyte cbuffcolor;
unsigned char* cbuff;
int Width, Height;
unsigned char i = 0;  // test pattern last shown by "Test"

// Window and dialogs.
XtAppContext app;
Widget top;
Widget WGscrollwin;
Widget WGdrawarea;
Widget WFileSel;
Widget WHelpDialog;
const char* MenuStr[5] = {"Ende", "Neu", "Test", "Sichern", "Lizenz"};
int MenuID[5] = {0, 1, 2, 3, 4};

int par = 1;

const char LIZENZSTR[] =
    "quolve\n"
    "Raytracing, Radiosity und Z-Buffer unter X11\n"
    "\n"
    "Diese Kopie wird benutzt von:\n"
    "%s\n"
    "\n"
    "Die Benutzung geschieht auf eigene Gefahr, ohne jede Garantie.\n";

void CBquit(Widget, XtPointer, XtPointer);
void infobox(const char* text);
void errorbox(const char* text);

// ---------------------------------------------------------------- colour cube and drawing

// Stores the cube into Cmap: blue outermost, red innermost, cell n holding Pixels[n].
// Counts the cells stored and those whose store reported success.
static void fillcube(int* gesamt, int* gut) {
    int n = 0, ok = 0;
    for (int b = 0; b < MAXCOL; ++b)
        for (int g = 0; g < MAXCOL; ++g)
            for (int r = 0; r < MAXCOL; ++r) {
                XColor c;
                c.pixel = Pixels[n];
                c.red = static_cast<unsigned short>(r * 65535 / (MAXCOL - 1));
                c.green = static_cast<unsigned short>(g * 65535 / (MAXCOL - 1));
                c.blue = static_cast<unsigned short>(b * 65535 / (MAXCOL - 1));
                c.flags = DoRed | DoGreen | DoBlue;
                if (XStoreColor(Disp, Cmap, &c)) ++ok;
                ++n;
            }
    *gesamt = n;
    *gut = ok;
}

int get_colormap() {
    Cmap = DefaultColormap(Disp, DefaultScreen(Disp));
    MAXCOL = 8;
    bool ok = false;
    while (!ok && MAXCOL > 3) {
        ok = XAllocColorCells(Disp, Cmap, True, nullptr, 0, Pixels,
                              static_cast<unsigned>(MAXCOL * MAXCOL * MAXCOL)) != 0;
        if (!ok) --MAXCOL;
    }
    int n, gut;
    if (MAXCOL >= 6) {
        fillcube(&n, &gut);
        std::cerr << "Anzahl der Farben: " << gut << " gesamt: " << n << "\n";
        return 1;
    }
    // The cells of a cube of edge 5 or 4 are of no use for drawing: give them back.
    if (ok) XFreeColors(Disp, Cmap, Pixels, MAXCOL * MAXCOL * MAXCOL, 0);
    infobox("Zuwenig Farbzellen frei.\nVersuche Pseudocolor.\nKlappt nur bei Pseudo-Colordisplays!");
    MAXCOL = 6;
    Cmap = XCreateColormap(Disp, Win, DefaultVisual(Disp, 0), AllocNone);
    if (!XAllocColorCells(Disp, Cmap, False, nullptr, 0, Pixels, 216)) return 0;
    fillcube(&n, &gut);
    XSetWindowColormap(Disp, XtWindow(top), Cmap);
    return 1;
}

void SetColor(cbyte c) {
    const float k = 1.0f / 255.0f;
    const unsigned char v[3] = {c.r, c.g, c.b};
    int stufe[3];
    for (int n = 0; n < 3; ++n) {
        float f = v[n] * k;
        float l = f * static_cast<float>(MAXCOL - 1);
        stufe[n] = static_cast<int>(l);
    }
    unsigned long p = Pixels[stufe[0] + stufe[1] * MAXCOL + stufe[2] * MAXCOL * MAXCOL];
    if (p != foreground) {
        XSetForeground(Disp, Gc, p);
        foreground = p;
    }
    cbuffcolor = c;
}

void buffdrawpoint(unsigned int x, unsigned int y) {
    if (x < static_cast<unsigned>(Width) && y < static_cast<unsigned>(Height)) {
        unsigned char* p = cbuff + (static_cast<size_t>(y) * static_cast<size_t>(Width) + x) * 3;
        p[0] = cbuffcolor.r;
        p[1] = cbuffcolor.g;
        p[2] = cbuffcolor.b;
    }
}

void buffdrawrectangle(unsigned int x, unsigned int y, unsigned int w, unsigned int h) {
    // Clipped to the frame buffer up front; buffdrawpoint would ignore the rest anyway.
    const unsigned long long xe = std::min<unsigned long long>(static_cast<unsigned long long>(x) + w, Width);
    const unsigned long long ye = std::min<unsigned long long>(static_cast<unsigned long long>(y) + h, Height);
    for (unsigned long long xx = x; xx < xe; ++xx)
        for (unsigned long long yy = y; yy < ye; ++yy)
            buffdrawpoint(static_cast<unsigned>(xx), static_cast<unsigned>(yy));
}

void buffdrawrectangle(unsigned int x, unsigned int y, unsigned int s) { buffdrawrectangle(x, y, s, s); }

void writecxy(unsigned short x, unsigned short y, unsigned short s, cbyte c) {
    SetColor(c);
    if (s == 1) {
        XDrawPoint(Disp, Win, Gc, x, y);
        XDrawPoint(Disp, Winpixmap, Gc, x, y);
        buffdrawpoint(x, y);
    } else {
        const unsigned int X = static_cast<unsigned>(x) * s, Y = static_cast<unsigned>(y) * s;
        XFillRectangle(Disp, Win, Gc, static_cast<int>(X), static_cast<int>(Y), s, s);
        XFillRectangle(Disp, Winpixmap, Gc, static_cast<int>(X), static_cast<int>(Y), s, s);
        buffdrawrectangle(X, Y, s);
    }
}

void writexy(unsigned short x, unsigned short y, unsigned short s) {
    abbruchpunkt();  // a pixel may take long: depth of field, many objects
    color c;
    pray.showpoint(x, y, pwelt, &c);
    writecxy(x, y, s, cbyte(c));
}

void writecboxxy(unsigned short x, unsigned short y, unsigned short w, unsigned short h, unsigned short s, cbyte c) {
    SetColor(c);
    // In unsigned arithmetic: 65535 * 65535 does not fit an int.
    const unsigned u = s;
    const unsigned short X = static_cast<unsigned short>(x * u), Y = static_cast<unsigned short>(y * u);
    const unsigned short W = static_cast<unsigned short>(w * u), H = static_cast<unsigned short>(h * u);
    XFillRectangle(Disp, Win, Gc, X, Y, W, H);
    XFillRectangle(Disp, Winpixmap, Gc, X, Y, W, H);
    buffdrawrectangle(X, Y, W, H);
}

void create_pixmap() {
    Winpixmap = XCreatePixmap(Disp, RootWindow(Disp, 0), static_cast<unsigned>(Width), static_cast<unsigned>(Height),
                              static_cast<unsigned>(DefaultDepth(Disp, 0)));
    SetColor(cbyte(1, 1, 1));
    XFillRectangle(Disp, Winpixmap, Gc, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
    XCopyArea(Disp, Winpixmap, Win, Gc, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height), 0, 0);
}

void CBRedraw(Widget, XtPointer, XtPointer) {
    XCopyArea(Disp, Winpixmap, Win, Gc, 0, 0, static_cast<unsigned>(Width), static_cast<unsigned>(Height), 0, 0);
}

void schleife1(int x, int y) {
    const int a = MAXCOL * x / Width, b = MAXCOL * y / Height;
    int v[3] = {0, 0, 0};
    if (i == 1) {
        v[0] = a;
        v[2] = b;
    } else if (i == 2) {
        v[0] = a;
        v[1] = b;
    } else {
        v[1] = a;
        v[2] = b;
    }
    cbyte c(static_cast<uint8_t>(v[0] * 255 / (MAXCOL - 1)), static_cast<uint8_t>(v[1] * 255 / (MAXCOL - 1)),
            static_cast<uint8_t>(v[2] * 255 / (MAXCOL - 1)));
    SetColor(c);
    XDrawPoint(Disp, Win, Gc, x, y);
}

void writergb() {
    if (i == 1) {
        for (int x = 0; x < Width; ++x)
            for (int y = 0; y < Height; ++y) schleife1(x, y);
    } else if (i == 2) {
        for (int x = Width - 1; x >= 0; --x)
            for (int y = Height - 1; y >= 0; --y) schleife1(x, y);
    } else {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) schleife1(x, y);
    }
}

void testbuffer() {
    for (int y = Height - 1; y >= 0; --y)
        for (int x = 0; x < Width; ++x) {
            const unsigned char* p = cbuff + (static_cast<size_t>(y) * static_cast<size_t>(Width) + x) * 3;
            SetColor(cbyte(p[0], p[1], p[2]));
            XDrawPoint(Disp, Win, Gc, x, y);
        }
}

// ---------------------------------------------------------------- raw image file

bool sichere_buff(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s,
                  char* name) {
    std::cout << "schreibe Datei " << name << "\n";
    FILE* f = std::fopen(name, "w+");
    if (!f) {
        std::cerr << "quolve: Fehler beim öffnen der Datei " << name << "\n";
        return false;
    }
    const unsigned u = s;  // unsigned products, as in writecboxxy
    const unsigned short X1 = static_cast<unsigned short>(x1 * u), Y1 = static_cast<unsigned short>(y1 * u);
    const unsigned short X2 = static_cast<unsigned short>(x2 * u), Y2 = static_cast<unsigned short>(y2 * u);
    writeqvheader(f, X1, Y1, X2, Y2);
    // Pixels outside the frame buffer are written black; an inverted rectangle has no pixels.
    for (int Y = Y1; Y < Y2; ++Y)
        for (int X = X1; X < X2; ++X) {
            unsigned char rgb[3] = {0, 0, 0};
            if (X < Width && Y < Height)
                std::memcpy(rgb, cbuff + (static_cast<size_t>(Y) * static_cast<size_t>(Width) + X) * 3, 3);
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
    std::cout << "fertig!\n";
    return true;
}

// ---------------------------------------------------------------- dialogs

// The texts are UTF-8, the toolkit's fonts ISO 8859-1 (it runs without a locale): umlauts and the
// other Latin-1 letters become their single bytes, anything beyond Latin-1 a '?'. A byte that
// starts no valid UTF-8 sequence is taken as Latin-1 already.
static std::string latin1(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int n = *p < 0x80 ? 0 : (*p & 0xe0) == 0xc0 ? 1 : (*p & 0xf0) == 0xe0 ? 2 : (*p & 0xf8) == 0xf0 ? 3 : -1;
        unsigned long z = n == 0 ? *p : n == 1 ? (*p & 0x1fu) : n == 2 ? (*p & 0x0fu) : (*p & 0x07u);
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xc0) != 0x80) {
                n = -1;
                break;
            }
            z = z << 6 | (p[k] & 0x3fu);
        }
        if (n < 0) {
            out += static_cast<char>(*p++);
            continue;
        }
        out += z != 0 && z < 0x100 ? static_cast<char>(z) : '?';  // an over-long 0 would end the text
        p += n + 1;
    }
    return out;
}

static XmString xmtext(const char* text) {
    const std::string t = latin1(text);
    return XmStringCreateLtoR(const_cast<char*>(t.c_str()), const_cast<char*>(XmFONTLIST_DEFAULT_TAG));
}

// Closed dialogs are destroyed with their shell rather than kept.
static void schliesse(Widget dialog) {
    if (dialog) XtDestroyWidget(XtParent(dialog));
}

// A message dialog with the text and one button, labelled oklabel, that calls ok.
static Widget meldung(Widget (*create)(Widget, String, ArgList, Cardinal), const char* name, const char* text,
                      const char* oklabel, XtCallbackProc ok) {
    XmString msg = xmtext(text), label = xmtext(oklabel);
    Arg args[2];
    XtSetArg(args[0], XmNmessageString, msg);
    XtSetArg(args[1], XmNokLabelString, label);
    Widget w = create(top, const_cast<char*>(name), args, 2);
    XmStringFree(msg);
    XmStringFree(label);
    XtUnmanageChild(XmMessageBoxGetChild(w, XmDIALOG_HELP_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(w, XmDIALOG_CANCEL_BUTTON));
    XtAddCallback(w, XmNokCallback, ok, nullptr);
    XtManageChild(w);
    return w;
}

void errorbox(const char* text) { meldung(XmCreateErrorDialog, "errorbox", text, "Ende", CBquit); }

static Widget AWInfoDialog;

void CBinfo(Widget w, XtPointer, XtPointer) {
    if (w == AWInfoDialog) AWInfoDialog = nullptr;
    schliesse(w);
}

void infobox(const char* text) {
    AWInfoDialog = meldung(XmCreateInformationDialog, "infobox", text, "OK", CBinfo);
}

// The client data is the dialog shell of the button's own notice, which need not be the latest.
void CBHelpOk(Widget, XtPointer client, XtPointer) {
    const Widget shell = static_cast<Widget>(client);
    if (shell == WHelpDialog) WHelpDialog = nullptr;
    XtDestroyWidget(shell);
}

void helpfiledialog(Widget parent, const char* text) {
    const Widget shell = XmCreateDialogShell(parent, const_cast<char*>("helpfiledialog"), nullptr, 0);
    WHelpDialog = shell;
    Widget row = XtVaCreateWidget("helpfilerow", xmRowColumnWidgetClass, shell, XmNorientation, XmVERTICAL,
                                  XmNpacking, XmPACK_TIGHT, XmNwidth, 600, XmNheight, 390,
                                  // keeps the row-column at that size instead of its children's
                                  XmNresizeWidth, False, XmNresizeHeight, False, nullptr);
    Widget frame = XtVaCreateManagedWidget("helpframe", xmFrameWidgetClass, row, nullptr);
    Widget row2 = XtVaCreateManagedWidget("helpfilerow2", xmRowColumnWidgetClass, frame, nullptr);
    Arg args[6];
    XtSetArg(args[0], XmNeditMode, XmMULTI_LINE_EDIT);
    XtSetArg(args[1], XmNeditable, False);
    XtSetArg(args[2], XmNrows, 15);
    XtSetArg(args[3], XmNcolumns, 40);
    XtSetArg(args[4], XmNwordWrap, True);
    // Word wrap takes effect only without a horizontal scroll bar.
    XtSetArg(args[5], XmNscrollHorizontal, False);
    Widget text_w = XmCreateScrolledText(row2, const_cast<char*>("helptext"), args, 6);
    const std::string t = latin1(text);
    XmTextSetString(text_w, const_cast<char*>(t.c_str()));
    XtManageChild(text_w);
    Widget ok = XtVaCreateManagedWidget("OK", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(ok, XmNactivateCallback, CBHelpOk, shell);
    // Managing the content pops the dialog shell up.
    XtManageChild(row);
}

void showhinweis() {
    const struct passwd* pw = getpwuid(getuid());
    char name[256] = "ANONYMOUS";
    if (pw) {
        // The full name is the gecos field up to its first comma; without one, the login name.
        const char* g = pw->pw_gecos ? pw->pw_gecos : "";
        size_t n = std::strcspn(g, ",");
        if (n > 0)
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(n), g);
        else if (pw->pw_name)
            std::snprintf(name, sizeof name, "%s", pw->pw_name);
    }
    char buffer[3072];
    std::snprintf(buffer, sizeof buffer, LIZENZSTR, name);
    helpfiledialog(top, buffer);
}

// dialog is the file selection box whose button was pressed, which need not be the latest.
static void schliessedatei(Widget dialog) {
    if (dialog == WFileSel) WFileSel = nullptr;
    schliesse(dialog);
}

void CBsaveSelect(Widget w, XtPointer, XtPointer call) {
    auto* cbs = static_cast<XmFileSelectionBoxCallbackStruct*>(call);
    char* name = nullptr;
    // An empty text counts as no selection as well: there is no file to open by that name.
    if (XmStringGetLtoR(cbs->value, const_cast<char*>(XmSTRING_DEFAULT_CHARSET), &name) && name && name[0]) {
        if (!sichere_buff(static_cast<unsigned short>(pwelt->x1), static_cast<unsigned short>(pwelt->y1),
                          static_cast<unsigned short>(pwelt->x2), static_cast<unsigned short>(pwelt->y2),
                          static_cast<unsigned short>(pwelt->pixskala), name))
            errorbox("Konnte Daten nicht sichern!");
    } else {
        errorbox("Filebox: kein File selektiert!\n");
    }
    if (name) XtFree(name);
    schliessedatei(w);
}

void CBsaveCancelSelect(Widget w, XtPointer, XtPointer) { schliessedatei(w); }

void CBFileHelpSelect(Widget, XtPointer, XtPointer) {
    infobox("Hier können Sie das Bild im Ray-Format speichern. Mit \"tavlet -sqv name.qv\" anzeigen und mit "
            "\"tavlet name.qv\" konvertieren. Falls nicht, wird in scene_x.qv gespeichert.");
}

// ---------------------------------------------------------------- window and menu

GC CreateSimpleGC(Widget w) {
    // A shell has no foreground resource; 1 is what SetColor's cache assumes.
    Pixel fg = 1, bg = 0;
    XtVaGetValues(w, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    XGCValues v;
    v.foreground = fg;
    v.background = bg;
    v.font = XLoadFont(XtDisplay(w), "fixed");
    return XCreateGC(XtDisplay(w), RootWindowOfScreen(XtScreen(w)), GCForeground | GCBackground | GCFont, &v);
}

void CBQButtons(Widget, XtPointer client, XtPointer) {
    switch (*static_cast<int*>(client)) {
    case 1:
        pwelt->step(par);
        anzeige();
        std::cout << "neu() Fertig\n";
        break;
    case 2:
        std::cout << "quolve: test()\n";
        i = i > 3 ? 1 : static_cast<unsigned char>(i + 1);
        if (i == 4) {
            testbuffer();
            i = 0;
        } else {
            writergb();
        }
        break;
    case 3: {
        XmString mask = xmtext("*.qv");
        Arg args[1];
        XtSetArg(args[0], XmNdirMask, mask);
        WFileSel = XmCreateFileSelectionDialog(top, const_cast<char*>("filesaveas"), args, 1);
        XmStringFree(mask);
        XtAddCallback(WFileSel, XmNokCallback, CBsaveSelect, nullptr);
        XtAddCallback(WFileSel, XmNcancelCallback, CBsaveCancelSelect, nullptr);
        XtAddCallback(WFileSel, XmNhelpCallback, CBFileHelpSelect, nullptr);
        XtManageChild(WFileSel);
        break;
    }
    case 4:
        showhinweis();
        break;
    default:
        break;
    }
}

bool init_widgets(int argc, char** argv, unsigned short width, unsigned short height) {
    Width = width;
    Height = height;
    top = XtVaAppInitialize(&app, "Quolve", nullptr, 0, &argc, argv, nullptr, nullptr);
    Widget rowcol = XmCreateRowColumn(top, const_cast<char*>("rowcol"), nullptr, 0);
    Widget menubar = XmCreateMenuBar(rowcol, const_cast<char*>("menubar"), nullptr, 0);
    Widget menue = XmCreatePulldownMenu(menubar, const_cast<char*>("menue"), nullptr, 0);
    XtVaCreateManagedWidget(MenuStr[0], xmCascadeButtonWidgetClass, menubar, XmNsubMenuId, menue, nullptr);
    Widget ende = XtVaCreateManagedWidget(MenuStr[0], xmPushButtonWidgetClass, menue, nullptr);
    XtAddCallback(ende, XmNactivateCallback, CBquit, &MenuID[0]);
    for (int k = 1; k < 5; ++k) {
        Widget b = XtVaCreateManagedWidget(MenuStr[k], xmPushButtonWidgetClass, menubar, nullptr);
        XtAddCallback(b, XmNactivateCallback, CBQButtons, &MenuID[k]);
    }
    XtManageChild(menubar);
    Widget frame = XtVaCreateManagedWidget("wsframe", xmFrameWidgetClass, rowcol, nullptr);
    WGscrollwin = XtVaCreateManagedWidget("scrolwin", xmScrolledWindowWidgetClass, frame, XmNwidth, Width + 5,
                                          XmNheight, Height + 5, XmNscrollingPolicy, XmAUTOMATIC, XmNvisualPolicy,
                                          XmVARIABLE, nullptr);
    WGdrawarea = XtVaCreateManagedWidget("drawwin", xmDrawingAreaWidgetClass, WGscrollwin, XmNwidth, Width,
                                         XmNheight, Height, nullptr);
    XtVaSetValues(WGscrollwin, XmNworkWindow, WGdrawarea, nullptr);
    XtAddCallback(WGdrawarea, XmNexposeCallback, CBRedraw, nullptr);
    XtManageChild(rowcol);
    XtRealizeWidget(top);
    Disp = XtDisplay(top);
    Win = XtWindow(WGdrawarea);
    if (!get_colormap()) {
        std::cerr << "quolve: nicht mehr genügend Farbzellen frei!\n";
        errorbox("Nicht mehr genügend Farben frei!\nBeenden Sie Farbintensive Anwendungen.");
    }
    Gc = CreateSimpleGC(top);
    i = 0;
    create_pixmap();
    return true;
}

// ---------------------------------------------------------------- dispatcher, shut-down, main

void anzeige() {
    const unsigned short x1 = static_cast<unsigned short>(pwelt->x1), y1 = static_cast<unsigned short>(pwelt->y1);
    const unsigned short x2 = static_cast<unsigned short>(pwelt->x2), y2 = static_cast<unsigned short>(pwelt->y2);
    const unsigned short s = static_cast<unsigned short>(pwelt->pixskala);
    const unsigned short p = static_cast<unsigned short>(pwelt->maxschritt);
    std::cout << "Methode = ";
    switch (pwelt->methode) {
    case 0:
        std::cout << "Z_Buffer\n";
        pray.rayzbuffer(x1, y1, x2, y2, s, p);
        break;
    case 1:
        std::cout << "Z_Buffer_Ray\n";
        pray.rayzbuffer(x1, y1, x2, y2, s, p);
        break;
    case 2: {
        if (p != 0) {
            std::cout << "Raytracing optimiert\n";
            pray.raytraceboxR(x1, y1, x2, y2, s, p);
        } else {
            std::cout << "Raytracing\n";
            pray.raytracebox(x1, y1, x2, y2, s);
        }
        const unsigned long g = pray.gespart, m = pray.mehr;
        std::cout << "\nmin " << 3 << " Objekte je Blatt:\n"
                  << "Überschneidungstests:\n"
                  << "gespart = " << g << "\n"
                  << "mehr    = " << m << "\n";
        if (g > m)
            std::cout << static_cast<double>(m) / static_cast<double>(g) * 100 << " Prozent gespart\n";
        else  // no search yet (both 0) counts as 0
            std::cout << (m ? static_cast<double>(g) / static_cast<double>(m) * 100 : 0.0) << " Prozent mehr\n";
        break;
    }
    case 3:
        std::cout << "Radiosity\n";
        pray.radiosity(x1, y1, x2, y2, s, p);
        break;
    case 4:
        std::cout << "Two Pass\n";
        pray.calc2pass(x1, y1, x2, y2, s, p);
        break;
    default:
        std::cerr << "Falsche Methode = " << static_cast<char>(pwelt->methode) << ". Nicht definiert!\n";
        break;
    }
}

void CBquit(Widget, XtPointer, XtPointer) {
    if (pwelt) {
        delete pwelt;
        pwelt = nullptr;
    }
    delete[] cbuff;
    cbuff = nullptr;
    XtDestroyWidget(top);
    XFreeColormap(Disp, Cmap);
    XFreePixmap(Disp, Winpixmap);
    XFreeGC(Disp, Gc);
    std::exit(0);
}

// SIGTERM is only recorded in the handler, where neither X nor the allocator may be used. The
// shut-down runs from the toolkit's loop when the program waits for commands, and from the next
// checkpoint of the render (render/screen.h) while "Neu" computes a picture.
static XtSignalId termsignal;

static void terminiere() {
    beende = nullptr;  // the shut-down itself passes no checkpoint again
    std::cerr << "quolve: Signal " << static_cast<int>(abbruch) << " Terminiere!\n";
    CBquit(nullptr, nullptr, nullptr);
}

static void CBterm(XtPointer, XtSignalId*) { terminiere(); }

void quolvekill(int sig) {
    std::signal(sig, SIG_IGN);
    abbruch = sig;
    XtNoticeSignal(termsignal);
}

// X cannot make a window or pixmap with a side of 0 or of more than 32767 pixels, and a pixel
// scale of 0 draws nothing: such settings end here, before the toolkit starts.
static void fenstergroesse(unsigned short s, unsigned short breite, unsigned short hoehe) {
    if (s == 0) {
        std::cerr << "quolve: Pixelskala 0 ist nicht möglich, Pixel: muss mindestens 1 sein!\n";
        std::exit(1);
    }
    if (breite == 0 || hoehe == 0 || breite > 32767 || hoehe > 32767) {
        std::cerr << "quolve: Fenstergröße " << breite << "x" << hoehe
                  << " ist nicht möglich: Bildgröße mal Pixelskala muss je Seite 1 bis 32767 Pixel ergeben!\n";
        std::exit(1);
    }
}

static void zeit(char* text, size_t n) {
    const time_t t = std::time(nullptr);
    const char* c = std::ctime(&t);
    std::snprintf(text, n, "%s", c ? c : "\n");
}

int main(int argc, char** argv) {
    pwelt = new (std::nothrow) world;
    allocerror(pwelt);
    int stapel = 0;
    if (argc > 1) {
        std::sscanf(argv[1], "%d", &par);
        std::cout << "Berechne Seite " << par << ".\n";
        if (argc > 2 && std::sscanf(argv[2], "%d", &stapel) != 1) stapel = 0;
        std::cout << "Nummer für Stapel " << stapel << ".\n";
    } else {
        par = 1;
        std::cout << "Setze Seite +0.35, rechtes Auge, Objekte mehr links!\n";
    }
    char start[80], ende[80];
    if (stapel != 0) {
        zeit(start, sizeof start);
        std::cout << "PID: " << pwelt->pid << " " << "Start: " << start << "\n";
        std::cout << "Raytrace im Hintergrund.\n";
        suchstatistik = false;  // nothing in batch mode shows the search's counters
        for (;;) {
            const int n = pwelt->step(par);
            if (n == 0) break;
            std::cout << "Habe Frame: " << n << " gelesen.\n";
            char name[256];
            std::snprintf(name, sizeof name, "scene_erg_%ld_%d.qv", static_cast<long>(n), par);
            std::cout << "Ermittele Dateiname = " << name << "\n";
            pray.raytracebuffer(static_cast<unsigned short>(pwelt->x1), static_cast<unsigned short>(pwelt->y1),
                                static_cast<unsigned short>(pwelt->x2), static_cast<unsigned short>(pwelt->y2), name);
            std::cout << "Fertig = " << name << "\n";
        }
        zeit(ende, sizeof ende);
        std::cout << "PID: " << pwelt->pid << " " << "Start: " << start << "Ende: " << ende << "\n";
        std::cerr << "Ende\n";
        return 1;
    }

    const int s = pwelt->pixskala;
    // Unsigned products: the same low 16 bits, without signed overflow for huge settings.
    const unsigned us = static_cast<unsigned>(s);
    const unsigned short fensterbreite = static_cast<unsigned short>(static_cast<unsigned>(pwelt->breite) * us);
    const unsigned short fensterhoehe = static_cast<unsigned short>(static_cast<unsigned>(pwelt->hoehe) * us);
    fenstergroesse(static_cast<unsigned short>(s), fensterbreite, fensterhoehe);
    // Sized as (breite+1)s x (hoehe+1)s, but never below the Width x Height pixels that are addressed.
    // A size beyond any count (the settings are not bounded) cannot be had: the memory message.
    long long groesse = 0;
    const bool zuviel = __builtin_mul_overflow(static_cast<long long>(pwelt->breite) + 1, s, &groesse) ||
                        __builtin_mul_overflow(groesse, static_cast<long long>(pwelt->hoehe) + 1, &groesse) ||
                        __builtin_mul_overflow(groesse, s, &groesse) || __builtin_mul_overflow(groesse, 3, &groesse);
    const long long pixel = static_cast<long long>(fensterbreite) * fensterhoehe;
    if (groesse < pixel * 3) groesse = pixel * 3;
    // The frame buffer and the backing pixmap must fit before any window is made. The display and
    // its depth are not known yet: the pixmap takes a byte a pixel on the colour-mapped display,
    // four on a true-colour one.
    if (zuviel) allocerror(nullptr);
    speicherpruefen(static_cast<unsigned long long>(groesse) + 4 * static_cast<unsigned long long>(pixel), 1);
    init_widgets(argc, argv, fensterbreite, fensterhoehe);
    zeit(start, sizeof start);
    std::cout << "PID: " << pwelt->pid << " " << "Start: " << start << "\n";
    const long long noetig = static_cast<long long>(Width) * Height * 3;
    cbuff = new (std::nothrow) unsigned char[static_cast<size_t>(groesse > 0 ? groesse : 1)];
    allocerror(cbuff);
    std::memset(cbuff, 0, static_cast<size_t>(noetig));
    // Taken modulo 2^64 rather than overflowing for huge settings.
    const unsigned long long su = static_cast<unsigned long long>(static_cast<long long>(s));
    const unsigned long long ges = static_cast<unsigned long long>(static_cast<long long>(pwelt->breite)) * su *
                                   static_cast<unsigned long long>(static_cast<long long>(pwelt->hoehe)) * su;
    std::cerr << "Anzahl x=" << pwelt->breite << ", y=" << pwelt->hoehe << ", s=" << s
              << ", ges=" << static_cast<long long>(ges) << "\n";
    std::cout << "Raytrace " << Width << "x" << Height << "\n";
    pray.gespart = 0;
    pray.mehr = 0;
    const int n = pwelt->step(par);
    std::cout << "Habe Frame: " << n << " gelesen.\n";
    anzeige();
    std::cout << "Fertig\n";
    zeit(ende, sizeof ende);
    std::cout << "Start: " << start << "Ende:  " << ende << "\n";
    termsignal = XtAppAddSignal(app, CBterm, nullptr);
    beende = terminiere;
    std::signal(SIGTERM, quolvekill);
    std::cout << std::flush;  // the start-up report is complete before the window waits for commands
    XtAppMainLoop(app);
    return 0;
}
