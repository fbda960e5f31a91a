// The actor strips: the space hopper bounce, the jog and the turn, drawn
// facing right and mirrored for the leftward states.

#include "Art.h"
#include "Figures.h"
#include "Rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSideYaw = 0.28; // a quarter turn toward the viewer shows both sides' limbs

// One moment of the bounce: how high the ball is, how squashed or stretched,
// and how far the rider's upper body lags behind the ball's motion.
struct Bounce {
    double height = 0;  ///< ball bottom above the ground
    double squash = 0;  ///< 0..~0.25 while pressed on the ground
    double stretch = 0; ///< 0..~0.1 while moving fast in the air
    double lag = 0;     ///< upper body left behind: negative when the ball rises
    double flight = 0;  ///< 0 on the ground, 1 at the top of the hop
};

constexpr double kHopHeight = 13.0;
constexpr double kContact = 1.3 / 16.0; // a little over one frame either side of frame 0

double airHeight(double p) {
    p -= std::floor(p);
    if (p < kContact || p > 1 - kContact)
        return 0;
    double u = (p - kContact) / (1 - 2 * kContact);
    return kHopHeight * 4 * u * (1 - u);
}

Bounce bounceAt(double p) {
    Bounce b;
    p -= std::floor(p);
    b.height = airHeight(p);
    double framesFromContact = std::min(p, 1 - p) * 16;
    if (framesFromContact < 1.6)
        b.squash = 0.26 * std::cos(kPi / 2 * framesFromContact / 1.6);
    if (b.height > 0) {
        double u = (p - kContact) / (1 - 2 * kContact);
        b.stretch = 0.1 * std::pow(std::abs(2 * u - 1), 3);
    }
    b.lag = airHeight(p - 0.07) - b.height;
    b.flight = b.height / kHopHeight;
    return b;
}

Hopper ballFor(const Bounce& b, double x) {
    Hopper h;
    h.radius = 20;
    h.squashY = 1 - b.squash + b.stretch;
    h.squashX = 1 + 0.75 * b.squash - 0.45 * b.stretch;
    h.centre = {x, b.height + h.radius * h.squashY, 0};
    return h;
}

Pose riderOn(const Hopper& h, const Bounce& b, const Dimensions& d) {
    Pose p;
    const double sideSign[2] = {-1.0, 1.0};
    const V3 top = h.top();
    p.pelvis = top + V3{-6.0, 2.0, 0};
    double lean = 0.38 + 0.9 * b.squash - 0.04 * b.lag;
    double spine = d.spine * (1 - 0.35 * b.squash);
    p.chest = p.pelvis + V3{std::sin(lean) * spine, std::cos(lean) * spine + 0.25 * b.lag, 0};
    p.headPitch = 0.12 + 0.9 * b.squash + 0.025 * b.lag;
    p.head = p.chest + V3{2.2 + 3 * b.squash, d.neck + d.skull * 0.95 + 0.2 * b.lag, 0};
    p.jaw = 0.25 + 0.6 * b.flight;
    for (int s = 0; s < 2; ++s) {
        double z = sideSign[s];
        p.shoulder[s] = p.chest + V3{-0.5, -2.2, z * d.shoulderHalf};
        V3 grip = h.hornTip(s) + V3{-0.6, 0.8, 0};
        p.hand[s] = grip;
        p.elbow[s] = solveLimb(p.shoulder[s], p.hand[s], d.upperArm, d.forearm,
                               p.shoulder[s] + V3{-2, -10, z * 12});
        p.fingertip[s] = p.hand[s] + V3{2.6, -1.8, 0};
        p.hip[s] = p.pelvis + V3{0.6, -0.6, z * d.hipHalf};
        double bottom = h.centre.y - h.radius * h.squashY;
        V3 foot{h.centre.x + h.radius * 0.3 + 3.0 * b.flight, bottom + 2.0 + 5.0 * b.flight,
                z * h.radius * h.squashX * 0.95};
        p.ankle[s] = foot;
        p.knee[s] = solveLimb(p.hip[s], p.ankle[s], d.thigh, d.shin, p.hip[s] + V3{26, 16, z * 22});
        p.toe[s] = p.ankle[s] + V3{d.foot * 0.9, -1.4, z * 1.5};
    }
    return p;
}

