#pragma once

// Dialog layouts are written in dialog units, as the program's dialog templates give them: a
// unit is a fixed number of pixels for the template's font, so that controls sit where the
// template puts them and the template's font fits them.

#include <QFont>
#include <QPoint>
#include <QRect>

class QWidget;

namespace kelvane {

class DialogUnits {
 public:
  // `scale` pixels per unit both ways. Positions are given in units from the template's
  // top-left; `parentOrigin` is where, in the same units, the parent of the placed widgets
  // begins.
  explicit DialogUnits(double scale, QPoint parentOrigin = {});

  // The same units for widgets whose parent begins at `parentOrigin` of the template.
  DialogUnits Within(QPoint parentOrigin) const { return DialogUnits(pixelsPerUnit, parentOrigin); }

  // Edges are rounded each on its own, so that adjoining controls stay adjoining.
  QRect Rect(int x, int y, int width, int height) const;
  void Place(QWidget* widget, int x, int y, int width, int height) const;

 private:
  int Pixels(int units) const;

  double pixelsPerUnit;
  QPoint origin;
};

// The templates' Song typeface (宋体, or the installed Song-style CJK face where it is
// missing, else the system's default) at `pixelSize` pixels.
QFont SongFont(int pixelSize);

}  // namespace kelvane
