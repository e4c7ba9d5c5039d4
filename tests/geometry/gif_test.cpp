/*
 * Checks ReadGIFImage and its helper functions against small GIF files assembled in memory. A
 * typical test builds a palette and pixels, has gifwrite turn them into a byte string, and passes
 * that to load, which writes it to a temporary directory, runs the reader and hands back its
 * return value and stderr text. A return of 1 means the texture holds the picture, 0 a refusal.
 * Later tests damage or shorten valid files, limit memory in a child process, or call the word
 * reader and the colour lookup directly.
 */
#include "geometry/gif.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/adressraum.h"
#include "support/gifwrite.h"
#include "support/testdir.h"

namespace {

// The C++ standard fixes the output of mt19937, so a seed gives the same pixels on each run and a
// failure can be repeated. colours has to lie between 1 and 256 for the values to fit a byte.
std::vector<uint8_t> randomPixels(size_t n, int colours, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& p : v) p = static_cast<uint8_t>(gen() % colours);
    return v;
}

// Entry k is (255 - k, k, 7k mod 256), so swapped channels or shifted entries show up. For k = 40
// that is (215, 40, 24), since 280 wraps to 24.
std::vector<uint8_t> rampPalette(int entries) {
    std::vector<uint8_t> rgb;
    for (int k = 0; k < entries; k++) {
        rgb.push_back(static_cast<uint8_t>(255 - k));
        rgb.push_back(static_cast<uint8_t>(k));
        rgb.push_back(static_cast<uint8_t>(k * 7));
    }
    return rgb;
}

// Needs a texture that has been loaded: the copy runs over breite * hoehe bytes without testing
// the pointer. The cast comes first so that the product is formed as size_t.
std::vector<uint8_t> pixelsOf(const texture& t) {
    size_t n = size_t(t.breite) * t.hoehe;
    return std::vector<uint8_t>(t.bildpunkte, t.bildpunkte + n);
}

// Loads content written to a private file; stderr of the reader goes to *err when given.
int load(texture& t, const std::string& content, std::string* err = nullptr) {
    // The reader gets the bare name t.gif, so this relies on the temporary directory being the
    // current one for as long as dir lives.
    TempDir dir;
    dir.write("t.gif", content);
    // googletest allows one stderr capture at a time, so each capture must be fetched before the
    // next load starts. Text that no caller asks for is dropped here.
    testing::internal::CaptureStderr();
    int r = ReadGIFImage(&t, "t.gif");
    std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return r;
}

}  // namespace

TEST(Gif, LoadsEveryTableSizeWithItsPalette) {
    // Block sizes of 1, 2 and 7 bytes make codes straddle the borders between data blocks, so the
    // bit reader has to carry leftover bits across them.
    struct Case { int tableBits, w, h; size_t blocksize; } cases[] = {
        {0, 5, 3, 255}, {1, 7, 5, 255}, {2, 8, 8, 1}, {3, 9, 4, 7},
        {4, 16, 16, 255}, {5, 3, 40, 255}, {6, 33, 17, 2}, {7, 64, 32, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableBits);
        int colours = 2 << c.tableBits;
        // GIF demands a minimum code size of at least 2, even for two colours: tableBits 0 would
        // give 1 and is raised to 2, while tableBits 7 gives 8.
        int cs = c.tableBits + 1 < 2 ? 2 : c.tableBits + 1;
        auto rgb = rampPalette(colours);
        auto pix = randomPixels(size_t(c.w) * c.h, colours, 17 + c.tableBits);
        std::string gif = gifwrite::header(c.w, c.h, c.tableBits, rgb) + gifwrite::image(c.w, c.h, cs) +
                          gifwrite::blocks(gifwrite::pack(gifwrite::lzw(pix, cs), cs), c.blocksize) + ";";
        texture t;
        // Marks the first entry behind the file's table. With 256 colours there is none, so the
        // index stays at 255 to remain inside the palette, and the load overwrites that mark.
        t.palette[colours < 256 ? colours : 255] = color(0.5f, 0.5f, 0.5f);
        ASSERT_EQ(load(t, gif), 1);
        EXPECT_EQ(t.breite, c.w);
        EXPECT_EQ(t.hoehe, c.h);
        EXPECT_EQ(pixelsOf(t), pix);
        for (int k = 0; k < colours; k++) {
            // Channels are divided by 256, not 255. Such quotients are exact in a float, which is
            // why plain equality works here.
            EXPECT_EQ(t.palette[k].r, (255 - k) / 256.0f);
            EXPECT_EQ(t.palette[k].g, k / 256.0f);
            EXPECT_EQ(t.palette[k].b, uint8_t(k * 7) / 256.0f);
        }
        // Entries beyond the file's table keep what they held.
        if (colours < 256) {
            EXPECT_EQ(t.palette[colours].r, 0.5f);
        }
    }
}

