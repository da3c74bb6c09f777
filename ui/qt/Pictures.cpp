/*
 * Draws SVG resources into pixmaps at fixed sizes, with each picture function going through
 * Render. Nothing is cached, so each call loads and draws its picture again, and a resource that
 * does not load ends in a DataError.
 */
#include "Pictures.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "MainForm.h"
#include "common/DataError.h"

namespace eleve {

namespace {

// Renders one of our SVG resources onto a transparent picture of the given size.
QPixmap Render(const char* name, QSize size) {
  QSvgRenderer renderer(QString(":/pictures/") + name);
  if (!renderer.isValid()) throw DataError(std::string("picture not found: ") + name);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; without this fill they would show wherever the drawing
  // leaves gaps.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap TransferPicture() { return Render("transfer.svg", QSize(kFormPictureSide, kFormPictureSide)); }
QPixmap ErrorSignPicture() { return Render("error-sign.svg", QSize(kFormPictureSide, kFormPictureSide)); }
QPixmap StartStrip() { return Render("start.svg", QSize(2 * kButtonPictureSide, kButtonPictureSide)); }
QPixmap CloseStrip() { return Render("close.svg", QSize(2 * kButtonPictureSide, kButtonPictureSide)); }
QPixmap FolderPicture() { return Render("folder.svg", QSize(kMainForm.folderPictureSide, kMainForm.folderPictureSide)); }

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn from the vector source, not scaled from one bitmap, so the small icons keep
  // clean edges.
  for (int side : {16, 24, 32, 48}) icon.addPixmap(Render("program.svg", QSize(side, side)));
  return icon;
}

}  // namespace eleve
