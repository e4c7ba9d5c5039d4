// The front end's drawing primitives and process-wide state that renderers and the program share.
// Everything that needs the X headers stays inside frontend/quolve.cpp.
#ifndef QUOLVE_FRONTEND_QUOLVE_H
#define QUOLVE_FRONTEND_QUOLVE_H

#include "geometry/vect.h"

extern int MAXCOL;                 // edge of the colour cube
extern unsigned long Pixels[513];  // pixel value of cube cell r + g*MAXCOL + b*MAXCOL^2
extern unsigned long foreground;   // pixel value last loaded into the graphics context
extern cbyte cbuffcolor;           // colour last given to SetColor
extern unsigned char* cbuff;       // frame buffer, 3 bytes per screen pixel, rows Width long
extern int Width, Height;          // window size in screen pixels
extern int par;                    // side of the stereo pair

void SetColor(cbyte c);
// Logical pixel (x, y) at pixel scale s, traced by pray.
void writexy(unsigned short x, unsigned short y, unsigned short s);
void writecxy(unsigned short x, unsigned short y, unsigned short s, cbyte c);
// w x h logical pixels from (x, y).
void writecboxxy(unsigned short x, unsigned short y, unsigned short w, unsigned short h, unsigned short s, cbyte c);
void buffdrawpoint(unsigned int x, unsigned int y);
void buffdrawrectangle(unsigned int x, unsigned int y, unsigned int s);
void buffdrawrectangle(unsigned int x, unsigned int y, unsigned int w, unsigned int h);
bool sichere_buff(unsigned short x1, unsigned short y1, unsigned short x2, unsigned short y2, unsigned short s,
                  char* name);
void anzeige();

#endif
