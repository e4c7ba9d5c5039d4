// Dialog texts as the toolkit holds them: in the fonts' encoding, ISO 8859-1. The front end is built
// into this test, its main renamed, so that its dialogs can be made and read back in-process.
#include <gtest/gtest.h>

#define main quolve_main
#include "frontend/quolve.cpp"
#undef main

namespace {

void verarbeite() {
    XSync(Disp, False);
    while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
}

std::string meldungstext(Widget dialog) {
    XmString xs = nullptr;
    XtVaGetValues(dialog, XmNmessageString, &xs, nullptr);
    char* t = nullptr;
    std::string text;
    if (xs && XmStringGetLtoR(xs, const_cast<char*>(XmFONTLIST_DEFAULT_TAG), &t) && t) text = t;
    if (t) XtFree(t);
    if (xs) XmStringFree(xs);
    return text;
}

}  // namespace

TEST(Texts, Utf8BecomesLatin1) {
    const struct {
        const char* utf8;
        const char* latin1;
    } faelle[] = {
        {"können, genügend, öffnen", "k\xf6nnen, gen\xfcgend, \xf6" "ffnen"},
        {"ÄÖÜß äöü", "\xc4\xd6\xdc\xdf \xe4\xf6\xfc"},
        {"1 € und \xf0\x9f\x99\x82!", "1 ? und ?!"},  // beyond Latin-1
        {"k\xf6nnen", "k\xf6nnen"},                    // Latin-1 already: kept
        {"ab\xc3", "ab\xc3"},                          // a sequence cut short
        {"\xc3x", "\xc3x"},
        {"a\xc0\x80" "b", "a?b"},  // an over-long zero
    };
    for (const auto& f : faelle) EXPECT_EQ(latin1(f.utf8), f.latin1) << f.utf8;
}

TEST(Texts, DialogsHoldTheirUmlautsInLatin1) {
    char name[] = "quolve";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(init_widgets(1, argv, 100, 80));
    verarbeite();

    CBFileHelpSelect(nullptr, nullptr, nullptr);
    ASSERT_NE(AWInfoDialog, nullptr);
    EXPECT_EQ(meldungstext(AWInfoDialog).substr(0, 15), "Hier k\xf6nnen Sie");

    errorbox("Nicht mehr genügend Farben frei!");
    Widget fehler = XtNameToWidget(top, "errorbox_popup.errorbox");
    ASSERT_NE(fehler, nullptr);
    EXPECT_EQ(meldungstext(fehler), "Nicht mehr gen\xfcgend Farben frei!");

    helpfiledialog(top, "Grüße an Jürgen");
    Widget text = XtNameToWidget(WHelpDialog, "*helptext");
    ASSERT_NE(text, nullptr);
    char* t = XmTextGetString(text);
    EXPECT_STREQ(t, "Gr\xfc\xdf" "e an J\xfcrgen");
    XtFree(t);
    verarbeite();
}
