#pragma once
// Keeps child controls at fixed distances from the edges of their container
// that they are anchored to, as the container is resized; also keeps a strip
// aligned to the container's bottom edge at full width.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace eleve {

class AnchorKeeper : public QObject {
 public:
  enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

  // Watches container's resizes; the keeper is a child of container.
  explicit AnchorKeeper(QWidget* container);

  // Records w's present distances to the container's edges and keeps the
  // anchored ones on every resize. Anchored to both left and right, w widens
  // with the container; to the right only, it moves with the right edge.
  void Keep(QWidget* w, int edges);

  // w stands along the bottom edge at the container's full width, keeping its height.
  void AlignBottom(QWidget* w);

  // Places every kept control for the container's present size.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Kept {
    QPointer<QWidget> widget;
    int edges = 0;
    bool bottomAligned = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // distances to the container's edges
  };
  QWidget* container_;
  std::vector<Kept> kept_;
};

}  // namespace eleve
