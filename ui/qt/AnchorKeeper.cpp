/*
 * Moves child widgets as their container changes size. Keep and AlignBottom add to one list, and
 * Apply walks it on each Resize event the filter sees. Distances are measured once, in Keep, so
 * widget and container must already have their laid-out sizes by then.
 */
#include "AnchorKeeper.h"

#include <QEvent>
#include <algorithm>

namespace eleve {

AnchorKeeper::AnchorKeeper(QWidget* container) : QObject(container), container_(container) {
  container->installEventFilter(this);
}

void AnchorKeeper::Keep(QWidget* w, int edges) {
  const QRect g = w->geometry();
  const QSize size = container_->size();
  Kept kept;
  kept.widget = w;
  kept.edges = edges;
  kept.left = g.x();
  kept.top = g.y();
  // A box at x 21, 478 wide, in a 520 wide container keeps 21 on the right; at 600 wide, Apply
  // gives it 600 - 21 - 21 = 558.
  kept.right = size.width() - (g.x() + g.width());
  kept.bottom = size.height() - (g.y() + g.height());
  kept_.push_back(kept);
}

void AnchorKeeper::AlignBottom(QWidget* w) {
  Kept kept;
  kept.widget = w;
  kept.bottomAligned = true;
  kept_.push_back(kept);
  Apply();
}

void AnchorKeeper::Apply() {
  const int width = container_->width();
  const int height = container_->height();
  for (const Kept& k : kept_) {
    // The QPointer turns null when its widget is destroyed, so the entry is skipped.
    if (k.widget == nullptr) continue;
    QRect g = k.widget->geometry();
    if (k.bottomAligned) {
      k.widget->setGeometry(0, height - g.height(), width, g.height());
      continue;
    }
    int x = g.x(), w = g.width(), y = g.y(), h = g.height();
    if ((k.edges & Left) && (k.edges & Right)) {
      x = k.left;
      w = std::max(0, width - k.left - k.right);
    } else if (k.edges & Right) {
      x = width - k.right - w;
    }
    if ((k.edges & Top) && (k.edges & Bottom)) {
      y = k.top;
      h = std::max(0, height - k.top - k.bottom);
    } else if (k.edges & Bottom) {
      y = height - k.bottom - h;
    }
    k.widget->setGeometry(x, y, w, h);
  }
}

bool AnchorKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == container_ && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

}  // namespace eleve
