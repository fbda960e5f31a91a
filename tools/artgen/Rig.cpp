/*
 * Turns posed three-dimensional figures, a skeleton and a horned ball, into cairo drawing.
 * addSkeleton and addHopper paint nothing themselves: they append items, each with a depth and a
 * function that projects its points through the view and paints one part. drawItems then sorts the
 * items by depth and runs them from far to near, so nearer parts cover farther ones. The drawing
 * functions hold copies of the view, pose and sizes, so they still work after the caller's own
 * objects have changed. solveLimb stands apart and finds the middle joint of a two-part limb.
 */
#include "Rig.h"

#include <algorithm>
#include <numbers>

namespace artgen {

namespace {
constexpr double kPi = std::numbers::pi;

// Bone tones: light on the near side, a little darker far away, and a brown
// outline that keeps overlapping bones apart on the black ground.
struct Tone {
    double r, g, b;
};
constexpr Tone kBoneNear{246, 242, 226};
constexpr Tone kBoneFar{190, 180, 156};
constexpr Tone kOutline{84, 70, 52};

// Blends from the far tone at 0 to the near tone at 1; 0.5 gives about (218, 211, 191). Clamping
// first matters because shadeAt can return values outside that range.
Tone boneTone(double shade) {
    shade = std::clamp(shade, 0.0, 1.0);
    return {kBoneFar.r + (kBoneNear.r - kBoneFar.r) * shade, kBoneFar.g + (kBoneNear.g - kBoneFar.g) * shade,
            kBoneFar.b + (kBoneNear.b - kBoneFar.b) * shade};
}
void setTone(cairo_t* cr, Tone t) { cairo_set_source_rgb(cr, t.r / 255.0, t.g / 255.0, t.b / 255.0); }

// The outline grows with the bone but never falls below 0.9, so it survives on thin bones. The
// floor applies to widths under about 2.4.
double outlineWidth(double w) { return std::max(0.9, w * 0.38); }

void circlePath(cairo_t* cr, P2 c, double r) {
    // Starts a new subpath, so several circles can share one fill. Otherwise cairo would link each
    // circle to the point before it with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
}
void ellipsePath(cairo_t* cr, P2 c, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    // The floor keeps both scales above zero. A zero scale cannot be inverted, and cairo would put
    // the context into an error state in which later drawing does nothing.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

// How much a surface with normal n faces the viewer (1 full on, 0 edge-on).
double facing(const View& v, V3 n) { return dot(normalised(n), v.toViewer()); }

// Shade of a part from its depth relative to the body's middle plane.
double shadeAt(const View& v, V3 p, V3 middle) { return 0.55 + (v.depth(p) - v.depth(middle)) / 14.0; }

// A quadratic curve that starts at a and ends at b. It only leans towards c: at t 0.5, c counts
// for half and each end for a quarter.
V3 bezier(V3 a, V3 c, V3 b, double t) { return a * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + b * (t * t); }
} // namespace

void setRgb(cairo_t* cr, int r, int g, int b, double a) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

// Paints the whole outline first and the bone over it. For w 3 the dark shaft is 5.28 wide and the
// light one 3, with end knobs of radius 1.86 that make the joints swell.
void outlinedBone(cairo_t* cr, P2 a, P2 b, double w, double shade) {
    double ow = outlineWidth(w);
    double knob = w * 0.62;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setTone(cr, kOutline);
    cairo_set_line_width(cr, w + 2 * ow);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
    circlePath(cr, a, knob + ow);
    circlePath(cr, b, knob + ow);
    cairo_fill(cr);
    setTone(cr, boneTone(shade));
    cairo_set_line_width(cr, w);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
    circlePath(cr, a, knob);
    circlePath(cr, b, knob);
    cairo_fill(cr);
}

// The target is passed by reference and may be changed: when it is out of reach it is pulled back
// along the same direction. Callers should draw the limb to the target as it stands after the
// call.
V3 solveLimb(V3 root, V3& target, double l1, double l2, V3 pole) {
    V3 d = target - root;
    double dist = length(d);
    // Stopping just short of full length keeps a trace of bend. Two parts of length 5 reach 9.99,
    // and the joint still stands about 0.22 off the straight line.
    double reach = (l1 + l2) * 0.999;
    if (dist > reach) {
        target = root + normalised(d) * reach;
        dist = reach;
    }
    // For targets that are too close, only the distance used in the calculation is raised; the
    // target stays where it is. This also keeps the division below away from zero.
    dist = std::max(dist, std::abs(l1 - l2) + 1e-3);
    V3 axis = normalised(target - root);
    // The bend lies in the plane of the limb and the pole.
    V3 toPole = pole - root;
    // Removes the part of the pole direction that runs along the limb, leaving the sideways part
    // the joint bends towards. The pole must therefore not lie on the line from root to target.
    V3 bend = normalised(toPole - axis * dot(toPole, axis));
    // By the law of cosines, a is how far along the axis the joint sits. For lengths 5 and 4 at
    // distance 6, a is 45 / 12 = 3.75 and h is about 3.31.
    double a = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist);
    // Rounding can push the difference slightly below zero when the limb is almost straight, and
    // the square root would then give NaN.
    double h = std::sqrt(std::max(0.0, l1 * l1 - a * a));
    return root + axis * a + bend * h;
}

void addSkeleton(std::vector<Item>& items, const View& v, const Pose& p, const Dimensions& d) {
    const double s = v.scale;
    const double w = d.bone * s * v.boneBoost;
    const V3 mid = p.pelvis;
    // The bias shifts only the place in the painting order. The shade still comes from the bone's
    // real middle, so a biased bone is not tinted wrongly.
    auto bone = [&](V3 a, V3 b, double width, double bias = 0.0) {
        items.push_back({(v.depth(a) + v.depth(b)) / 2 + bias, [=](cairo_t* cr) {
                             outlinedBone(cr, v.project(a), v.project(b), width,
                                          shadeAt(v, (a + b) * 0.5, mid));
                         }});
    };

    // Spine: a gentle curve of vertebrae from the pelvis to the neck, drawn behind the ribs.
    const V3 spineCtrl = (p.pelvis + p.chest) * 0.5 + V3{-d.spine * 0.12, 0, 0};
    {
        const int n = 6;
        for (int i = 0; i < n; ++i) {
            // Each vertebra covers 18% to 82% of its sixth of the curve, and the gaps left between
            // them make the column read as separate bones.
            V3 a = bezier(p.pelvis, spineCtrl, p.chest, (i + 0.18) / n);
            V3 b = bezier(p.pelvis, spineCtrl, p.chest, (i + 0.82) / n);
            bone(a, b, w * 0.95, -0.6);
        }
        // A point 0.55 skull sizes below the head's centre, measured along the head's own tilt, so
        // the neck stays attached when the head nods.
        V3 skullBase = p.head + V3{-std::sin(p.headPitch), -std::cos(p.headPitch), 0} * (d.skull * 0.55);
        bone(p.chest, skullBase, w * 0.8, -0.6);
    }

    // Ribcage: four hoops hanging forward from the upper spine, the front dropping,
    // seen as slanted ellipses from the side and as a cage from the front.
    items.push_back({v.depth(p.chest) - 0.2, [=](cairo_t* cr) {
        const double ribW = std::max(0.9, w * 0.5);
        std::vector<std::vector<P2>> hoops;
        std::vector<P2> fronts;
        const double ts[] = {0.52, 0.64, 0.76, 0.88};
        for (int i = 0; i < 4; ++i) {
            double t = ts[i];
            V3 sp = bezier(p.pelvis, spineCtrl, p.chest, t);
            // The hoops are widest near t 0.6 and narrow slowly away from it. The top one is cut
            // by a further 15%: at t 0.88 it gets about 0.19 of the spine's length, against about
            // 0.26 at 0.52.
            double rx = d.spine * (0.26 - 0.05 * (t - 0.6) * (t - 0.6) * 8) * (i == 3 ? 0.85 : 1.0);
            double rz = rx * 1.15;
            double drop = d.spine * 0.12;
            // Placing the centre 0.9 radii forward puts the back of the hoop just behind the
            // spine, so the ribs seem to start from it.
            V3 c = sp + V3{rx * 0.9, 0, 0};
            std::vector<P2> hoop;
            for (int k = 0; k <= 28; ++k) {
                double u = 2 * kPi * k / 28;
                // The drop is zero at the back, where the cosine is -1, and full at the front,
                // which tilts each hoop down and forward.
                V3 q = c + V3{rx * std::cos(u), -drop * (1 + std::cos(u)) / 2, rz * std::sin(u)};
                hoop.push_back(v.project(q));
            }
            hoops.push_back(hoop);
            fronts.push_back(v.project(c + V3{rx, -drop, 0}));
        }
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // All outlines are painted before any bone colour. Finishing one hoop at a time would let
        // the outline of the next cut dark lines across it.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) {
                setTone(cr, kOutline);
                cairo_set_line_width(cr, ribW + 2 * outlineWidth(ribW));
            } else {
                setTone(cr, boneTone(0.75));
                cairo_set_line_width(cr, ribW);
            }
            for (auto& hoop : hoops) {
                cairo_move_to(cr, hoop[0].x, hoop[0].y);
                for (auto& q : hoop)
                    cairo_line_to(cr, q.x, q.y);
                cairo_close_path(cr);
                cairo_stroke(cr);
            }
            // Breastbone down the front of the hoops.
            cairo_move_to(cr, fronts[3].x, fronts[3].y);
            cairo_line_to(cr, fronts[0].x, fronts[0].y);
            cairo_stroke(cr);
        }
    }});

    // Pelvis: two hip wings and the pubic arch below the spine's foot.
    items.push_back({v.depth(p.pelvis) - 0.1, [=](cairo_t* cr) {
        V3 wingL = p.pelvis + V3{0.3, d.hipHalf * 0.5, -d.hipHalf * 0.85};
        V3 wingR = p.pelvis + V3{0.3, d.hipHalf * 0.5, d.hipHalf * 0.85};
        V3 pubis = p.pelvis + V3{d.hipHalf * 0.75, -d.hipHalf * 0.45, 0};
        double rw = d.hipHalf * 0.95 * s, rh = d.hipHalf * 0.7 * s;
        // Each wing is flared to its own side by 0.9 radians, so turning the body narrows the two
        // by different amounts. Neither falls below 45% of its full width.
        double rwL = rw * (0.45 + 0.55 * std::abs(std::cos(v.yaw - 0.9))), rwR = rw * (0.45 + 0.55 * std::abs(std::cos(v.yaw + 0.9)));
        for (int pass = 0; pass < 2; ++pass) {
            double grow = pass == 0 ? outlineWidth(w) : 0.0;
            if (pass == 0)
                setTone(cr, kOutline);
            else
                setTone(cr, boneTone(0.7));
            ellipsePath(cr, v.project(wingL), rwL + grow, rh + grow);
            ellipsePath(cr, v.project(wingR), rwR + grow, rh + grow);
            cairo_fill(cr);
            cairo_set_line_width(cr, w * 0.9 + 2 * grow);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            P2 a = v.project(p.pelvis), b = v.project(pubis);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_stroke(cr);
        }
        // Hip sockets as small dark holes where the wings face the viewer.
        setTone(cr, kOutline);
        for (V3 c : {wingL, wingR}) {
            double f = facing(v, c - p.pelvis + V3{0.6, 0, 0});
            // The comma keeps the fill inside the condition together with the ellipse. A socket
            // narrows as it turns away and is dropped at 0.2 or below.
            if (f > 0.2)
                ellipsePath(cr, v.project(c + V3{0, -0.2, 0}), rw * 0.28 * f, rh * 0.35), cairo_fill(cr);
        }
    }});

    // Collar bones.
    for (int side = 0; side < 2; ++side)
        bone(p.chest + V3{0.5, -0.5, 0}, p.shoulder[side], w * 0.75, -0.05);

    // Limbs.
    for (int side = 0; side < 2; ++side) {
        // Where depths are equal, the biases settle the order: the arms at 0.1 come over the feet
        // at 0.05, and those over the legs at 0.
        bone(p.hip[side], p.knee[side], w * 1.05);
        bone(p.knee[side], p.ankle[side], w * 0.95);
        bone(p.ankle[side], p.toe[side], w * 0.85, 0.05);
        bone(p.shoulder[side], p.elbow[side], w * 0.9, 0.1);
        bone(p.elbow[side], p.hand[side], w * 0.8, 0.1);
        // Hand: a palm and three fingers toward the fingertip point.
        V3 hand = p.hand[side], tip = p.fingertip[side];
        items.push_back({v.depth(hand) + 0.6, [=](cairo_t* cr) {
            P2 h = v.project(hand), t = v.project(tip);
            double dx = t.x - h.x, dy = t.y - h.y;
            // The floor prevents a division by zero when the fingertip points straight at the
            // viewer and lands on the palm in the picture.
            double len = std::max(0.5, std::hypot(dx, dy));
            double nx = -dy / len, ny = dx / len;
            double spread = w * 0.55;
            double shade = shadeAt(v, hand, mid);
            for (int pass = 0; pass < 2; ++pass) {
                double fw = std::max(0.8, w * 0.42);
                if (pass == 0) {
                    setTone(cr, kOutline);
                    fw += 2 * outlineWidth(fw);
                } else
                    setTone(cr, boneTone(shade));
                cairo_set_line_width(cr, fw);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                // The fingers start together at the palm and end side by side, one spread apart
                // across the pointing direction. One stroke draws all three, so no finger's
                // outline crosses another.
                for (int f = -1; f <= 1; ++f) {
                    cairo_move_to(cr, h.x, h.y);
                    cairo_line_to(cr, t.x + nx * spread * f, t.y + ny * spread * f);
                }
                cairo_stroke(cr);
                circlePath(cr, h, w * 0.7 + (pass == 0 ? outlineWidth(w) : 0));
                cairo_fill(cr);
            }
        }});
    }

    // Skull: cranium, cheek and jaw as one outlined silhouette, then sockets,
    // nose hole and the teeth line where they face the viewer.
    items.push_back({v.depth(p.head) + 0.3, [=](cairo_t* cr) {
        const double r = d.skull;
        const V3 fwd{std::cos(p.headPitch), -std::sin(p.headPitch), 0};
        const V3 up{std::sin(p.headPitch), std::cos(p.headPitch), 0};
        const V3 side{0, 0, 1};
        const V3 C = p.head;
        const V3 face = C + fwd * (0.42 * r) - up * (0.4 * r);
        // A jaw value of 1 lowers the chin by a quarter of the skull's size. The hinges stay in
        // place, so the jaw swings open instead of sliding down.
        const double jawDrop = 0.25 * r * p.jaw;
        const V3 hingeL = C - fwd * (0.05 * r) - up * (0.55 * r) - side * (0.55 * r);
        const V3 hingeR = hingeL + side * (1.1 * r);
        const V3 chin = C + fwd * (0.7 * r) - up * (1.02 * r + jawDrop);
        const double jw = 0.5 * r * s;
        // Called once with the outline's width added and once with none, so both passes trace the
        // same shape. The dark rim then surrounds cranium, cheek and jaw as one piece.
        auto silhouette = [&](double grow) {
            circlePath(cr, v.project(C), r * s + grow);
            circlePath(cr, v.project(face), 0.66 * r * s + grow);
            cairo_fill(cr);
            cairo_set_line_width(cr, jw + 2 * grow);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            P2 a = v.project(hingeL), b = v.project(chin), c = v.project(hingeR);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_line_to(cr, c.x, c.y);
            cairo_stroke(cr);
        };
        setTone(cr, kOutline);
        silhouette(outlineWidth(w));
        setTone(cr, boneTone(0.95));
        silhouette(0.0);
        // A soft shadow at the back of the cranium gives it roundness.
        {
            P2 c = v.project(C);
            P2 back = v.project(C - fwd * (0.5 * r) + up * (0.3 * r));
            // The clear spot is moved away from the back of the head, so the shading gathers
            // there. Seen from the front, the back lies behind the centre and the spot moves
            // hardly at all sideways.
            cairo_pattern_t* g = cairo_pattern_create_radial(c.x + (c.x - back.x) * 0.4, c.y - r * s * 0.3, 0.1,
                                                             c.x, c.y, r * s * 1.05);
            cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 0.0);
            cairo_pattern_add_color_stop_rgba(g, 1.0, 0.45, 0.38, 0.28, 0.45);
            cairo_set_source(cr, g);
            circlePath(cr, c, r * s);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        }
        // The jaw's lower edge, distinct from the cheek.
        {
            setTone(cr, kOutline);
            cairo_set_line_width(cr, std::max(0.7, 0.12 * r * s));
            P2 a = v.project(hingeL + up * (0.25 * r)), b = v.project(chin + up * (0.32 * r)),
               c = v.project(hingeR + up * (0.25 * r));
            P2 fa = v.project(face);
            (void)fa;
            double fl = facing(v, fwd), fs = facing(v, side);
            if (std::abs(fs) > 0.3) { // cheekbone-to-chin seam, seen from the side
                // The seam is drawn only on the side turned to the viewer: the right hinge when
                // the positive z side faces us, otherwise the left.
                P2 a2 = fs > 0 ? c : a;
                cairo_move_to(cr, a2.x, a2.y);
                cairo_line_to(cr, b.x, b.y);
                cairo_stroke(cr);
            }
            if (fl > 0.15) { // teeth: a dark gap with two ticks
                V3 m0 = C + fwd * (0.86 * r) - up * (0.78 * r);
                double wdt = 0.42 * r;
                P2 l = v.project(m0 - side * wdt), rr = v.project(m0 + side * wdt);
                // The line thickens with the open jaw, from 0.14 to 0.39 of the skull's projected
                // radius as jaw goes from 0 to 1.
                cairo_set_line_width(cr, std::max(0.8, 0.14 * r * s + 0.25 * r * s * p.jaw));
                cairo_move_to(cr, l.x, l.y);
                cairo_line_to(cr, rr.x, rr.y);
                cairo_stroke(cr);
            }
        }
        // Eye sockets and the nose hole.
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (double sz : {-1.0, 1.0}) {
            V3 e = C + fwd * (0.7 * r) + up * (0.02 * r) + side * (0.36 * r * sz);
            double f = facing(v, e - C);
            if (f > 0.02) {
                double a = 0.3 * r * s;
                // The socket narrows as it turns away but keeps at least 35% of its width, so it
                // still reads as a hole in a side view.
                ellipsePath(cr, v.project(e), a * std::max(0.35, f), a * 1.05);
                cairo_fill(cr);
            }
        }
        {
            V3 n = C + fwd * (0.96 * r) - up * (0.34 * r);
            double f = facing(v, n - C);
            if (f > 0.02) {
                P2 c = v.project(n);
                double a = 0.16 * r * s;
                double k = std::max(0.45, f);
                cairo_move_to(cr, c.x - a * k, c.y - a * 0.7);
                cairo_line_to(cr, c.x + a * k, c.y - a * 0.7);
                cairo_line_to(cr, c.x, c.y + a * 1.1);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        }
    }});
}