void drawRiderOnHopper(Canvas& c, const View& v, const Bounce& b) {
    Dimensions d;
    Hopper h = ballFor(b, 0);
    std::vector<Item> items;
    addHopper(items, v, h);
    addSkeleton(items, v, riderOn(h, b, d), d);
    drawItems(c.cr(), std::move(items));
}

void drawHopperFrame(Canvas& c, int x0, const View& base, const Bounce& b) {
    View v = base;
    v.ox += x0;
    drawRiderOnHopper(c, v, b);
}

// The run: legs swing half a cycle apart, arms against the legs, the body
// lowest at each footfall and highest between them.
Pose jogPose(double phase, const Dimensions& d) {
    Pose p;
    const double phi = 2 * kPi * phase;
    auto dir = [](double a) { return V3{std::sin(a), -std::cos(a), 0}; };
    const double sideSign[2] = {-1.0, 1.0};
    p.pelvis = {0, 0, 0};
    double minY = 1e9;
    for (int s = 0; s < 2; ++s) {
        double ph = phi + s * kPi;
        double thigh = 0.55 * std::sin(ph);
        double flex = 0.3 + 1.35 * std::pow(std::max(0.0, std::cos(ph + 0.55)), 1.3);
        p.hip[s] = p.pelvis + V3{0, -0.5, sideSign[s] * d.hipHalf};
        p.knee[s] = p.hip[s] + dir(thigh) * d.thigh;
        p.ankle[s] = p.knee[s] + dir(thigh - flex) * d.shin;
        // The foot stays square to the shin, flattening a little when it meets the ground.
        double shinAngle = thigh - flex;
        double footAngle = shinAngle + kPi / 2 - 0.15 + 0.25 * std::max(0.0, -std::sin(ph));
        p.toe[s] = p.ankle[s] + V3{std::sin(footAngle), -std::cos(footAngle), 0} * d.foot;
        minY = std::min({minY, p.ankle[s].y - 1.5, p.toe[s].y});
    }
    // Feet on the ground at the footfalls, a short float between them.
    double lift = 1.8 * std::max(0.0, std::sin(2 * phi - 0.3));
    V3 shift{0, -minY + 0.5 + lift, 0};
    p.pelvis = p.pelvis + shift;
    for (int s = 0; s < 2; ++s) {
        p.hip[s] = p.hip[s] + shift;
        p.knee[s] = p.knee[s] + shift;
        p.ankle[s] = p.ankle[s] + shift;
        p.toe[s] = p.toe[s] + shift;
    }
    const double lean = 0.2;
    p.chest = p.pelvis + V3{std::sin(lean), std::cos(lean), 0} * d.spine;
    p.head = p.chest + V3{2.6, d.neck + d.skull * 0.95, 0} + V3{0, 0.4 * std::cos(2 * phi), 0};
    p.headPitch = -0.05;
    p.jaw = 0.35 + 0.2 * std::sin(2 * phi);
    // Each arm swings against the leg of its side: back past the hip while that leg
    // reaches forward, forward to the chest while it pushes off behind. The elbow opens
    // as the arm swings back and closes as it comes forward, so the hand travels from
    // behind the hip to in front of the chest and the swing reads at a glance.
    for (int s = 0; s < 2; ++s) {
        double ph = phi + s * kPi;
        double swing = -std::sin(ph);
        double arm = -0.15 + 0.9 * swing;
        double elbow = 1.35 + 0.3 * swing;
        p.shoulder[s] = p.chest + V3{-0.5, -2.2, sideSign[s] * d.shoulderHalf};
        p.elbow[s] = p.shoulder[s] + dir(arm) * d.upperArm;
        V3 fore = dir(arm + elbow);
        p.hand[s] = p.elbow[s] + fore * d.forearm;
        p.fingertip[s] = p.hand[s] + fore * 3.2;
    }
    return p;
}

