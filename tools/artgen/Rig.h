#pragma once
// The skeleton rig and the space hopper: 3-D joints seen from a turnable
// side camera, drawn as outlined bones in far-to-near order.

#include <cairo.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace artgen {

struct V3 {
    double x = 0, y = 0, z = 0; ///< x forward, y up, z toward the rider's near side
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalised(V3 a) { double l = length(a); return l > 1e-9 ? a * (1.0 / l) : V3{}; }

struct P2 {
    double x = 0, y = 0;
};

/// An orthographic camera turned about the vertical axis: yaw 0 shows the
/// rider's forward direction to the right, pi/2 faces the rider, pi to the left.
struct View {
    double yaw = 0.0;
    double ox = 0.0, oy = 0.0; ///< screen point of the rig origin (on the ground)
    double scale = 1.0;
    double boneBoost = 1.0; ///< thicker bones for small pictures

    P2 project(V3 p) const {
        return {ox + scale * (p.x * std::cos(yaw) - p.z * std::sin(yaw)), oy - scale * p.y};
    }
    double depth(V3 p) const { return p.x * std::sin(yaw) + p.z * std::cos(yaw); }
    V3 toViewer() const { return {std::sin(yaw), 0.0, std::cos(yaw)}; }
};

/// Joint positions of one skeleton; index 0 is the rider's far side (z < 0), 1 the near side.
struct Pose {
    V3 pelvis, chest, head;
    double headPitch = 0.0; ///< nod forward, radians
    double jaw = 0.0;       ///< jaw opening, 0..1
    std::array<V3, 2> shoulder, elbow, hand, fingertip;
    std::array<V3, 2> hip, knee, ankle, toe;
};

struct Dimensions {
    double thigh = 26, shin = 25, foot = 8, upperArm = 15, forearm = 14;
    double spine = 28, neck = 4, skull = 8, hipHalf = 5, shoulderHalf = 7;
    double bone = 2.6;
};

/// The middle joint of a two-bone limb reaching from root to target, bending toward pole.
V3 solveLimb(V3 root, V3& target, double l1, double l2, V3 pole);

/// A drawable part of the picture with its distance toward the viewer.
struct Item {
    double depth;
    std::function<void(cairo_t*)> draw;
};

void addSkeleton(std::vector<Item>& items, const View& v, const Pose& p, const Dimensions& d);

struct Hopper {
    V3 centre;
    double radius = 21;
    double squashX = 1.0, squashY = 1.0; ///< ball scale across and up
    /// The tip of a horn (0 far, 1 near): where the rider's hands hold on.
    V3 hornTip(int side) const;
    V3 hornBase(int side) const;
    V3 top() const { return centre + V3{0, radius * squashY, 0}; }
};

void addHopper(std::vector<Item>& items, const View& v, const Hopper& h);

/// Draws the items far to near.
void drawItems(cairo_t* cr, std::vector<Item> items);

// Small drawing helpers shared by the pictures.
void setRgb(cairo_t* cr, int r, int g, int b, double a = 1.0);
void outlinedBone(cairo_t* cr, P2 a, P2 b, double w, double shade);

} // namespace artgen
