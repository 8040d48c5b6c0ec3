#include "canvas/assets/embedded_assets.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vortex {
namespace {

struct Channels {
  int r, g, b;
};

Channels Split(Color c) {
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
          static_cast<int>(c & 0xFF)};
}

bool IsWhite(Color c) {
  const Channels p = Split(c);
  return std::min({p.r, p.g, p.b}) >= 240;
}

// Clearly green: the green channel well above both others.
bool IsGreen(Color c) {
  const Channels p = Split(c);
  return p.g > p.r + 48 && p.g > p.b + 48;
}

long CountIf(const Bitmap& bitmap, const std::function<bool(Color)>& test) {
  return std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(), test);
}

struct Named {
  std::string name;
  const Bitmap* bitmap;
};

struct Expected {
  Named picture;
  int width, height;
};

std::vector<Expected> FixedSizes() {
  const LoaderArt& art = EmbeddedLoaderArt();
  std::vector<Expected> rows{{{"banner", &art.banner}, 410, 58},
                             {{"dialog background", &EmbeddedDialogBackground()}, 400, 300}};
  for (size_t i = 0; i < art.frames.size(); ++i)
    rows.push_back({{"loading frame " + std::to_string(i + 1), &art.frames[i]}, 222, 62});
  return rows;
}

TEST(EmbeddedAssetsTest, PicturesHaveTheirSizes) {
  for (const Expected& row : FixedSizes()) {
    SCOPED_TRACE(row.picture.name);
    const Bitmap& bitmap = *row.picture.bitmap;
    EXPECT_EQ(bitmap.width, row.width);
    EXPECT_EQ(bitmap.height, row.height);
    EXPECT_EQ(bitmap.pixels.size(), static_cast<size_t>(row.width) * row.height);
  }
}

// Label1's box is 2130 x 195 twips: 142 x 13 pixels.
TEST(EmbeddedAssetsTest, LabelFitsItsBox) {
  const Bitmap& label = EmbeddedLoaderArt().label;
  EXPECT_GT(label.width, 0);
  EXPECT_GT(label.height, 0);
  EXPECT_LE(label.width, 142);
  EXPECT_LE(label.height, 13);
  EXPECT_EQ(label.pixels.size(), static_cast<size_t>(label.width) * label.height);
}

// Every pixel is 0x00RRGGBB: a byte moved into the top means the layout is wrong.
TEST(EmbeddedAssetsTest, PixelsLeaveTheTopByteEmpty) {
  std::vector<Named> pictures{{"label", &EmbeddedLoaderArt().label}};
  for (const Expected& row : FixedSizes()) pictures.push_back(row.picture);
  for (const Named& picture : pictures) {
    SCOPED_TRACE(picture.name);
    EXPECT_EQ(CountIf(*picture.bitmap, [](Color c) { return (c >> 24) != 0; }), 0);
  }
}

// Our greens, like the rain's, carry a little more blue than red; with red and blue
// swapped that turns round, and with green in the wrong channel nothing is green.
TEST(EmbeddedAssetsTest, GreenPicturesKeepTheirChannelOrder) {
  const LoaderArt& art = EmbeddedLoaderArt();
  const Named pictures[] = {{"banner", &art.banner},
                            {"dialog background", &EmbeddedDialogBackground()}};
  for (const Named& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const Bitmap& bitmap = *picture.bitmap;
    EXPECT_GT(CountIf(bitmap, IsGreen), static_cast<long>(bitmap.pixels.size()) / 20);
    EXPECT_EQ(CountIf(bitmap, [](Color c) { return Split(c).b > Split(c).g + 16; }), 0);
    EXPECT_EQ(CountIf(bitmap, [](Color c) { return Split(c).r > Split(c).b + 16; }), 0);
    EXPECT_GT(CountIf(bitmap, [](Color c) { return Split(c).b > Split(c).r + 16; }), 0);
  }
}

TEST(EmbeddedAssetsTest, BannerNameIsBrighterThanItsBackground) {
  const Bitmap& banner = EmbeddedLoaderArt().banner;
  // The large letters are bright; the glyph columns behind them stay dim.
  EXPECT_GT(CountIf(banner, [](Color c) { return IsGreen(c) && Split(c).g >= 160; }),
            static_cast<long>(banner.pixels.size()) / 20);
}

