#include "platform/planar_screen.h"


void PlanarScreen::clear()
{
    for (auto& plane : planes_) {
        plane.fill(0);
    }
    chunky_.fill(0);
    ++writes_;
}
