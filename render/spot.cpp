#include "render/spot.h"

#include "geometry/obj.h"

spot::~spot() { loescheliste(snaechst, &spot::snaechst); }