TEST(Gif, FullByteBecomesJustBelowOne) {
    texture t;
    std::vector<uint8_t> rgb = {255, 255, 255, 0, 128, 1};
    ASSERT_EQ(load(t, gifwrite::file(1, 1, 0, rgb, {0}, 2)), 1);
    EXPECT_EQ(t.palette[0].r, 0.99609375f);
    EXPECT_EQ(t.palette[1].g, 0.5f);
    EXPECT_EQ(t.palette[1].b, 1 / 256.0f);
}

TEST(Gif, Version89aWithoutExtensionsLoadsLike87a) {
    auto rgb = rampPalette(4);
    auto pix = randomPixels(30, 4, 3);
    // Both files share this body, so they differ in nothing but the version in the signature.
    std::string body = gifwrite::image(6, 5, 2) + gifwrite::blocks(gifwrite::pack(gifwrite::lzw(pix, 2), 2)) + ";";
    texture a, b;
    ASSERT_EQ(load(a, gifwrite::header(6, 5, 1, rgb, "87a") + body), 1);
    ASSERT_EQ(load(b, gifwrite::header(6, 5, 1, rgb, "89a") + body), 1);
    EXPECT_EQ(pixelsOf(a), pix);
    EXPECT_EQ(pixelsOf(b), pix);
}

TEST(Gif, NoGlobalTableLoadsPixelsAndLeavesPalette) {
    auto pix = randomPixels(12, 4, 5);
    texture t;
    // Preset so that a write to the palette would be noticed, although the file brings no table of
    // its own.
    t.palette[0] = color(0.25f, 0.5f, 0.75f);
    ASSERT_EQ(load(t, gifwrite::header(4, 3, -1, {}) + gifwrite::image(4, 3, 2) +
                          gifwrite::blocks(gifwrite::pack(gifwrite::lzw(pix, 2), 2)) + ";"),
              1);
    EXPECT_EQ(pixelsOf(t), pix);
    EXPECT_EQ(t.palette[0].r, 0.25f);
    EXPECT_EQ(t.palette[0].b, 0.75f);
}

