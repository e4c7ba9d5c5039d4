// STANDIN
#ifndef QUOLVE_SCENE_WORLD_H
#define QUOLVE_SCENE_WORLD_H

// Only the settings and frame fields that the front end and the screen drivers read.
class world {
public:
    int breite = 0, hoehe = 0;
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int pixskala = 1;
    int maxschritt = 0;
    unsigned char methode = 2;
    int kamnr = 0;
    int pid = 0;

    world();
    int step(int side);
};

extern world* pwelt;

#endif
