#include "gui/dialog_units.h"

#include <QFontDatabase>
#include <QWidget>
#include <cmath>

namespace kelvane {

DialogUnits::DialogUnits(double scale, QPoint parentOrigin)
    : pixelsPerUnit(scale), origin(parentOrigin) {}

int DialogUnits::Pixels(int units) const {
  return static_cast<int>(std::lround(units * pixelsPerUnit));
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
  const int left = Pixels(x - origin.x());
  const int top = Pixels(y - origin.y());
  return QRect(QPoint(left, top),
               QPoint(Pixels(x - origin.x() + width) - 1, Pixels(y - origin.y() + height) - 1));
}

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
  widget->setGeometry(Rect(x, y, width, height));
}

QFont SongFont(int pixelSize) {
  QFont font;
  // One family that is there, rather than a list to fall through: style sheets keep only
  // the first family of a list, and the system's substitute for a missing one is no Song.
  for (const QString& family :
       {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN")}) {
    if (QFontDatabase::hasFamily(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace kelvane
