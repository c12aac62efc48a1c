#include "gui/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kelvane {

QIcon ApplicationIcon() {
  QSvgRenderer renderer(QStringLiteral(":/kelvane/kelvane.svg"));
  QIcon icon;
  // Drawn at each size the desktop asks for most, so that small sizes stay crisp.
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace kelvane
