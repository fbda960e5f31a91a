#pragma once
// Poses built from joint angles, for the setup dialog's small scenes.

#include "Rig.h"

namespace artgen {

/// Angles of one figure, radians. Pitch swings forward from hanging down;
/// flex bends the elbow forward and the knee backward; out spreads a limb sideways.
struct Stance {
    V3 pelvis;
    double lean = 0.1;
    double headPitch = 0.0;
    double jaw = 0.3;
    double armPitch[2] = {0, 0}, armFlex[2] = {0.3, 0.3}, armOut[2] = {0.1, 0.1};
    double legPitch[2] = {0, 0}, legFlex[2] = {0.1, 0.1}, legOut[2] = {0.05, 0.05};
};

Pose poseFrom(const Stance& s, const Dimensions& d);

/// A skeleton bouncing on a hopper at a moment of the 0..1 bounce cycle, standing at the view's origin.
void addHopperRider(std::vector<Item>& items, const View& v, double phase);
/// A jogging skeleton at a moment of the 0..1 run cycle.
void addJogger(std::vector<Item>& items, const View& v, double phase);
Dimensions figureDimensions();

} // namespace artgen
