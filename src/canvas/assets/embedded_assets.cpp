/*
 * Turns the palette-indexed pictures compiled into the executable into Bitmaps. Each accessor
 * decodes its pictures on its first call and keeps them in a function-local static, so later calls
 * return the same objects for the life of the process.
 */
#include "canvas/assets/embedded_assets.h"

#include "canvas/assets/embedded_image.h"

namespace vortex {
namespace assets {

// Defined in the sources that embed_asset makes from assets/*.png.
extern const EmbeddedImage kTitleBanner;
extern const EmbeddedImage kLoading1;
extern const EmbeddedImage kLoading2;
extern const EmbeddedImage kLoading3;
extern const EmbeddedImage kLoading4;
extern const EmbeddedImage kLoading5;
extern const EmbeddedImage kLabel;
extern const EmbeddedImage kDialogBackground;

}  // namespace assets
namespace {

// Expands the palette indices into a fresh pixel vector on every call, so it should only be called
// from the one-time static initialisers below.
Bitmap ToBitmap(const assets::EmbeddedImage& image) {
  return Bitmap{image.width, image.height, image.Pixels()};
}

}  // namespace

const LoaderArt& EmbeddedLoaderArt() {
  // The brace order fills LoaderArt's fields: banner, then the five loading frames in order, then
  // the label.
  static const LoaderArt art{
      ToBitmap(assets::kTitleBanner),
      {ToBitmap(assets::kLoading1), ToBitmap(assets::kLoading2), ToBitmap(assets::kLoading3),
       ToBitmap(assets::kLoading4), ToBitmap(assets::kLoading5)},
      ToBitmap(assets::kLabel)};
  return art;
}

const Bitmap& EmbeddedDialogBackground() {
  static const Bitmap background = ToBitmap(assets::kDialogBackground);
  return background;
}

}  // namespace vortex
