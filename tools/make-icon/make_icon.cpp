// Draws the program's icon into the hicolor tree of packaging/icons:
// scalable/apps/motong-sum.svg and <N>x<N>/apps/motong-sum.png for the usual
// menu and launcher sizes. Built with the program but not installed; run it
// again when the drawing below changes:
//
//   QT_QPA_PLATFORM=offscreen build/bin/make_icon packaging/icons
//
// The argument is the folder that receives the tree (default: the current
// folder). The icon is shapes only, the Σ included, so no font is needed.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const QColor kGreen(0, 100, 60);
const QColor kGreenLight(0, 128, 78);
const QColor kGreenDark(0, 76, 45);

// Sizes below this get a plainer drawing snapped to whole pixels: the ruled
// lines would only blur into the Σ.
constexpr int kDetailedFrom = 32;

// The Σ as one outline: top bar, the two diagonals meeting in a point, bottom
// bar. The diagonals are kept parallel so the stroke has one width.
QPolygonF Sigma(qreal left, qreal top, qreal right, qreal bottom, qreal bar, qreal diagonal)
{
    const qreal midY = (top + bottom) / 2;
    const qreal tipX = left + (right - left) * 0.62; // the outer point of the chevron
    const qreal rise = midY - top;
    // Inner point: the slope depends on it, so settle it in a few rounds.
    qreal innerX = tipX - diagonal;
    for (int i = 0; i < 8; ++i) {
        const qreal slope = (innerX - left) / rise;
        innerX = tipX - diagonal * std::sqrt(1 + slope * slope);
    }
    const qreal slope = (innerX - left) / rise;
    // Where the inner edge of each diagonal meets its bar.
    const qreal barEndX = tipX - slope * (rise - bar);
    return QPolygonF({{left, top},
                      {right, top},
                      {right, top + bar},
                      {barEndX, top + bar},
                      {tipX, midY},
                      {barEndX, bottom - bar},
                      {right, bottom - bar},
                      {right, bottom},
                      {left, bottom},
                      {innerX, midY}});
}

// Paints the icon into the square (0, 0, size, size) of the painter.
void Paint(QPainter& p, int size)
{
    const bool detailed = size >= kDetailedFrom;
    const qreal s = size;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // The tile: a rounded square, a little lighter at the top.
    const qreal inset = detailed ? std::round(s / 32) : 0;
    const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, kGreenLight);
    fill.setColorAt(1, kGreenDark);
    p.setBrush(detailed ? QBrush(fill) : QBrush(kGreen));
    const qreal radius = tile.width() * 0.19;
    p.drawRoundedRect(tile, radius, radius);

    if (!detailed) {
        // Only a large Σ, its bars on whole pixels.
        const qreal bar = std::max<qreal>(2, std::round(s / 8));
        const qreal left = std::round(s * 0.25);
        const qreal right = s - left;
        const qreal top = std::round(s * 0.19);
        const qreal bottom = s - top;
        p.setBrush(Qt::white);
        p.drawPolygon(Sigma(left, top, right, bottom, bar, bar * 1.1));
        return;
    }

    // A faint sheen over the upper half, a common touch of launcher icons.
    QPainterPath sheen;
    sheen.addRoundedRect(tile, radius, radius);
    QPainterPath upper;
    upper.addRect(QRectF(tile.left(), tile.top(), tile.width(), tile.height() * 0.45));
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawPath(sheen.intersected(upper));

    // The Σ on the left, a column of summed lines on the right: three figures
    // and the double rule under the total. Up to 48 px every edge is put on a
    // whole pixel, or the thin lines turn into grey smears.
    const bool snap = size < 64;
    const auto at = [&](qreal v) { return snap ? std::round(v) : v; };
    const auto thick = [&](qreal v) { return snap ? std::max<qreal>(1, std::round(v)) : v; };
    const qreal top = at(s * 0.24);
    const qreal bottom = s - top;
    const qreal bar = thick(s * 0.085);
    p.setBrush(Qt::white);
    p.drawPolygon(Sigma(at(s * 0.17), top, at(s * 0.55), bottom, bar, bar * 1.1));

    const qreal colLeft = at(s * 0.63);
    const qreal colRight = at(s * 0.84);
    const qreal line = thick(s * 0.045);
    const qreal widths[] = {0.75, 1.0, 0.55};
    const qreal rule = thick(s * 0.03);
    const qreal step = (bottom - 3 * rule - top) / 3.4;
    p.setBrush(QColor(255, 255, 255, 200));
    for (int i = 0; i < 3; ++i) {
        const qreal y = at(top + i * step);
        const qreal w = at((colRight - colLeft) * widths[i]);
        p.drawRoundedRect(QRectF(colRight - w, y, w, line), line / 2, line / 2);
    }
    p.setBrush(Qt::white);
    p.drawRect(QRectF(colLeft, bottom - 3 * rule, colRight - colLeft, rule));
    p.drawRect(QRectF(colLeft, bottom - rule, colRight - colLeft, rule));
}

bool WritePng(const QString& root, int size)
{
    const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    if (!QDir().mkpath(dir))
        return false;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Paint(p, size);
    p.end();
    return img.save(dir + QStringLiteral("/motong-sum.png"), "PNG");
}

bool WriteSvg(const QString& root)
{
    const QString dir = root + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(dir))
        return false;
    constexpr int kSize = 256;
    QBuffer buffer;
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kSize, kSize));
    svg.setViewBox(QRect(0, 0, kSize, kSize));
    svg.setTitle(QStringLiteral("墨桐·求和计算器"));
    svg.setDescription(QStringLiteral("Motong Sum Calculator"));
    QPainter p(&svg);
    Paint(p, kSize);
    p.end();
    // The generator gives the size in millimetres at its own resolution;
    // icon loaders read it as the natural size, so state it in pixels.
    QByteArray text = buffer.data();
    const qsizetype start = text.indexOf("<svg");
    const qsizetype end = text.indexOf('>', start);
    if (start < 0 || end < 0)
        return false;
    QByteArray head = text.mid(start, end - start);
    for (const char* attr : {" width=\"", " height=\""}) {
        const qsizetype a = head.indexOf(attr);
        if (a < 0)
            continue;
        const qsizetype from = a + qsizetype(std::strlen(attr));
        head.replace(from, head.indexOf('"', from) - from, QByteArray::number(kSize) + "px");
    }
    text.replace(start, end - start, head);
    QFile out(dir + QStringLiteral("/motong-sum.svg"));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = WriteSvg(root);
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = WritePng(root, size) && ok;
    if (!ok)
        std::fprintf(stderr, "make_icon: cannot write the icons below %s\n", qPrintable(root));
    return ok ? 0 : 1;
}
