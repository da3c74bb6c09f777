// The anchor keeper on real widgets: each combination of anchored edges, and
// the strip aligned to the bottom, as the container grows and shrinks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "AnchorKeeper.h"
#include "QtPrint.h"

namespace eleve {

namespace {

TEST(AnchorKeeper, KeepsTheDistancesToTheAnchoredEdges) {
  using A = AnchorKeeper;
  // A child at (10, 20) of size 50 x 30 in a 200 x 100 container that then
  // becomes 300 x 160 (dx 100, dy 60), then 150 x 90 (dx -50, dy -10).
  const struct {
    int edges;
    QRect grown, shrunk;
  } cases[] = {
      {A::Left | A::Top, {10, 20, 50, 30}, {10, 20, 50, 30}},
      {A::Top | A::Right, {110, 20, 50, 30}, {-40, 20, 50, 30}},
      {A::Left | A::Top | A::Right, {10, 20, 150, 30}, {10, 20, 0, 30}},
      {A::Left | A::Bottom, {10, 80, 50, 30}, {10, 10, 50, 30}},
      {A::Left | A::Top | A::Bottom, {10, 20, 50, 90}, {10, 20, 50, 20}},
      {A::Left | A::Top | A::Right | A::Bottom, {10, 20, 150, 90}, {10, 20, 0, 20}},
      {A::Right | A::Bottom, {110, 80, 50, 30}, {-40, 10, 50, 30}},
  };
  for (const auto& c : cases) {
    QWidget container;
    container.resize(200, 100);
    auto* child = new QWidget(&container);
    child->setGeometry(10, 20, 50, 30);
    auto* strip = new QWidget(&container);
    strip->setGeometry(0, 57, 200, 43);
    auto* keeper = new AnchorKeeper(&container);
    keeper->Keep(child, c.edges);
    keeper->AlignBottom(strip);
    container.show();  // a hidden widget gets its resize event only when shown
    container.resize(300, 160);
    EXPECT_EQ(child->geometry(), c.grown) << c.edges;
    EXPECT_EQ(strip->geometry(), QRect(0, 117, 300, 43));
    container.resize(150, 90);
    EXPECT_EQ(child->geometry(), c.shrunk) << c.edges;
    EXPECT_EQ(strip->geometry(), QRect(0, 47, 150, 43));
  }
}

TEST(AnchorKeeper, ForgetsAControlThatIsGoneAndKeepsTheOthers) {
  QWidget container;
  container.resize(200, 100);
  auto* gone = new QWidget(&container);
  gone->setGeometry(10, 20, 50, 30);
  auto* kept = new QWidget(&container);
  kept->setGeometry(120, 5, 40, 10);
  auto* keeper = new AnchorKeeper(&container);
  keeper->Keep(gone, AnchorKeeper::Top | AnchorKeeper::Right);
  keeper->Keep(kept, AnchorKeeper::Top | AnchorKeeper::Right);
  delete gone;
  container.show();
  container.resize(260, 100);
  EXPECT_EQ(kept->geometry(), QRect(180, 5, 40, 10));
}

}  // namespace

}  // namespace eleve