TEST(EmbeddedAssetsTest, LabelIsGreenOnBlack) {
  const Bitmap& label = EmbeddedLoaderArt().label;
  EXPECT_EQ(CountIf(label, [](Color c) { return Split(c).r != 0 || Split(c).b != 0; }), 0);
  EXPECT_GT(CountIf(label, [](Color c) { return c == Rgb(0, 255, 0); }), 0);
  EXPECT_GT(CountIf(label, [](Color c) { return c == Rgb(0, 0, 0); }),
            static_cast<long>(label.pixels.size()) / 2);
}

bool RowIsWhite(const Bitmap& bitmap, int y) {
  const auto row = bitmap.pixels.begin() + static_cast<long>(y) * bitmap.width;
  return std::all_of(row, row + bitmap.width, IsWhite);
}

// White capitals above, a white outline the full width below, green fragments in it.
TEST(EmbeddedAssetsTest, LoadingFramesShowWordAndBar) {
  const auto& frames = EmbeddedLoaderArt().frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("loading frame " + std::to_string(i + 1));
    const Bitmap& frame = frames[i];
    const int half = frame.height / 2;
    long whiteAbove = 0, greenBelow = 0, greenAbove = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const Color c = frame.pixels[static_cast<size_t>(y) * frame.width + x];
        if (y < half) {
          whiteAbove += IsWhite(c);
          greenAbove += IsGreen(c);
        } else {
          greenBelow += IsGreen(c);
        }
      }
    EXPECT_GT(whiteAbove, 100);
    EXPECT_EQ(greenAbove, 0);
    EXPECT_GT(greenBelow, 20);
    int fullRows = 0;
    for (int y = half; y < frame.height; ++y) fullRows += RowIsWhite(frame, y);
    EXPECT_GE(fullRows, 2);  // the outline's top and bottom edges
  }
}

// The picture of assets/NAME.png as 0x00RRGGBB pixels, put on black as embed_asset
// does; an empty bitmap when the file cannot be read.
Bitmap ReadAsset(const std::string& name) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string path = std::string(VORTEX_ASSETS_DIR) + "/" + name + ".png";
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) return {};
  Bitmap bitmap{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (size_t i = 0; i < rgb.size(); i += 3)
    bitmap.pixels.push_back(Rgb(rgb[i], rgb[i + 1], rgb[i + 2]));
  return bitmap;
}

// The compact form (palettes shared by a group of pictures, one- or two-byte
// indices) gives back every pixel of every file: the banner has more than 256
// colours, the loading frames share one palette.
TEST(EmbeddedAssetsTest, PicturesAreTheirFilesPixelForPixel) {
  const LoaderArt& art = EmbeddedLoaderArt();
  std::vector<Named> pictures{{"title_banner", &art.banner},
                              {"label", &art.label},
                              {"dialog_background", &EmbeddedDialogBackground()}};
  for (size_t i = 0; i < art.frames.size(); ++i)
    pictures.push_back({"loading_" + std::to_string(i + 1), &art.frames[i]});
  for (const Named& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const Bitmap file = ReadAsset(picture.name);
    ASSERT_FALSE(file.pixels.empty()) << "assets/" << picture.name << ".png unreadable";
    EXPECT_EQ(picture.bitmap->width, file.width);
    EXPECT_EQ(picture.bitmap->height, file.height);
    ASSERT_EQ(picture.bitmap->pixels.size(), file.pixels.size());
    long differing = 0;
    for (size_t i = 0; i < file.pixels.size(); ++i)
      differing += picture.bitmap->pixels[i] != file.pixels[i];
    EXPECT_EQ(differing, 0);
  }
}

TEST(EmbeddedAssetsTest, LoadingFramesDifferPairwise) {
  const auto& frames = EmbeddedLoaderArt().frames;
  for (size_t i = 0; i < frames.size(); ++i)
    for (size_t j = i + 1; j < frames.size(); ++j)
      EXPECT_NE(frames[i].pixels, frames[j].pixels) << "frames " << i + 1 << " and " << j + 1;
}

}  // namespace
}  // namespace vortex
