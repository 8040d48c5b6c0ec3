// embed_asset: turns PNGs into a C++ source that defines the pictures as constant
// arrays, so the executables carry their pictures and need no image library at run
// time.
//
//   embed_asset OUTPUT.cpp NAME INPUT.png [NAME INPUT.png ...]
//
// The output defines each `vortex::assets::NAME` (an EmbeddedImage,
// canvas/assets/embedded_image.h): a palette shared by the pictures of one call, most used
// colour last, and an index into it a pixel. Pictures that look alike (the loading
// frames) share their colours and compress as one. Any PNG colour type is accepted;
// a transparent part is put on black. Exits with 1 and a message on stderr on
// failure.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kValuesPerLine = 12;

struct Rgb8Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row-major
};

bool ReadPng(const char* path, Rgb8Image& out, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, out.rgb.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

struct Picture {
  std::string name;  // in code
  std::string file;  // without its folders
  Rgb8Image image;
};

using Rgb = std::uint32_t;  // 0x00RRGGBB

Rgb PixelAt(const Rgb8Image& image, size_t i) {
  const std::uint8_t* p = &image.rgb[i * 3];
  return static_cast<Rgb>(p[0]) << 16 | static_cast<Rgb>(p[1]) << 8 | p[2];
}

// Every colour of the pictures, most used last (the smaller colour first among
// equals, so that a build is the same every time). The common colour, black, then
// has no zero index: the web module's optimizer cuts its data at long runs of zero
// bytes into separate pieces, whose headers compress far worse than the runs.
std::vector<Rgb> PaletteOf(const std::vector<Picture>& pictures) {
  std::map<Rgb, size_t> uses;
  for (const Picture& picture : pictures)
    for (size_t i = 0; i < picture.image.rgb.size() / 3; ++i) ++uses[PixelAt(picture.image, i)];
  std::vector<Rgb> palette;
  for (const auto& [colour, count] : uses) palette.push_back(colour);
  std::stable_sort(palette.begin(), palette.end(), [&](Rgb a, Rgb b) { return uses[a] < uses[b]; });
  return palette;
}

// Writes `values` as the body of an array initializer, kValuesPerLine a line.
template <typename Value>
void WriteValues(std::ostream& out, const std::vector<Value>& values, const char* format) {
  char text[16];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(values[i]));
    out << text << ((i + 1) % kValuesPerLine == 0 || i + 1 == values.size() ? '\n' : ' ');
  }
}

bool WriteSource(const char* path, const std::vector<Picture>& pictures,
                 const std::vector<Rgb>& palette) {
  std::map<Rgb, unsigned> indexOf;
  for (size_t i = 0; i < palette.size(); ++i) indexOf[palette[i]] = static_cast<unsigned>(i);
  const bool wide = palette.size() > 256;

  std::ofstream out(path, std::ios::binary);
  out << "// Made by embed_asset from";
  for (const Picture& picture : pictures) out << ' ' << picture.file;
  out << "; change the pictures, not this file.\n"
      << "#include \"canvas/assets/embedded_image.h\"\n\n"
      << "namespace vortex::assets {\n"
      << "namespace {\n\n"
      << "const std::uint32_t kPalette[] = {\n";
  WriteValues(out, palette, "0x%06X,");
  out << "};\n";
  for (size_t p = 0; p < pictures.size(); ++p) {
    const Rgb8Image& image = pictures[p].image;
    const size_t count = image.rgb.size() / 3;
    std::vector<std::uint8_t> indices(wide ? count * 2 : count);
    for (size_t i = 0; i < count; ++i) {
      const unsigned index = indexOf[PixelAt(image, i)];
      indices[i] = static_cast<std::uint8_t>(index & 0xFF);
      if (wide) indices[count + i] = static_cast<std::uint8_t>(index >> 8);
    }
    out << "\nconst std::uint8_t kIndices" << p << "[] = {\n";
    WriteValues(out, indices, "%u,");
    out << "};\n";
  }
  out << "\n}  // namespace\n\n";
  for (size_t p = 0; p < pictures.size(); ++p)
    out << "extern const EmbeddedImage " << pictures[p].name << "{" << pictures[p].image.width
        << ", " << pictures[p].image.height << ", kPalette, " << palette.size() << ", kIndices" << p
        << "};\n";
  out << "\n}  // namespace vortex::assets\n";
  out.close();
  return static_cast<bool>(out);
}

// The file name without its folders, so the generated source does not depend on
// where the tree was checked out.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: embed_asset OUTPUT.cpp NAME INPUT.png [NAME INPUT.png ...]\n");
    return 1;
  }
  const char* output = argv[1];
  std::vector<Picture> pictures;
  for (int i = 2; i < argc; i += 2) {
    Picture picture{argv[i], BaseName(argv[i + 1]), {}};
    std::string error;
    if (!ReadPng(argv[i + 1], picture.image, error)) {
      std::fprintf(stderr, "embed_asset: %s: %s\n", argv[i + 1], error.c_str());
      return 1;
    }
    if (picture.image.width == 0 || picture.image.height == 0) {
      std::fprintf(stderr, "embed_asset: %s: the picture is empty\n", argv[i + 1]);
      return 1;
    }
    pictures.push_back(std::move(picture));
  }
  const std::vector<Rgb> palette = PaletteOf(pictures);
  if (palette.size() > 65536) {
    std::fprintf(stderr, "embed_asset: %zu colours; two-byte indices hold 65536\n", palette.size());
    return 1;
  }
  if (!WriteSource(output, pictures, palette)) {
    std::fprintf(stderr, "embed_asset: cannot write %s\n", output);
    std::remove(output);  // a cut-off source must not pass for a finished one
    return 1;
  }
  return 0;
}
