/*
 * Builds the two plot toolbars as tables of command id and tooltip, and gives each button a
 * picture drawn with QPainter on a grid of about 16 by 15 units. Small helpers (sign, arrow,
 * orbit, globe, magnifier, timeArrow) draw the shared parts, and each plus/minus or forward/back
 * pair is one routine called with a flag. addPlotToolbars fills the tables and registers each
 * picture under the same id that its toolbar entry uses, which is how a button finds its picture.
 * Entries with id 0 and empty text sit between the groups of buttons.
 */
#include "zelvo/graphics/plottoolbars.h"

#include <QPainter>
#include <QPainterPath>

#include "framework/ids.h"
#include "framework/toolicons.h"

namespace zelvo {

namespace {
// Shared colours: kInk for outlines and hands, kBlue for orbits, globes and the back-motion
// triangles, kGreen for the direction arrows, and kRed for the plus and minus signs.
const QColor kInk(30, 30, 30);
const QColor kBlue(40, 90, 200);
const QColor kGreen(20, 140, 60);
const QColor kRed(200, 40, 40);

// Draws a bar 5 units long centred on c, and for plus a second bar across it. Flat caps keep the
// two bars the same length.
void sign(QPainter& p, QPointF c, bool plus) {
    p.setPen(QPen(kRed, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(c.x() - 2.5, c.y()), QPointF(c.x() + 2.5, c.y()));
    if (plus) p.drawLine(QPointF(c.x(), c.y() - 2.5), QPointF(c.x(), c.y() + 2.5));
}

// Draws the shaft, then a filled triangular head whose tip lies 1.5 units past `to` and whose
// base, 2.5 units back, is 5 units wide. The pen is removed before the head so the head has no
// outline. The brush stays set on return, so later helpers set their own brush.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // d is the unit vector from `from` to `to`, and n is d turned a quarter circle; the head's
    // corners are built from both.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    QPolygonF head;
    head << to + d * 1.5 << to - d * 2.5 + n * 2.5 << to - d * 2.5 - n * 2.5;
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawPolygon(head);
}

// An orbit around the Sun with a body on it.
void orbit(QPainter& p) {
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 3.5, 10, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 190, 40));
    p.drawEllipse(QPointF(5, 7), 1.8, 1.8);
}

// Two filled triangles side by side, both pointing left.
void backMotion(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF a, b;
    a << QPointF(1, 7.5) << QPointF(8, 2.5) << QPointF(8, 12.5);
    b << QPointF(8, 7.5) << QPointF(15, 2.5) << QPointF(15, 12.5);
    p.drawPolygon(a);
    p.drawPolygon(b);
}

// The orbit picture, with a green arrow at the lower right for the body's motion and the sign at
// the upper right.
void velocity(QPainter& p, bool plus) {
    orbit(p);
    arrow(p, QPointF(9, 12.5), QPointF(14, 9), kGreen);
    sign(p, QPointF(12.5, 3), plus);
}
void velocityMinus(QPainter& p) { velocity(p, false); }
void velocityPlus(QPainter& p) { velocity(p, true); }

// A globe with its meridian and equator, turned as the arrow shows.
void globe(QPainter& p) {
    p.setPen(QPen(kBlue, 1));
    p.setBrush(QColor(190, 215, 250));
    p.drawEllipse(QRectF(1.5, 2.5, 10, 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 2.5, 4, 10));
    p.drawLine(QPointF(1.5, 7.5), QPointF(11.5, 7.5));
}
// The arrow under the globe points right for plus and left for minus.
void longitude(QPainter& p, bool plus) {
    globe(p);
    if (plus)
        arrow(p, QPointF(3, 14), QPointF(11, 14), kGreen);
    else
        arrow(p, QPointF(11, 14), QPointF(3, 14), kGreen);
    sign(p, QPointF(13.5, 3), plus);
}
void longitudeMinus(QPainter& p) { longitude(p, false); }
void longitudePlus(QPainter& p) { longitude(p, true); }
// The arrow to the right of the globe points up for plus and down for minus.
void latitude(QPainter& p, bool plus) {
    globe(p);
    if (plus)
        arrow(p, QPointF(14, 12), QPointF(14, 5), kGreen);
    else
        arrow(p, QPointF(14, 5), QPointF(14, 12), kGreen);
    sign(p, QPointF(13, 1.8), plus);
}
void latitudeMinus(QPainter& p) { latitude(p, false); }
void latitudePlus(QPainter& p) { latitude(p, true); }

// The sign sits at (6, 6), the centre of the 9-unit lens, and the thick round-capped handle runs
// down to the right.
void magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 13.5));
    sign(p, QPointF(6, 6), plus);
}
void scaleMinus(QPainter& p) { magnifier(p, false); }
void scalePlus(QPainter& p) { magnifier(p, true); }

// A plain red square with a dark red outline.
void stop(QPainter& p) {
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(kRed);
    p.drawRect(QRectF(3.5, 3, 9, 9));
}

