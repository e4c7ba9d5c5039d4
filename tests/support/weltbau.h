// Builds a world from a scene text in a private working directory.
#ifndef QUOLVE_TESTS_WELTBAU_H
#define QUOLVE_TESTS_WELTBAU_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "geometry/tree.h"
#include "scene/world.h"
#include "support/testdir.h"

const char* const EINSTELLUNGEN =
    "x1:0 y1:0 x2:32 y2:24\nx1:0 y1:0 x2:32 y2:24\nx:1 m:RY p:0 a:0.5 t:0 d:0\n"
    "Meth:R Pixel:1 Blende:16 Entf:10";

// The object line: colour, emission 0, local 1, no reflection or transmission, diffuse 1,
// no gloss, exponent 1, index 1, and the role letter.
inline std::string objzeile(char zeichen, const std::string& farbe = "1 1 1") {
    return farbe + " 0 1 0 0 1 0 1 1 " + zeichen + "\n";
}

// Runs statement with standard output joined to standard error, unbuffered, so that a death
// test sees both streams in the order they were written.
#define MIT_STDOUT(statement)                \
    {                                        \
        setvbuf(stdout, nullptr, _IONBF, 0); \
        dup2(2, 1);                          \
        statement;                           \
    }

class Welt : public ::testing::Test {
protected:
    // Builds the world from the scene text; its standard output goes to ausgabe.
    world* bauen(const std::string& szene) {
        dir.write("raytrace_1", EINSTELLUNGEN);
        dir.write("scene", szene);
        fflush(stdout);
        ::testing::internal::CaptureStdout();
        w = new world;
        fflush(stdout);
        ausgabe = ::testing::internal::GetCapturedStdout();
        return w;
    }
    void TearDown() override {
        delete w;
        EXPECT_EQ(ptree, nullptr);
    }
    TempDir dir;
    world* w = nullptr;
    std::string ausgabe;
};

#endif
