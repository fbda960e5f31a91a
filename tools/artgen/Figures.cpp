/*
 * Turns the joint angles of a stance into joint positions by walking outwards from the pelvis, so
 * a joint must be set before the ones that hang from it.
 */
#include "Figures.h"

#include <cmath>

namespace artgen {

Dimensions figureDimensions() {
    Dimensions d;
    d.thigh = 25;
    d.shin = 25;
    d.foot = 9;
    d.spine = 30;
    d.upperArm = 17;
    d.forearm = 15;
    d.skull = 9.5;
    return d;
}

Pose poseFrom(const Stance& s, const Dimensions& d) {
    // Gives a unit vector, so a limb keeps its bone length at any angle; pitch 0 and out 0 give
    // (0, -1, 0), straight down.
    auto dir = [](double pitch, double out, double side) {
        return V3{std::sin(pitch) * std::cos(out), -std::cos(pitch) * std::cos(out), side * std::sin(out)};
    };
    Pose p;
    p.pelvis = s.pelvis;
    p.chest = p.pelvis + V3{std::sin(s.lean), std::cos(s.lean), 0} * d.spine;
    p.head = p.chest + V3{std::sin(s.lean) * 4 + 1.5, d.neck + d.skull * 0.95, 0};
    p.headPitch = s.headPitch;
    p.jaw = s.jaw;
    for (int i = 0; i < 2; ++i) {
        double side = i == 0 ? -1.0 : 1.0;
        p.shoulder[i] = p.chest + V3{-0.5, -2.2, side * d.shoulderHalf};
        p.elbow[i] = p.shoulder[i] + dir(s.armPitch[i], s.armOut[i], side) * d.upperArm;
        V3 fore = dir(s.armPitch[i] + s.armFlex[i], s.armOut[i], side);
        p.hand[i] = p.elbow[i] + fore * d.forearm;
        p.fingertip[i] = p.hand[i] + fore * 3.2;
        p.hip[i] = p.pelvis + V3{0, -0.5, side * d.hipHalf};
        p.knee[i] = p.hip[i] + dir(s.legPitch[i], s.legOut[i], side) * d.thigh;
        p.ankle[i] = p.knee[i] + dir(s.legPitch[i] - s.legFlex[i], s.legOut[i], side) * d.shin;
        // The foot follows 0.3 of the shin's pitch: legPitch 0 and legFlex 0.1 give -0.1 - 0.03 =
        // -0.13, toes slightly down.
        double toe = -0.1 + (s.legPitch[i] - s.legFlex[i]) * 0.3;
        p.toe[i] = p.ankle[i] + V3{std::cos(toe), std::sin(toe), 0} * d.foot;
    }
    return p;
}

} // namespace artgen
