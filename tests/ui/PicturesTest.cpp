// Our pictures render at the sizes the windows show them, with transparency,
// and the buttons' grey forms really are grey.

#include <gtest/gtest.h>

#include <QImage>

#include "Pictures.h"

namespace eleve {

namespace {

// Renders the program's pictures to images and judges them by pixel counts, so a picture may be
// redrawn as long as its size, transparency and colouring hold. Measure fills a Coverage for one
// rectangle, and the tests compare its counts with loose lower limits or with zero.
struct Coverage {
  int transparent = 0, opaque = 0, coloured = 0;
};

// Counts pixels in the rectangle: clear, solid, and solid with a clear hue.
Coverage Measure(const QImage& image, const QRect& area) {
  Coverage c;
  // bottom() and right() are the last row and column inside the rectangle, hence the <=. QRect(16,
  // 0, 16, 16) covers columns 16 to 31.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.alpha() == 0) ++c.transparent;
      // Pixels with an alpha from 1 to 200, such as smoothed edges, count as neither clear nor
      // solid.
      if (p.alpha() > 200) {
        ++c.opaque;
        // Grey has equal channels and a spread of 0, while (200, 100, 90) has a spread of 110 and
        // counts as coloured.
        if (std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()}) > 60)
          ++c.coloured;
      }
    }
  return c;
}

TEST(Pictures, RenderAtTheirSizesWithTransparency) {
  const struct {
    const char* name;
    QPixmap picture;
    QSize size;
  } cases[] = {
      {"transfer", TransferPicture(), {48, 48}}, {"error sign", ErrorSignPicture(), {48, 48}},
      {"start", StartStrip(), {32, 16}},         {"close", CloseStrip(), {32, 16}},
      {"folder", FolderPicture(), {12, 12}},
  };
  for (const auto& c : cases) {
    const QImage image = c.picture.toImage();
    EXPECT_EQ(image.size(), c.size) << c.name;
    EXPECT_TRUE(image.hasAlphaChannel()) << c.name;
    const Coverage all = Measure(image, image.rect());
    EXPECT_GT(all.transparent, 0) << c.name;
    // More than a tenth must be solid: over 230 pixels at 48 by 48, over 14 at 12 by 12.
    EXPECT_GT(all.opaque, image.width() * image.height() / 10) << c.name;
  }
}

TEST(Pictures, ButtonStripsHoldAColouredImageThenAGreyOne) {
  for (const QPixmap& strip : {StartStrip(), CloseStrip()}) {
    const QImage image = strip.toImage();
    const Coverage normal = Measure(image, QRect(0, 0, 16, 16));
    const Coverage grey = Measure(image, QRect(16, 0, 16, 16));
    EXPECT_GT(normal.coloured, 10);
    EXPECT_GT(grey.opaque, 10);
    EXPECT_EQ(grey.coloured, 0);
  }
}

TEST(Pictures, ProgramIconComesInEverySize) {
  const QIcon icon = ProgramIcon();
  for (int side : {16, 24, 32, 48}) {
    // pixmap() may scale another size down, so the exact size must also be listed by the icon
    // itself.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
    const QImage image = icon.pixmap(QSize(side, side)).toImage();
    EXPECT_EQ(image.size(), QSize(side, side));
    EXPECT_GT(Measure(image, image.rect()).coloured, 0) << side;
  }
}

}  // namespace

}  // namespace eleve