TEST(Gif, RejectionsAndTheirMessages) {
    auto rgb = rampPalette(2);
    std::string good = gifwrite::file(2, 1, 0, rgb, {0, 1}, 2);
    // The length 8 is needed because the extension contains zero bytes; without it the string
    // would end at the first one.
    std::string ext = gifwrite::header(2, 1, 0, rgb) + std::string("!\xf9\x04\x01\x00\x00\x00\x00", 8) +
                      gifwrite::image(2, 1, 2) + gifwrite::blocks(gifwrite::pack({4, 0, 1, 5}, 2)) + ";";
    std::string badsig = good;
    badsig[2] = 'X';
    const std::string sigmsg = "Falsches Dateiformat, keine *.gif Datei.\n";
    // message is the complete stderr text expected, so an empty one demands a silent refusal. The
    // short colour table is cut at 15 bytes: 13 of header and 2 of the 6 palette bytes.
    struct Case { const char* what; std::string content; std::string message; } cases[] = {
        {"extension block", ext, "Kein Erweiterungsblock in *.gif Datei gefunden.\n"},
        {"signature", badsig, sigmsg},
        {"empty file", "", sigmsg},
        {"two bytes", "GI", sigmsg},
        {"short header", "GIF89a\x01", ""},
        {"short colour table", gifwrite::header(2, 1, 0, rgb).substr(0, 15), ""},
        {"no descriptor", gifwrite::header(2, 1, 0, rgb), ""},
        {"zero width", gifwrite::header(0, 1, 0, rgb) + gifwrite::image(0, 1, 2) + gifwrite::blocks({0x4c, 0x01}) + ";", ""},
        {"zero height", gifwrite::header(3, 0, 0, rgb) + gifwrite::image(3, 0, 2) + gifwrite::blocks({0x4c, 0x01}) + ";", ""},
        {"code size 12", gifwrite::header(2, 1, 0, rgb) + gifwrite::image(2, 1, 12) + gifwrite::blocks({1, 2, 3}) + ";", ""},
        // 65535 x 65535 pixels from a few bytes: refused before anything is allocated.
        {"size beyond the data", gifwrite::header(65535, 65535, 0, rgb) + gifwrite::image(65535, 65535, 2) +
                                     gifwrite::blocks(std::vector<uint8_t>(1000, 0)) + ";", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texture t;
        std::string err;
        EXPECT_EQ(load(t, c.content, &err), 0);
        EXPECT_EQ(err, c.message);
    }
    // The intact file must load without output; otherwise the refusals above could stem from the
    // common building blocks and not from the defect each case adds.
    texture t;
    std::string err;
    ASSERT_EQ(load(t, good, &err), 1);
    EXPECT_EQ(err, "");
}

TEST(Gif, MissingFileAnswersZeroQuietly) {
    TempDir dir;
    texture t;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadGIFImage(&t, "fehlt.gif"), 0);
    EXPECT_FALSE(readtextinfo(&t, "fehlt.gif"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The same texture and directory now serve a file that exists, so the false answer above came
    // from the missing file.
    dir.write("da.gif", gifwrite::file(2, 1, 0, rampPalette(2), {1, 0}, 2));
    EXPECT_TRUE(readtextinfo(&t, "da.gif"));
}

// Hand-made code streams with minimum code size 2: clear 4, end 5, first free entry 6.
TEST(Gif, HandMadeCodeStreams) {
    // A code equal to the next free entry means the previous string plus its own first pixel. Thus
    // 4, 1, 6, 7 gives 1, then 1 1, then 1 1 1, six pixels in all. In 4, 1, 2, 6, 6 entry 6 was
    // made from 1 and 2, so it yields 1 2 twice. With 4, 1, 2, 3 the next free entry is 8, so code
    // 10 has no meaning and the remaining pixels stay 0.
    struct Case { const char* what; unsigned w; std::vector<int> codes; std::vector<uint8_t> pixels; } cases[] = {
        {"code equal to next", 3, {4, 0, 6, 5}, {0, 0, 0}},
        {"no leading clear", 3, {0, 6, 5}, {0, 0, 0}},
        {"two codes equal to next in a row", 6, {4, 1, 6, 7, 5}, {1, 1, 1, 1, 1, 1}},
        {"clear in the middle", 5, {4, 2, 3, 4, 1, 6, 5}, {2, 3, 1, 1, 1}},
        {"string of an earlier entry", 6, {4, 1, 2, 6, 6, 5}, {1, 2, 1, 2, 1, 2}},
        {"code beyond next ends decoding", 5, {4, 1, 2, 3, 10, 1, 5}, {1, 2, 3, 0, 0}},
        {"first code no root", 2, {4, 6, 1, 5}, {0, 0}},
        {"more pixels than the image", 2, {4, 3, 6, 7, 5}, {3, 3}},
        {"no end code, zero block ends", 3, {4, 1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texture t;
        // Streams that break off at a bad code also count as loaded; the damage shows only in the
        // pixels.
        ASSERT_EQ(load(t, gifwrite::fromCodes(c.w, 1, 1, rampPalette(4), 2, c.codes)), 1);
        EXPECT_EQ(pixelsOf(t), c.pixels);
    }
}

TEST(Gif, TablesHoldTheLastDecodedStrings) {
    texture t;
    // testbits takes a code and no texture, so its answers depend on what the latest load left
    // behind. No other load may come between this one and the checks.
    ASSERT_EQ(load(t, gifwrite::fromCodes(6, 1, 1, rampPalette(4), 2, {4, 3, 6, 7, 5})), 1);
    // Entry 6 is 3+3, entry 7 is 3+3+3: every string starts with pixel 3.
    EXPECT_EQ(testbits(7), 3);
    EXPECT_EQ(testbits(6), 3);
    EXPECT_EQ(testbits(2), 2);
}

TEST(Gif, WidthGrowsToTwelveBitsAndTheTableFills) {
    struct Case { int cs, colours, w, h; bool clearWhenFull; } cases[] = {
        {8, 256, 128, 96, true}, {8, 256, 128, 96, false}, {2, 4, 200, 150, false}, {5, 32, 120, 120, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cs " << c.cs << " clear when full " << c.clearWhenFull);
        auto pix = randomPixels(size_t(c.w) * c.h, c.colours, 99 + c.cs);
        auto codes = gifwrite::lzw(pix, c.cs, true, c.clearWhenFull);
        std::vector<int> widths;
        auto data = gifwrite::pack(codes, c.cs, &widths);
        // The stream must use every width up to 12 and run past a full table.
        for (int width = c.cs + 1; width <= 12; width++)
            EXPECT_NE(std::find(widths.begin(), widths.end(), width), widths.end()) << width;
        const int clear = 1 << c.cs;
        if (c.clearWhenFull) {
            // One clear may open the stream, so a second one shows that the encoder filled the
            // table and started afresh.
            EXPECT_GE(std::count(codes.begin(), codes.end(), clear), 2);
        } else {
            // Entries from clear + 2 to 4095 can be filled, 3838 of them for code size 8. More
            // than 3848 codes therefore run on after the table is full.
            EXPECT_GT(codes.size(), size_t(4096 - clear + 8));
        }
        texture t;
        // Finds the smallest field value whose table of 2 << bits entries holds the colours: 4
        // colours give 1, 32 give 4, 256 give 7.
        int bits = 0;
        while ((2 << bits) < c.colours) bits++;
        ASSERT_EQ(load(t, gifwrite::header(c.w, c.h, bits, rampPalette(c.colours)) + gifwrite::image(c.w, c.h, c.cs) +
                              gifwrite::blocks(data) + ";"),
                  1);
        EXPECT_EQ(pixelsOf(t), pix);
    }
}

TEST(Gif, LargeImagesNeedDataThatCanFillThem) {
    // One colour compresses best: the k-th code stands for k pixels. Such a stream still loads.
    const unsigned w = 1500, h = 1000;
    // Since k codes cover k(k + 1) / 2 pixels, about 1732 codes are enough for these 1.5 million,
    // which is close to the least data a valid picture of this size can have.
    std::vector<uint8_t> pix(size_t(w) * h, 1);
    std::string data = gifwrite::blocks(gifwrite::pack(gifwrite::lzw(pix, 2), 2));
    texture t;
    // No trailer is appended here; the load must succeed without it.
    ASSERT_EQ(load(t, gifwrite::header(w, h, 1, rampPalette(4)) + gifwrite::image(w, h, 2) + data), 1);
    EXPECT_EQ(pixelsOf(t), pix);
    // The same size with a tenth of the data is refused before the pixels are allocated.
    texture u;
    std::string kurz = gifwrite::blocks(std::vector<uint8_t>(data.size() / 10, 0));
    EXPECT_EQ(load(u, gifwrite::header(w, h, 1, rampPalette(4)) + gifwrite::image(w, h, 2) + kurz), 0);
    EXPECT_EQ(u.bildpunkte, nullptr);
}

TEST(Gif, TruncatedFilesEndCleanlyWithAPrefixOfThePixels) {
    auto rgb = rampPalette(16);
    auto pix = randomPixels(20 * 10, 16, 7);
    for (int k = 0; k < 200; k++) if (pix[k] == 0) pix[k] = 1;  // zero marks an undecoded pixel
    std::string gif = gifwrite::file(20, 10, 3, rgb, pix, 4);
    // 6 bytes of signature and 7 of screen descriptor, 16 palette entries of 3 bytes, then 10
    // bytes of image descriptor and 1 for the code size: data starts at byte 72.
    size_t dataStart = 13 + 48 + 11;
    for (size_t len = 0; len < gif.size(); len++) {
        SCOPED_TRACE(len);
        texture t;
        int r = load(t, gif.substr(0, len));
        // Anything shorter lacks part of the headers and is refused. From exactly 72 bytes on the
        // load succeeds, even with no pixel data at all.
        if (len < dataStart) {
            EXPECT_EQ(r, 0);
            continue;
        }
        ASSERT_EQ(r, 1);
        auto got = pixelsOf(t);
        // k becomes the length of the correctly decoded prefix. As pix holds no zeros, the scan
        // stops at the first undecoded pixel, and all behind it must be zero too.
        size_t k = 0;
        while (k < got.size() && got[k] == pix[k]) k++;
        for (size_t j = k; j < got.size(); j++) EXPECT_EQ(got[j], 0) << j;
        // Without the terminator and the trailer every code has arrived.
        if (len >= gif.size() - 2) {
            EXPECT_EQ(k, got.size());
        }
    }
}

TEST(Gif, CorruptedStreamsEndCleanly) {
    auto rgb = rampPalette(8);
    auto pix = randomPixels(16 * 12, 8, 11);
    std::string gif = gifwrite::file(16, 12, 2, rgb, pix, 3);
    size_t dataStart = 13 + 24 + 11;
    std::mt19937 gen(5);
    for (size_t pos = dataStart; pos < gif.size(); pos++) {
        // One byte is changed at a time, including block lengths, terminator and trailer. The
        // pixels are not compared, because a changed code may alter everything after it; only
        // success and the size are fixed.
        for (int v : {0x00, 0xff, int(gen() & 0xff)}) {
            std::string bad = gif;
            bad[pos] = static_cast<char>(v);
            texture t;
            EXPECT_EQ(load(t, bad), 1) << pos;
            EXPECT_EQ(t.breite, 16);
            EXPECT_EQ(t.hoehe, 12);
        }
    }
}

TEST(Gif, ReloadReplacesThePixels) {
    texture t;
    ASSERT_EQ(load(t, gifwrite::file(2, 1, 0, rampPalette(2), {1, 1}, 2)), 1);
    // The second picture is larger than the first, so an array kept from the first load would be
    // too small for it.
    ASSERT_EQ(load(t, gifwrite::file(3, 1, 0, rampPalette(2), {0, 1, 0}, 2)), 1);
    EXPECT_EQ(pixelsOf(t), (std::vector<uint8_t>{0, 1, 0}));
}

// Loads under a 1 GiB address-space limit and exits 3 when the load failed.
void loadWithLittleMemory(const char* name) {
    struct rlimit lim;
    // Lowering the hard limit as well cannot be undone by an ordinary process, so this function
    // belongs in a child process that ends afterwards.
    lim.rlim_cur = lim.rlim_max = rlim_t(1) << 30;
    setrlimit(RLIMIT_AS, &lim);
    texture t;
    std::exit(ReadGIFImage(&t, name) == 0 ? 3 : 4);
}

TEST(GifDeath, UnobtainablePixelArrayPrintsTheMemoryMessage) {
    MIT_ADRESSRAUMGRENZE();
    TempDir dir;
    // 65535 x 65535 pixels with enough data behind them to be plausible.
    dir.write("gross.gif", gifwrite::header(65535, 65535, 0, rampPalette(2)) + gifwrite::image(65535, 65535, 8) +
                               gifwrite::blocks(std::vector<uint8_t>(1200000, 0)) + ";");
    // EXPECT_EXIT runs the call in a child, which keeps the limit away from the other tests. The
    // array would need about 4 GiB against a limit of 1 GiB. Exit code 3 alone would fit any
    // refusal, so the message is what identifies the failed allocation.
    EXPECT_EXIT(loadWithLittleMemory("gross.gif"), testing::ExitedWithCode(3), "Nicht genügend Speicher um \\*\\.gif Datei zu lesen\\.");
}

TEST(Gif, WordsInBothByteOrders) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    // The same byte pair appears twice, so 'I' must read it low byte first and 'M' high byte
    // first. The fifth byte gives the unknown order something it could wrongly consume.
    fwrite("\x34\x12\x34\x12\x99", 1, 5, f);
    rewind(f);
    EXPECT_EQ(getWinWordFILE(f, 'I'), 0x1234);
    EXPECT_EQ(getWinWordFILE(f, 'M'), 0x3412);
    EXPECT_EQ(getWinWordFILE(f, 'X'), 0);
    EXPECT_EQ(ftell(f), 4);  // the unknown order read nothing
    fclose(f);
}

TEST(Gif, PixelColourClampsPositionsOutsideTheImage) {
    texture t;
    t.breite = 3;
    t.hoehe = 2;
    t.bildpunkte = new unsigned char[6]{0, 1, 2, 3, 4, 5};
    // Pixel k has value k and red k / 10, so the returned red tells which pixel was read.
    for (int k = 0; k < 6; k++) t.palette[k] = color(k / 10.0f, 0, 0);
    // The expected values follow from limiting the row to 0..1 first, then row * 3 + col to 0..5.
    // For (-1, 1) the row becomes 0 and the result is pixel 1; limiting only the sum, -2, would
    // give 0. For (1, 3) the sum 6 is cut to 5.
    struct Case { long row, col; int pixel; } cases[] = {
        {0, 0, 0}, {1, 2, 5},
        {1, -1, 2},   // column 0 of a later row: the last pixel of the row before
        {0, 3, 3},    // past the row end inside the image: runs on into the next row
        {0, -1, 0},   // before the first pixel
        {-1, 1, 1},   // row above the first
        {2, 1, 4},    // row below the last
        {1, 3, 5},    // past the last pixel
        {-1, -1, 0}, {7, 9, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.bildfarbe(c.row, c.col).r, c.pixel / 10.0f) << c.row << "," << c.col;
}
