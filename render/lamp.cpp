#include "render/lamp.h"

#include "geometry/obj.h"

lamp::~lamp() { loescheliste(naechst, &lamp::naechst); }
