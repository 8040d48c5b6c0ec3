// embed_asset: turns a PNG into a C++ source that defines the picture as a constant
// array, so the executables carry their pictures and need no image library at run time.
//
//   embed_asset INPUT.png NAME OUTPUT.cpp
//
// The output defines `vortex::assets::NAME` (an EmbeddedImage,
// canvas/assets/embedded_image.h): width * height pixels, 0x00RRGGBB, row-major. Any
// PNG colour type is accepted; a transparent part is put on black. Exits with 1 and a
// message on stderr on failure.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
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

bool WriteSource(const char* path, const std::string& name, const std::string& input,
                 const Rgb8Image& image) {
  std::ofstream out(path, std::ios::binary);
  out << "// Made by embed_asset from " << input << "; change the picture, not this file.\n"
      << "#include \"canvas/assets/embedded_image.h\"\n\n"
      << "namespace vortex::assets {\n"
      << "namespace {\n\n"
      << "const std::uint32_t kPixels[] = {\n";
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  char value[16];
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &image.rgb[i * 3];
    std::snprintf(value, sizeof value, "0x%02X%02X%02X,", p[0], p[1], p[2]);
    out << value << ((i + 1) % kValuesPerLine == 0 || i + 1 == count ? '\n' : ' ');
  }
  out << "};\n\n"
      << "}  // namespace\n\n"
      << "extern const EmbeddedImage " << name << "{" << image.width << ", " << image.height
      << ", kPixels};\n\n"
      << "}  // namespace vortex::assets\n";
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_asset INPUT.png NAME OUTPUT.cpp\n");
    return 1;
  }
  Rgb8Image image;
  std::string error;
  if (!ReadPng(argv[1], image, error)) {
    std::fprintf(stderr, "embed_asset: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (image.width == 0 || image.height == 0) {
    std::fprintf(stderr, "embed_asset: %s: the picture is empty\n", argv[1]);
    return 1;
  }
  if (!WriteSource(argv[3], argv[2], BaseName(argv[1]), image)) {
    std::fprintf(stderr, "embed_asset: cannot write %s\n", argv[3]);
    std::remove(argv[3]);  // a cut-off source must not pass for a finished one
    return 1;
  }
  return 0;
}
