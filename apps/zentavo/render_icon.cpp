// Build step: renders an icon drawing (bitmaps/*.svg of this project, using the
// SVG elements rect with rx, circle and polygon with solid fills) into a
// Windows icon file with 32-bit entries of several sizes.
//
//   zentavo_render_icon <input.svg> <output.ico> [<output.png>]
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QXmlStreamReader>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Shape = std::function<void(QPainter&)>;

// The shapes are kept in document order, so later ones cover earlier ones. The 64 by 64 size
// applies when the svg element has no viewBox of four numbers.
struct Drawing {
  QSizeF viewBox{64, 64};
  std::vector<Shape> shapes;
};

// A missing or unreadable attribute counts as 0.
double number(const QXmlStreamAttributes& a, const char* name) { return a.value(QLatin1String(name)).toDouble(); }

// On false, error holds the message, and drawing may already contain the shapes read up to then.
bool readDrawing(const QString& file, Drawing& drawing, QString& error) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    error = file + ": cannot be read";
    return false;
  }
  QXmlStreamReader xml(&in);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    const QString name = xml.name().toString();
    QColor fill(a.value(QLatin1String("fill")).toString());
    if (name == QLatin1String("svg")) {
      const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // Only width and height are kept: "0 0 64 64" gives 64 by 64, and an origin other than 0
      // would not shift the drawing.
      if (box.size() == 4) drawing.viewBox = QSizeF(box[2].toDouble(), box[3].toDouble());
    } else if (name == QLatin1String("rect")) {
      QRectF r(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height"));
      // Without an rx this is 0, which draws square corners.
      double rx = number(a, "rx");
      // Captured by value, because the shape is drawn long after these locals are gone.
      drawing.shapes.push_back([r, rx, fill](QPainter& p) {
        p.setBrush(fill);
        p.drawRoundedRect(r, rx, rx);
      });
    } else if (name == QLatin1String("circle")) {
      QPointF c(number(a, "cx"), number(a, "cy"));
      double r = number(a, "r");
      drawing.shapes.push_back([c, r, fill](QPainter& p) {
        p.setBrush(fill);
        p.drawEllipse(c, r, r);
      });
    } else if (name == QLatin1String("polygon")) {
      QPolygonF polygon;
      for (const QString& pair : a.value(QLatin1String("points")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        // "0,0 10,0 5,8" gives three points; a piece that is not exactly two numbers joined by a
        // comma is left out.
        if (xy.size() == 2) polygon << QPointF(xy[0].toDouble(), xy[1].toDouble());
      }
      drawing.shapes.push_back([polygon, fill](QPainter& p) {
        p.setBrush(fill);
        p.drawPolygon(polygon);
      });
    } else if (name != QLatin1String("title") && name != QLatin1String("desc")) {
      // Stops the build step instead of leaving a part out of the icon unnoticed. This includes
      // grouping elements such as g.
      error = file + ": element <" + name + "> is not drawn by this step";
      return false;
    }
  }
  // The loop also ends at malformed XML, so only this test tells a finished drawing from a broken
  // one.
  if (xml.hasError()) {
    error = file + ": " + xml.errorString();
    return false;
  }
  return true;
}

// Every size is drawn anew from the shapes and not scaled from another bitmap, which keeps the
// edges sharp.
QImage render(const Drawing& drawing, int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // For size 16 and a 64 wide viewBox the factor is 0.25. Width and height scale separately, so a
  // drawing that is not square is stretched to fill the icon.
  p.scale(size / drawing.viewBox.width(), size / drawing.viewBox.height());
  for (const Shape& shape : drawing.shapes) shape(p);
  return image;
}

// Low byte first, as icon files require: 0x0102 is written as 02 01. put32 builds on this with the
// low half first.
void put16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xff));
  out.append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v) {
  put16(out, quint16(v & 0xffff));
  put16(out, quint16(v >> 16));
}

// One icon entry: a BITMAPINFOHEADER with twice the height (image and mask),
// the 32-bit BGRA rows bottom up, and an all-clear AND mask (the alpha decides).
QByteArray dibEntry(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  // The mask has one bit per pixel, and each row is padded to a multiple of four bytes: width 16
  // gives 4, width 48 gives 8.
  const int maskStride = ((w + 31) / 32) * 4;
  QByteArray out;
  put32(out, 40);
  put32(out, quint32(w));
  put32(out, quint32(2 * h));
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  // Pixels and mask without the header: for 16 by 16 that is 1024 + 64 = 1088.
  put32(out, quint32(w * h * 4 + maskStride * h));
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb px = row[x];
      // Format_ARGB32 is not premultiplied: the entry takes the colours as they are.
      out.append(char(qBlue(px)));
      out.append(char(qGreen(px)));
      out.append(char(qRed(px)));
      out.append(char(qAlpha(px)));
    }
  }
  out.append(QByteArray(maskStride * h, '\0'));
  return out;
}

QByteArray iconFile(const std::vector<QImage>& images) {
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, quint16(images.size()));
  std::vector<QByteArray> entries;
  for (const QImage& image : images) entries.push_back(dibEntry(image));
  // The image data starts after the 6 byte header and 16 bytes per directory entry. Six images
  // give 102; the 16 pixel entry takes 40 + 1088 bytes, so the second starts at 1230.
  quint32 offset = 6 + 16 * quint32(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The size field is one byte, and 0 stands for 256.
    out.append(char(images[i].width() >= 256 ? 0 : images[i].width()));
    out.append(char(images[i].height() >= 256 ? 0 : images[i].height()));
    out.append(char(0));  // no palette
    out.append(char(0));
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, quint32(entries[i].size()));
    put32(out, offset);
    offset += quint32(entries[i].size());
  }
  for (const QByteArray& entry : entries) out.append(entry);
  return out;
}

}  // namespace

// Exit code 2 means wrong usage, 1 a drawing that cannot be read or a file that cannot be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zentavo_render_icon <input.svg> <output.ico> [<output.png>]\n");
    return 2;
  }
  Drawing drawing;
  QString error;
  if (!readDrawing(QString::fromLocal8Bit(argv[1]), drawing, error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::vector<QImage> images;
  for (int size : {16, 24, 32, 48, 64, 128}) images.push_back(render(drawing, size));
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(iconFile(images)) < 0) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  // The PNG is optional and written last, so the icon file is already there if this fails.
  if (argc > 3 && !render(drawing, 256).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    return 1;
  }
  return 0;
}
