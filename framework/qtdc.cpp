/*
 * QtDc carries out a device-context style drawing interface on a QPainter. Each do method maps
 * logical points to device pixels (lpToDp, toDevice), resets the painter to the transform it held
 * when set up (base_), and draws in device pixels. The current pen and brush are turned into Qt
 * objects by applyPen and applyBrush just before each draw, because fill steps set NoPen and
 * strokes set NoBrush. When the painter paints a QImage, that image is kept, so that pixels and
 * flood fill can read and write its memory directly. MemoryDc owns a black RGB32 image and a QtDc
 * that paints it.
 */
#include "qtdc.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "cp1252.h"
#include "gdifont.h"

namespace fw {

// Only red, green and blue are taken; the QColor stays opaque.
QColor to_qcolor(Colorref c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

namespace {
QPolygon to_polygon(std::span<const Point> pts) {
    QPolygon poly(static_cast<int>(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i) poly.setPoint(static_cast<int>(i), pts[i].x, pts[i].y);
    return poly;
}

Qt::BrushStyle hatch_style(Hatch h) {
    switch (h) {
        case Hatch::Horizontal:
            return Qt::HorPattern;
        case Hatch::Vertical:
            return Qt::VerPattern;
        case Hatch::FDiagonal:
            return Qt::BDiagPattern;  // "\" in device space with y down
        // Mirrored for the same reason as FDiagonal: Qt's forward diagonal is GDI's backward one
        // with y down.
        case Hatch::BDiagonal:
            return Qt::FDiagPattern;
        case Hatch::Cross:
            return Qt::CrossPattern;
        case Hatch::DiagCross:
            return Qt::DiagCrossPattern;
    }
    // Reached only for a value outside the enumeration.
    return Qt::SolidPattern;
}

// Dash patterns of one-pixel styled pens, in pixels on and off.
QList<qreal> dashes(PenStyle s) {
    // Only one-pixel cosmetic pens use these; applyPen draws wider pens solid whatever their
    // style.
    switch (s) {
        case PenStyle::Dash:
            return {18, 6};
        case PenStyle::Dot:
            return {3, 3};
        case PenStyle::DashDot:
            return {9, 6, 3, 6};
        case PenStyle::DashDotDot:
            return {9, 3, 3, 3, 3, 3};
        default:
            return {};
    }
}
}  // namespace

// This relies on owned_ being declared before p_, since members are initialised in declaration
// order. A QtDc made on a device owns the painter, and destroying it ends the painting.
QtDc::QtDc(QPaintDevice* device) : owned_(std::make_unique<QPainter>(device)), p_(owned_.get()) { setUp(); }

// The painter is borrowed: the caller keeps it alive for as long as this QtDc.
QtDc::QtDc(QPainter& painter) : p_(&painter) { setUp(); }

QtDc::~QtDc() = default;

void QtDc::setUp() {
    QPaintDevice* d = p_->device();
    // image_ is set only when the device is a QImage; the direct pixel and flood fill paths need
    // it.
    if (d != nullptr && d->devType() == QInternal::Image) image_ = static_cast<QImage*>(d);
    // Every draw sets this transform back first, so a transform left on a borrowed painter cannot
    // move later drawing.
    base_ = p_->transform();
    // Without antialiasing, lines and fills land on whole pixels, as the pixel arithmetic in the
    // draw methods assumes; text stays smooth.
    p_->setRenderHint(QPainter::Antialiasing, false);
    p_->setRenderHint(QPainter::TextAntialiasing, true);
}

DeviceInfo QtDc::device() const {
    const QPaintDevice* d = p_->device();
    // A painter with no device reports a zeroed DeviceInfo.
    if (d == nullptr) return {};
    return {d->width(), d->height(), static_cast<double>(d->logicalDpiX()), static_cast<double>(d->logicalDpiY())};
}

void QtDc::applyPen() {
    const Pen& pen = this->pen();
    if (pen.style == PenStyle::Null) {
        p_->setPen(Qt::NoPen);
        return;
    }
    // A width of 1 gives a cosmetic pen with flat caps, so a line ends on its last pixel and may
    // be dashed. Wider pens are round at their ends and joins.
    const int w = devicePenWidth();
    QPen q(to_qcolor(pen.color));
    q.setWidth(w);
    if (w == 1) {
        q.setCosmetic(true);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
        if (pen.style != PenStyle::Solid) q.setDashPattern(dashes(pen.style));
    } else {
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    p_->setPen(q);
}

void QtDc::applyBrush() {
    const Brush& b = brush();
    switch (b.style) {
        case BrushStyle::Null:
            p_->setBrush(Qt::NoBrush);
            break;
        case BrushStyle::Solid:
            p_->setBrush(to_qcolor(b.color));
            break;
        case BrushStyle::Hatched:
            p_->setBrush(QBrush(to_qcolor(b.color), hatch_style(b.hatch)));
            break;
    }
}

void QtDc::strokeDevice(const QPolygon& poly, bool closed) {
    if (pen().style == PenStyle::Null) return;
    p_->setTransform(base_);
    // NoBrush makes drawPolygon of a closed outline stroke only.
    p_->setBrush(Qt::NoBrush);
    // For a dashed one-pixel pen on an opaque background, a solid stroke in the background colour
    // goes under the dashes, so that the gaps show that colour.
    if (pen().style != PenStyle::Solid && devicePenWidth() == 1 && bkMode() == BkMode::Opaque) {
        QPen under(to_qcolor(bkColor()));
        under.setWidth(1);
        under.setCosmetic(true);
        under.setCapStyle(Qt::FlatCap);
        p_->setPen(under);
        closed ? p_->drawPolygon(poly) : p_->drawPolyline(poly);
    }
    applyPen();
    closed ? p_->drawPolygon(poly) : p_->drawPolyline(poly);
}

void QtDc::doLine(Point from, Point to) {
    const Point a = lpToDp(from), b = lpToDp(to);
    // A line that maps to a single device point draws nothing.
    if (a == b) return;
    QPolygon line;
    line << QPoint(a.x, a.y) << QPoint(b.x, b.y);
    strokeDevice(line, false);
}

void QtDc::doPolyline(std::span<const Point> points) {
    QPolygon poly;
    for (const Point& p : points) {
        const Point d = lpToDp(p);
        poly << QPoint(d.x, d.y);
    }
    strokeDevice(poly, false);
}

void QtDc::doPolygon(std::span<const Point> points) {
    std::vector<Point> dev;
    dev.reserve(points.size());
    for (const Point& p : points) dev.push_back(lpToDp(p));
    const QPolygon poly = to_polygon(dev);
    p_->setTransform(base_);
    // The fill is drawn without a pen before the outline, so the outline lies over it and is not
    // covered.
    if (brush().style != BrushStyle::Null) {
        p_->setPen(Qt::NoPen);
        applyBrush();
        p_->drawPolygon(poly, polyFillMode() == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    }
    strokeDevice(poly, true);
}

void QtDc::doRectangle(const Rect& r) {
    const Rect d = toDevice(r);
    const int w = d.width(), h = d.height();
    // toDevice may give an empty or inverted box; nothing is drawn then.
    if (w <= 0 || h <= 0) return;
    p_->setTransform(base_);
    // The fill covers w-1 by h-1 pixels from the top-left corner. For a device box of 0,0,10,5 the
    // fill is QRect(0,0,9,4) and the outline runs through (0,0), (9,0), (9,4) and (0,4). A box one
    // pixel wide or high has no fill.
    if (brush().style != BrushStyle::Null && w > 1 && h > 1) {
        p_->setPen(Qt::NoPen);
        applyBrush();
        p_->drawRect(QRect(d.left, d.top, w - 1, h - 1));
    }
    if (pen().style != PenStyle::Null) {
        QPolygon outline;
        outline << QPoint(d.left, d.top) << QPoint(d.right - 1, d.top) << QPoint(d.right - 1, d.bottom - 1)
                << QPoint(d.left, d.bottom - 1);
        strokeDevice(outline, true);
    }
}

void QtDc::doEllipse(const Rect& r) {
    const Rect d = toDevice(r);
    const int w = d.width(), h = d.height();
    if (w <= 0 || h <= 0) return;
    p_->setTransform(base_);
    if (brush().style != BrushStyle::Null && w > 1 && h > 1) {
        // The pixels whose centres lie inside the ellipse of the box less
        // its last column and row; the outline, when there is one, covers
        // the rest.
        // Under an outline the fill reaches it (the ellipse of the whole
        // box), so that no gap stays.
        const double grow = pen().style == PenStyle::Null ? 0.0 : 0.5;
        // For a 5 by 5 box at 0,0 with an outline: grow is 0.5, rx = ry = 2.5 and cx = 2.5. Row 0
        // gives v = -0.8 and half = 1.5, so x0 = ceil(0.5) = 1 and x1 = floor(3.5) = 3: the fill
        // covers columns 1 to 3.
        const double rx = (w - 1) / 2.0 + grow, ry = (h - 1) / 2.0 + grow;
        const double cx = d.left + rx, cy = d.top + ry;
        QBrush fill = brush().style == BrushStyle::Solid ? QBrush(to_qcolor(brush().color))
                                                         : QBrush(to_qcolor(brush().color), hatch_style(brush().hatch));
        // With an outline the rows reach bottom-1, the outline's last row; without one they stop
        // at bottom-2, matching the w-1 by h-1 box.
        for (int y = d.top; y <= d.bottom - (grow > 0 ? 1 : 2); ++y) {
            const double v = (y + 0.5 - cy) / ry;
            if (std::abs(v) > 1) continue;
            const double half = rx * std::sqrt(1 - v * v);
            const int x0 = static_cast<int>(std::ceil(cx - half - 0.5));
            const int x1 = static_cast<int>(std::floor(cx + half - 0.5));
            if (x1 >= x0) p_->fillRect(QRect(x0, y, x1 - x0 + 1, 1), fill);
        }
    }
    if (pen().style != PenStyle::Null) {
        applyPen();
        p_->setBrush(Qt::NoBrush);
        // The outline uses the same w-1 by h-1 rectangle as doRectangle's fill, with the cosmetic
        // pen from applyPen.
        p_->drawEllipse(QRect(d.left, d.top, w - 1, h - 1));
    }
}

void QtDc::doChord(const Rect& r, Point start, Point end) {
    // chordOutline's points go to the painter unmapped, after it is reset to base_, so they are
    // taken as device pixels.
    const QPolygon poly = to_polygon(chordOutline(r, start, end));
    p_->setTransform(base_);
    if (brush().style != BrushStyle::Null) {
        p_->setPen(Qt::NoPen);
        applyBrush();
        p_->drawPolygon(poly);
    }
    strokeDevice(poly, true);
}

void QtDc::doPattern(const Rect& r, PatternOp op) {
    const Rect d = toDevice(r);
    if (d.width() <= 0 || d.height() <= 0) return;
    const QRect q(d.left, d.top, d.width(), d.height());
    p_->setTransform(base_);
    switch (op) {
        case PatternOp::Blackness:
            p_->fillRect(q, Qt::black);
            return;
        case PatternOp::Whiteness:
            p_->fillRect(q, Qt::white);
            return;
        case PatternOp::DstInvert:
            // NotDestination with any source turns each pixel into its inverse. The composition
            // mode is set back afterwards, because the painter is shared with every later draw.
            p_->setCompositionMode(QPainter::RasterOp_NotDestination);
            p_->fillRect(q, Qt::white);
            p_->setCompositionMode(QPainter::CompositionMode_SourceOver);
            return;
        case PatternOp::PatInvert:
            // Only the brush colour is XORed; a hatch pattern is not used here.
            if (brush().style == BrushStyle::Null) return;
            p_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p_->fillRect(q, to_qcolor(brush().color));
            p_->setCompositionMode(QPainter::CompositionMode_SourceOver);
            return;
        case PatternOp::PatCopy:
            break;
    }
    const Brush& b = brush();
    if (b.style == BrushStyle::Null) return;
    if (b.style == BrushStyle::Hatched) {
        // An opaque background first fills the spaces between the hatch lines with the background
        // colour.
        if (bkMode() == BkMode::Opaque) p_->fillRect(q, to_qcolor(bkColor()));
        p_->fillRect(q, QBrush(to_qcolor(b.color), hatch_style(b.hatch)));
        return;
    }
    p_->fillRect(q, to_qcolor(b.color));
}

void QtDc::doPixels(std::span<const Point> points, Colorref c) {
    const QRgb rgb = to_qcolor(c).rgb();
    // A pixel is as large as a pixel of the screen: on a printer or a fine
    // image a square of the device's pixels, so that a point of a plot shows
    // on paper as it does in its window.
    const DeviceInfo info = device();
    // The side of a point's square is the device's dpi over the screen's, rounded, and at least 1:
    // at twice the screen's dpi a point becomes 2 by 2 device pixels.
    const int size = std::max(1, static_cast<int>(std::lround(std::max(info.dpiX, info.dpiY) / kScreenDpi)));
    // Writing pixels directly needs an image whose pixels are one 32-bit QRgb each, no clip, and
    // no transform, since all of these would be bypassed.
    const bool direct = image_ != nullptr && !p_->hasClipping() && base_.isIdentity() &&
                        (image_->format() == QImage::Format_RGB32 || image_->format() == QImage::Format_ARGB32 ||
                         image_->format() == QImage::Format_ARGB32_Premultiplied);
    if (direct) {
        // Straight into the picture: the mapping as two linear functions.
        const int w = image_->width(), h = image_->height();
        // bytesPerLine may include padding, so the row step is counted in pixels from it rather
        // than taken from the width.
        const qsizetype stride = image_->bytesPerLine() / 4;
        auto* bits = reinterpret_cast<QRgb*>(image_->bits());
        const auto put = [&](int x, int y) {
            if (size == 1) {
                // The unsigned casts also reject negative coordinates in the same test.
                if (static_cast<unsigned>(x) < static_cast<unsigned>(w) &&
                    static_cast<unsigned>(y) < static_cast<unsigned>(h))
                    bits[y * stride + x] = rgb;
                return;
            }
            // A square that overlaps an edge of the image is cut to the image.
            for (int py = std::max(0, y); py < std::min(h, y + size); ++py)
                for (int px = std::max(0, x); px < std::min(w, x + size); ++px) bits[py * stride + px] = rgb;
        };
        if (mapMode() == MapMode::Text) {
            // In this mode the mapping is taken as a plain offset, viewport origin less window
            // origin, which saves an lpToDp call for each point.
            const int ox = viewportOrg().x - windowOrg().x, oy = viewportOrg().y - windowOrg().y;
            for (const Point& p : points) put(p.x + ox, p.y + oy);
        } else {
            for (const Point& p : points) {
                const Point d = lpToDp(p);
                put(d.x, d.y);
            }
        }
        return;
    }
    // The painter's path also respects clipping and transforms.
    p_->setTransform(base_);
    if (size == 1) {
        QPolygon poly(static_cast<int>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point d = lpToDp(points[i]);
            poly.setPoint(static_cast<int>(i), d.x, d.y);
        }
        QPen q(to_qcolor(c));
        q.setWidth(1);
        q.setCosmetic(true);
        p_->setPen(q);
        p_->drawPoints(poly);
        return;
    }
    QList<QRect> squares;
    squares.reserve(static_cast<qsizetype>(points.size()));
    for (const Point& p : points) {
        const Point d = lpToDp(p);
        squares.append(QRect(d.x, d.y, size, size));
    }
    p_->setPen(Qt::NoPen);
    p_->setBrush(to_qcolor(c));
    p_->drawRects(squares);
}

bool QtDc::doFloodFill(Point lp, Colorref c, FloodFillMode mode) {
    // Flood fill needs the image's own pixels; on any other device, or under a transform, it draws
    // nothing and returns false.
    if (image_ == nullptr || !base_.isIdentity()) return false;
    const Point s = lpToDp(lp);
    const int w = image_->width(), h = image_->height();
    if (s.x < 0 || s.y < 0 || s.x >= w || s.y >= h) return false;
    // Alpha is masked off on both sides, so only red, green and blue are compared.
    const QRgb key = to_qcolor(c).rgb() & 0xFFFFFF;
    const QImage& img = *image_;
    auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF; };
    // A pixel belongs to the area: not the border colour, or the surface colour.
    auto inside = [&](int x, int y) { return mode == FloodFillMode::Border ? pixel(x, y) != key : pixel(x, y) == key; };
    if (!inside(s.x, s.y)) return false;
    // One byte per pixel marks the pixels already taken, so that no span is visited twice.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Spans are collected first and painted only at the end, so the fill never changes the pixels
    // that the search still reads.
    std::vector<QRect> spans;
    std::vector<Point> stack{s};
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        if (seen[static_cast<std::size_t>(p.y) * w + p.x] || !inside(p.x, p.y)) continue;
        int x0 = p.x, x1 = p.x;
        while (x0 > 0 && !seen[static_cast<std::size_t>(p.y) * w + x0 - 1] && inside(x0 - 1, p.y)) --x0;
        while (x1 < w - 1 && !seen[static_cast<std::size_t>(p.y) * w + x1 + 1] && inside(x1 + 1, p.y)) ++x1;
        for (int x = x0; x <= x1; ++x) seen[static_cast<std::size_t>(p.y) * w + x] = 1;
        spans.emplace_back(x0, p.y, x1 - x0 + 1, 1);
        // One seed is pushed for each run of unseen inside pixels in the rows above and below: a
        // row reading out-in-in-out-in under the span gets two seeds.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool run = false;
            for (int x = x0; x <= x1; ++x) {
                const bool in = !seen[static_cast<std::size_t>(ny) * w + x] && inside(x, ny);
                if (in && !run) stack.push_back({x, ny});
                run = in;
            }
        }
    }
    p_->setTransform(base_);
    QBrush fill = brush().style == BrushStyle::Solid     ? QBrush(to_qcolor(brush().color))
                  : brush().style == BrushStyle::Hatched ? QBrush(to_qcolor(brush().color), hatch_style(brush().hatch))
                                                         : QBrush();
    // With a null brush the area is still found and true is returned, but nothing is painted.
    if (fill.style() == Qt::NoBrush) return true;
    for (const QRect& r : spans) p_->fillRect(r, fill);
    return true;
}

void QtDc::doText(const TextRun& run) {
    p_->setTransform(base_);
    const QRect clip(run.deviceRect.left, run.deviceRect.top, run.deviceRect.width(), run.deviceRect.height());
    const bool clipped = run.hasRect && (run.options & text_out::kClipped) != 0;
    // The opaque box is filled before save(), and the clip set after it is dropped by restore(),
    // so neither the clip nor its state outlives this call.
    if (run.hasRect && (run.options & text_out::kOpaque) != 0) p_->fillRect(clip, to_qcolor(bkColor()));
    p_->save();
    if (clipped) p_->setClipRect(clip, Qt::IntersectClip);
    // Behind text without an opaque box, only the text's own cell takes the background colour.
    if (run.opaqueCell && (run.options & text_out::kOpaque) == 0) {
        const Rect& c = run.deviceCell;
        p_->fillRect(QRect(c.left, c.top, c.width(), c.height()), to_qcolor(bkColor()));
    }
    const QString text = fromCp1252(run.text);
    const QList<quint32> glyphs = run.font->raw().glyphIndexesForString(text);
    if (!glyphs.isEmpty()) {
        QList<QPointF> pos;
        pos.reserve(glyphs.size());
        // Each glyph is placed at a running x from the run's advances; glyphs beyond the last
        // advance share the last position.
        int x = run.deviceOrigin.x;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            pos.append(QPointF(x, run.deviceOrigin.y));
            if (static_cast<std::size_t>(i) < run.advances.size()) x += run.advances[static_cast<std::size_t>(i)];
        }
        QGlyphRun g;
        g.setRawFont(run.font->raw());
        g.setGlyphIndexes(glyphs);
        g.setPositions(pos);
        g.setUnderline(run.font->logFont().underline != 0);
        g.setStrikeOut(run.font->logFont().strikeOut != 0);
        // The pen carries the text colour for drawGlyphRun.
        p_->setPen(to_qcolor(textColor()));
        p_->drawGlyphRun(QPointF(0, 0), g);
    }
    p_->restore();
}

void QtDc::bitBlt(int x, int y, int w, int h, const QImage& src, int xs, int ys) {
    // Only the destination is mapped; the source rectangle is in the image's own pixels, and
    // drawImage scales when the two sizes differ.
    const Rect d = toDevice({x, y, x + w, y + h});
    p_->setTransform(base_);
    p_->drawImage(QRect(d.left, d.top, d.width(), d.height()), src, QRect(xs, ys, w, h));
}

// A size below 1 becomes 1, because the QImage must not be empty for the painter.
MemoryDc::MemoryDc(int width, int height) : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
    image_.fill(Qt::black);
    dc_ = std::make_unique<QtDc>(&image_);
}

// The QtDc, and with it the painter, goes first so that painting ends before image_ is destroyed,
// whatever order the members are declared in.
MemoryDc::~MemoryDc() { dc_.reset(); }

}  // namespace fw