// The track view: a window of the sky with a track, the Sun, the Moon and
// the time arrows.
void changeScale(QPainter& p) {
    // The dashed white square inside the blue sky stands for the new scale, and the yellow curve
    // is the track.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(40, 60, 170));
    p.drawRect(QRectF(0.5, 1.5, 14, 12));
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 4.5, 6, 6));
    p.setPen(QPen(QColor(250, 220, 60), 1.2));
    QPainterPath track;
    track.moveTo(1.5, 11);
    track.cubicTo(5, 6, 9, 9, 14, 3);
    p.drawPath(track);
}

void sun(QPainter& p) {
    p.setPen(QPen(QColor(230, 150, 0), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265 / 4;
        p.drawLine(QPointF(8 + 4.5 * std::cos(a), 7.5 + 4.5 * std::sin(a)),
                   QPointF(8 + 6.8 * std::cos(a), 7.5 + 6.8 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 50));
    p.drawEllipse(QPointF(8, 7.5), 3.5, 3.5);
}

// The crescent is the disc minus a slightly smaller disc moved up and to the right, so only a rim
// on the lower left is filled.
void moon(QPainter& p) {
    QPainterPath disc, bite;
    disc.addEllipse(QPointF(8, 7.5), 6, 6);
    bite.addEllipse(QPointF(11, 6), 5.5, 5.5);
    p.setPen(QPen(QColor(110, 110, 90), 1));
    p.setBrush(QColor(240, 235, 190));
    p.drawPath(disc.subtracted(bite));
}

// A clock face on the left for forward and on the right for backward, with two hands from its
// centre and a green time arrow along the bottom.
void timeArrow(QPainter& p, bool forward) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(forward ? 1.5 : 6.5, 1.5, 8, 8));
    p.drawLine(QPointF(forward ? 5.5 : 10.5, 5.5), QPointF(forward ? 5.5 : 10.5, 3));
    p.drawLine(QPointF(forward ? 5.5 : 10.5, 5.5), QPointF(forward ? 7.5 : 12.5, 5.5));
    if (forward)
        arrow(p, QPointF(3, 12.5), QPointF(13.5, 12.5), kGreen);
    else
        arrow(p, QPointF(13, 12.5), QPointF(2.5, 12.5), kGreen);
}
void timeBackward(QPainter& p) { timeArrow(p, false); }
void timeForward(QPainter& p) { timeArrow(p, true); }
}  // namespace

// The tables are keyed by toolbar id, and each entry is a command id with its tooltip text.
void addPlotToolbars(fw::ResourceTables& r) {
    using namespace cmd;
    r.toolbars[kOrbitToolbar] = {{kOrbitBackMotion, "Back motion"},
                                 {kOrbitVelocityMinus, "Velocity -"},
                                 {kOrbitVelocityPlus, "Velocity +"},
                                 {0, ""},
                                 {kOrbitLongitudeMinus, "Longitude -"},
                                 {kOrbitLongitudePlus, "Longitude +"},
                                 {kOrbitLatitudeMinus, "Latitude -"},
                                 {kOrbitLatitudePlus, "Latitude +"},
                                 {0, ""},
                                 {kOrbitScaleMinus, "Scale -"},
                                 {kOrbitScalePlus, "Scale +"},
                                 {0, ""},
                                 {kOrbitStop, "Stop"},
                                 {0, ""},
                                 {fw::ids::kHelp, "Help"},
                                 {fw::ids::kFilePrint, "Print"}};
    r.toolbars[kTraceToolbar] = {
        {kTraceChangeScale, "Change current scale"},  {0, ""}, {kTraceShowSun, "Display or hide Sun"},
        {kTraceShowMoon, "Display or hide Moon"},     {0, ""}, {kTraceTimeBackward, "Go backward by the time"},
        {kTraceTimeForward, "Go forward by the time"}};
    // Help and Print get no picture here; only the plot commands are drawn by this file.
    fw::register_tool_icon(kOrbitBackMotion, backMotion);
    fw::register_tool_icon(kOrbitVelocityMinus, velocityMinus);
    fw::register_tool_icon(kOrbitVelocityPlus, velocityPlus);
    fw::register_tool_icon(kOrbitLongitudeMinus, longitudeMinus);
    fw::register_tool_icon(kOrbitLongitudePlus, longitudePlus);
    fw::register_tool_icon(kOrbitLatitudeMinus, latitudeMinus);
    fw::register_tool_icon(kOrbitLatitudePlus, latitudePlus);
    fw::register_tool_icon(kOrbitScaleMinus, scaleMinus);
    fw::register_tool_icon(kOrbitScalePlus, scalePlus);
    fw::register_tool_icon(kOrbitStop, stop);
    fw::register_tool_icon(kTraceChangeScale, changeScale);
    fw::register_tool_icon(kTraceShowSun, sun);
    fw::register_tool_icon(kTraceShowMoon, moon);
    fw::register_tool_icon(kTraceTimeBackward, timeBackward);
    fw::register_tool_icon(kTraceTimeForward, timeForward);
}

}  // namespace zelvo
