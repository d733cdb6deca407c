// Draws the two contact pictures of the about pages into the current folder:
// ContactCode_QQ_PNG (the about box, 129 x 129) and ContactCode_WeChat_PNG
// (the "关于" page). Built with the program but not installed; run it again
// when the contact data in src/appcore/copyright.cpp changes, then copy both
// files to resources/:
//
//   QT_QPA_PLATFORM=offscreen build/bin/make_contact_pictures
//
// They are framed name cards with the contact data as text (the Noto CJK
// font of fonts-noto-cjk), not scannable codes.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

static void Draw(const QString& path, int size, const QString& l1, const QString& l2,
                 const QString& l3)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Frame: a dark green border and an inner thin line.
    p.setPen(QPen(QColor(0, 100, 60), 4));
    p.drawRect(QRectF(2, 2, size - 4, size - 4));
    p.setPen(QPen(QColor(0, 100, 60), 1));
    p.drawRect(QRectF(7.5, 7.5, size - 15, size - 15));
    // A small ink-drop emblem on top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 100, 60));
    const int d = size / 5;
    p.drawEllipse(QRectF((size - d) / 2.0, size * 0.14, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF((size - d) / 2.0 + d * 0.3, size * 0.14 + d * 0.3, d * 0.4, d * 0.4));
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setBold(true);
    f.setPixelSize(size / 7);
    p.setFont(f);
    p.setPen(QColor(0, 100, 60));
    p.drawText(QRect(0, int(size * 0.40), size, size / 5), Qt::AlignCenter, l1);
    f.setBold(false);
    f.setPixelSize(size / 10);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(0, int(size * 0.60), size, size / 7), Qt::AlignCenter, l2);
    p.drawText(QRect(0, int(size * 0.74), size, size / 7), Qt::AlignCenter, l3);
    p.end();
    img.save(path, "PNG");
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Draw(QStringLiteral("ContactCode_QQ_PNG"), 129, QStringLiteral("墨桐客服"),
         QStringLiteral("QQ号"), QStringLiteral("10000"));
    Draw(QStringLiteral("ContactCode_WeChat_PNG"), 110, QStringLiteral("墨桐微信"),
         QStringLiteral("公众号"), QStringLiteral("墨桐小工具"));
    return 0;
}