V3 Hopper::hornBase(int side) const {
    double sz = side == 0 ? -1.0 : 1.0;
    // Latitude and longitude on the ball in radians, about 52 degrees up and 24 to the side. The
    // squash factors apply here too, so the horns stay on the surface when the ball is flattened.
    double lat = 0.9, lon = 0.42 * sz;
    return centre + V3{radius * squashX * std::cos(lat) * std::cos(lon), radius * squashY * std::sin(lat),
                       radius * squashX * std::cos(lat) * std::sin(lon)};
}

V3 Hopper::hornTip(int side) const {
    double sz = side == 0 ? -1.0 : 1.0;
    // The offset depends on the radius but not on the squash, so the horns keep their length while
    // the ball changes shape.
    return hornBase(side) + V3{radius * 0.32, radius * 0.52, sz * radius * 0.14};
}

void addHopper(std::vector<Item>& items, const View& v, const Hopper& h) {
    const double s = v.scale;
    const double R = h.radius;
    const V3 B = h.centre;
    // Longitude 0 is the front of the ball, along x, and latitude 0 its equator. Anything painted
    // on the ball takes its position from here and so follows the squash.
    auto surface = [=](double lat, double lon) {
        return B + V3{R * h.squashX * std::cos(lat) * std::cos(lon), R * h.squashY * std::sin(lat),
                      R * h.squashX * std::cos(lat) * std::sin(lon)};
    };
    // The direction on a round ball, without the squash. It serves only the visibility test, where
    // this simpler direction is enough to place the cutoff.
    auto normal = [=](double lat, double lon) {
        return V3{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
    };

    // Horns: curved, tapering, a deeper red than the ball.
    for (int side = 0; side < 2; ++side) {
        double sz = side == 0 ? -1.0 : 1.0;
        V3 base = h.hornBase(side);
        V3 tip = h.hornTip(side);
        V3 ctrl = base + V3{-R * 0.02, R * 0.34, sz * R * 0.06};
        // The horn on side 1 is moved forward and the other back by half a unit. The colours below
        // follow the same split, brighter on side 1.
        items.push_back({v.depth(base) + (side == 1 ? 0.5 : -0.5), [=](cairo_t* cr) {
            auto poly = [&](double grow) {
                const int n = 10;
                std::vector<P2> left, right;
                for (int i = 0; i <= n; ++i) {
                    double t = double(i) / n;
                    V3 q = bezier(base, ctrl, tip, t);
                    // Samples just before and after t give the curve's direction, and the outline
                    // is set off at right angles to it. They are clamped at the ends, and the 1e-6
                    // floor covers two samples that project to one point.
                    V3 q2 = bezier(base, ctrl, tip, std::min(1.0, t + 0.05));
                    V3 q1 = bezier(base, ctrl, tip, std::max(0.0, t - 0.05));
                    P2 a = v.project(q1), b = v.project(q2), c = v.project(q);
                    double dx = b.x - a.x, dy = b.y - a.y, l = std::max(1e-6, std::hypot(dx, dy));
                    double wdt = (R * (0.12 - 0.05 * t)) * s + grow;
                    left.push_back({c.x - dy / l * wdt, c.y + dx / l * wdt});
                    right.push_back({c.x + dy / l * wdt, c.y - dx / l * wdt});
                }
                cairo_move_to(cr, left[0].x, left[0].y);
                for (auto& q : left)
                    cairo_line_to(cr, q.x, q.y);
                P2 t = v.project(tip);
                // Adds a round cap to the path between the left edge going up and the right edge
                // coming back.
                cairo_arc(cr, t.x, t.y, (R * 0.1) * s + grow, 0, 2 * kPi);
                for (auto it = right.rbegin(); it != right.rend(); ++it)
                    cairo_line_to(cr, it->x, it->y);
                cairo_close_path(cr);
                cairo_fill(cr);
            };
            setRgb(cr, 70, 0, 4);
            poly(std::max(0.8, 0.9 * s));
            setRgb(cr, side == 1 ? 200 : 150, side == 1 ? 22 : 12, side == 1 ? 24 : 14);
            poly(0);
            // A highlight along the near edge of the horn.
            P2 a = v.project(bezier(base, ctrl, tip, 0.25)), b = v.project(bezier(base, ctrl, tip, 0.8));
            setRgb(cr, 255, 130, 110, side == 1 ? 0.8 : 0.4);
            cairo_set_line_width(cr, std::max(0.6, R * 0.05 * s));
            cairo_move_to(cr, a.x - R * 0.05 * s, a.y);
            cairo_line_to(cr, b.x - R * 0.03 * s, b.y);
            cairo_stroke(cr);
        }});
    }

    // The ball with its painted face.
    items.push_back({v.depth(B), [=](cairo_t* cr) {
        P2 c = v.project(B);
        double rx = R * h.squashX * s, ry = R * h.squashY * s;
        setRgb(cr, 60, 0, 4);
        ellipsePath(cr, c, rx + std::max(0.8, 0.9 * s), ry + std::max(0.8, 0.9 * s));
        cairo_fill(cr);
        // The bright spot sits up and to the left of the middle while the outer circle stays
        // centred, which makes the flat ellipse look like a lit ball.
        cairo_pattern_t* g = cairo_pattern_create_radial(c.x - rx * 0.38, c.y - ry * 0.42, rx * 0.05, c.x, c.y, rx * 1.05);
        cairo_pattern_add_color_stop_rgb(g, 0.0, 1.0, 0.72, 0.64);
        cairo_pattern_add_color_stop_rgb(g, 0.18, 0.98, 0.28, 0.22);
        cairo_pattern_add_color_stop_rgb(g, 0.62, 0.84, 0.08, 0.09);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 0.42, 0.01, 0.03);
        cairo_set_source(cr, g);
        ellipsePath(cr, c, rx, ry);
        cairo_fill(cr);
        cairo_pattern_destroy(g);

        // Face: two eyes and a wide grin, painted on the front of the ball. They are set
        // wide, far enough round the ball that from the side the near eye faces the viewer
        // and the grin reaches back to its corner: the side view shows an eye over a smile,
        // not a sliver on the ball's edge.
        auto visible = [&](double lat, double lon) { return facing(v, normal(lat, lon)); };
        for (double sz : {-1.0, 1.0}) {
            double lat = 0.34, lon = 0.52 * sz;
            double f = visible(lat, lon);
            if (f <= 0.05)
                continue;
            P2 e = v.project(surface(lat, lon));
            // The pupil looks ahead: toward the screen side the ball's front turns to.
            double look = std::cos(v.yaw);
            double a = R * 0.15 * s;
            double w = a * std::max(0.35, f);
            setRgb(cr, 60, 0, 4);
            ellipsePath(cr, e, w + std::max(0.6, 0.5 * s), a * 1.3 + std::max(0.6, 0.5 * s));
            cairo_fill(cr);
            setRgb(cr, 252, 248, 240);
            ellipsePath(cr, e, w, a * 1.3);
            cairo_fill(cr);
            setRgb(cr, 20, 0, 0);
            ellipsePath(cr, {e.x + w * 0.35 * look, e.y + a * 0.15}, w * 0.6, a * 0.75);
            cairo_fill(cr);
        }
        // The grin is an open mouth, a dark crescent with a row of teeth under its upper
        // lip: a shape with area, which still reads where the ball's curve squeezes it.
        auto mouth = [&](double upper, double lower) {
            std::vector<P2> top, bottom;
            for (int i = 0; i <= 30; ++i) {
                double lon = -0.95 + 1.9 * i / 30.0;
                // The curve is 1 at the middle and about 0.1 at the corners. For the dark mouth
                // the middle runs from latitude -0.20 to -0.54, while at the corners the lips
                // almost meet.
                double curve = std::cos(lon * 1.55);
                double latTop = -0.08 - upper * curve, latBottom = -0.08 - lower * curve;
                // Points beyond the ball's edge are left out, so from the side the grin ends where
                // the surface turns away. If none remain, nothing is drawn.
                if (visible((latTop + latBottom) / 2, lon) <= 0.05)
                    continue;
                top.push_back(v.project(surface(latTop, lon)));
                bottom.push_back(v.project(surface(latBottom, lon)));
            }
            if (top.empty())
                return;
            cairo_move_to(cr, top[0].x, top[0].y);
            for (const P2& q : top)
                cairo_line_to(cr, q.x, q.y);
            // Walks the lower lip backwards, so the outline runs once around the mouth instead of
            // crossing itself.
            for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
                cairo_line_to(cr, it->x, it->y);
            cairo_close_path(cr);
            cairo_fill(cr);
        };
        setRgb(cr, 40, 0, 0);
        mouth(0.12, 0.46);
        setRgb(cr, 250, 245, 232);
        // The teeth use a narrower band, 0.15 to 0.25 inside the mouth's 0.12 to 0.46, and are
        // painted second so that dark shows above and below them.
        mouth(0.15, 0.25);
    }});
}

// Takes the list by value, so sorting does not reorder the caller's own. The sort is stable: items
// of equal depth keep the order in which they were added, and the picture does not vary between
// runs.
void drawItems(cairo_t* cr, std::vector<Item> items) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    for (auto& it : items) {
        // Colours, line widths and caps set by one item do not carry over to the next. The path is
        // not part of the saved state, so every item has to end with a fill or stroke that empties
        // it.
        cairo_save(cr);
        it.draw(cr);
        cairo_restore(cr);
    }
}

} // namespace artgen
