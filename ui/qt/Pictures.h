#pragma once
// The pictures drawn for this program (SVG under ui/pictures, built into the
// program as resources), rendered at the sizes the windows show them.

#include <QIcon>
#include <QPixmap>

namespace eleve {

QPixmap TransferPicture();   // 48 x 48: green arrow rising out of a tray
QPixmap ErrorSignPicture();  // 48 x 48: red circle with a white cross
QPixmap StartStrip();        // 32 x 16: lightning bolt, then its grey form
QPixmap CloseStrip();        // 32 x 16: red cross, then its grey form
QPixmap FolderPicture();     // 12 x 12: the path boxes' browse button
QIcon ProgramIcon();         // two sheets with arrows, at 16, 24, 32 and 48

}  // namespace eleve