// The jogger is the tiles' figure with a slightly smaller skull.
Dimensions jogDimensions() {
    Dimensions d = figureDimensions();
    d.skull = 9;
    return d;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

// The turn: the rider and hopper rotate through the front view while making
// one small hop on the spot; yaw0 and yaw1 are the start and end views.
void drawTurnFrame(Canvas& c, int x0, int f, double yaw0, double yaw1) {
    double u = (f + 0.5) / 16.0;
    Bounce b;
    b.height = 9.0 * 4 * u * (1 - u);
    double framesFromEnd = std::min(u, 1 - u) * 16;
    b.squash = framesFromEnd < 1.5 ? 0.18 * std::cos(kPi / 2 * framesFromEnd / 1.5) : 0.0;
    b.flight = b.height / 9.0;
    b.lag = 9.0 * 4 * (u - 0.06) * (1 - u + 0.06) - b.height;
    View v;
    v.yaw = yaw0 + (yaw1 - yaw0) * smooth(u);
    v.ox = 40 + x0;
    v.oy = 122;
    drawRiderOnHopper(c, v, b);
}

Sprite strip(int frameW, int frames, int height, const std::function<void(Canvas&, int, int)>& drawFrame) {
    Canvas c(frameW * frames, height);
    for (int f = 0; f < frames; ++f) {
        cairo_save(c.cr());
        cairo_rectangle(c.cr(), f * frameW, 0, frameW, height);
        cairo_clip(c.cr());
        drawFrame(c, f * frameW, f);
        cairo_restore(c.cr());
    }
    return toSprite(c, Palette::shared());
}

// Mirrors a strip frame by frame, so frame order stays the same.
Picture mirrorFrames(const Picture& p, int frameW) {
    Picture m = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int f = x / frameW, fx = x % frameW;
            m.at(x, y) = p.at(f * frameW + frameW - 1 - fx, y);
        }
    return m;
}

} // namespace

void addHopperRider(std::vector<Item>& items, const View& v, double phase) {
    Dimensions d;
    Bounce b = bounceAt(phase);
    Hopper h = ballFor(b, 0);
    addHopper(items, v, h);
    addSkeleton(items, v, riderOn(h, b, d), d);
}

void addJogger(std::vector<Item>& items, const View& v, double phase) {
    Dimensions d = jogDimensions();
    addSkeleton(items, v, jogPose(phase, d), d);
}

std::vector<Art> drawSprites() {
    std::vector<Art> out;
    View hopView;
    hopView.yaw = kSideYaw;
    hopView.ox = 40;
    hopView.oy = 122;
    Sprite right = strip(80, 16, 125, [&](Canvas& c, int x0, int f) { drawHopperFrame(c, x0, hopView, bounceAt(f / 16.0)); });
    out.push_back({"imgView2", right.view, 80});
    out.push_back({"imgMask2", right.mask, 80});
    out.push_back({"imgView1", mirrorFrames(right.view, 80), 80});
    out.push_back({"imgMask1", mirrorFrames(right.mask, 80), 80});

    Dimensions jd = jogDimensions();
    Sprite jog = strip(90, 19, 115, [&](Canvas& c, int x0, int f) {
        View v;
        v.yaw = kSideYaw;
        v.ox = 45 + x0;
        v.oy = 113;
        std::vector<Item> items;
        addSkeleton(items, v, jogPose(f / 19.0, jd), jd);
        drawItems(c.cr(), std::move(items));
    });
    out.push_back({"imgView6", jog.view, 90});
    out.push_back({"imgMask6", jog.mask, 90});
    out.push_back({"imgView5", mirrorFrames(jog.view, 90), 90});
    out.push_back({"imgMask5", mirrorFrames(jog.mask, 90), 90});

    // State 9 turns from rightward to leftward, state 8 the other way; both
    // turn through the front view so the hopper's face comes round.
    Sprite toLeft = strip(100, 16, 125, [&](Canvas& c, int x0, int f) { drawTurnFrame(c, x0, f, kSideYaw, kPi - kSideYaw); });
    Sprite toRight = strip(100, 16, 125, [&](Canvas& c, int x0, int f) { drawTurnFrame(c, x0, f, kPi - kSideYaw, kSideYaw); });
    out.push_back({"imgView9", toLeft.view, 100});
    out.push_back({"imgMask9", toLeft.mask, 100});
    out.push_back({"imgView8", toRight.view, 100});
    out.push_back({"imgMask8", toRight.mask, 100});
    return out;
}

} // namespace artgen
