// STANDIN
#ifndef QUOLVE_GEOMETRY_OBJ_H
#define QUOLVE_GEOMETRY_OBJ_H

// Ends the program with the memory message when an allocation yielded nothing.
void allocerror(void* p);

#endif
