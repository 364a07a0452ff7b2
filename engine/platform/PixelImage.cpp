/*
 * Samples colours from an RGBA8 picture and moves it to and from image files through stb. Pixels
 * are four bytes each, found at (y * width + x) * 4, and the functions here check or clamp against
 * width and height before they index. Failures come back as false with a one-line error.
 */
#include "engine/platform/PixelImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

Color PixelImage::At(int x, int y) const {
  // The size_t cast comes first so that the product cannot overflow an int. The size test also
  // covers a buffer shorter than width and height promise.
  if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() < size_t(width) * height * 4) return Color::Black();
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

Color PixelImage::Average(int x0, int y0, int x1, int y1) const {
  // Clamping trims a partly outside area: x from -5 to 3 becomes 0 to 3. A reversed or fully
  // outside one has no pixels left and gives black.
  x0 = std::clamp(x0, 0, width);
  x1 = std::clamp(x1, 0, width);
  y0 = std::clamp(y0, 0, height);
  y1 = std::clamp(y1, 0, height);
  double sum[4] = {0, 0, 0, 0};
  long long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
      ++n;
    }
  if (n == 0) return Color::Black();
  return {float(sum[0] / n / 255.0), float(sum[1] / n / 255.0), float(sum[2] / n / 255.0), float(sum[3] / n / 255.0)};
}

bool PixelImage::WritePng(const std::string& path, std::string& error) const {
  if (Empty() || rgba.size() != size_t(width) * height * 4) {
    error = "cannot write '" + path + "': the picture is empty (no frame was rendered)";
    return false;
  }
  // Every write is checked: a full disk must not leave a cut-off picture that looks written.
  struct Out {
    std::FILE* file;
    int error;
  } out{std::fopen(path.c_str(), "wb"), 0};
  if (out.file == nullptr) {
    error = "cannot write the PNG file '" + path + "' (" + std::strerror(errno) +
            "); check that its folder exists and is writable";
    return false;
  }
  // stb's callback has no way to report failure, so the first error is kept in Out and later
  // chunks are skipped.
  const auto write = [](void* context, void* data, int size) {
    auto* o = static_cast<Out*>(context);
    if (o->error == 0 && std::fwrite(data, 1, static_cast<size_t>(size), o->file) != static_cast<size_t>(size))
      o->error = errno ? errno : EIO;
  };
  const bool encoded = stbi_write_png_to_func(write, &out, width, height, 4, rgba.data(), width * 4) != 0;
  // fwrite may only fill a buffer, so a full disk can first show up in the flush or the close.
  // Both are checked, and the earliest error is the one reported.
  if (out.error == 0 && std::fflush(out.file) != 0) out.error = errno ? errno : EIO;
  if (std::fclose(out.file) != 0 && out.error == 0) out.error = errno ? errno : EIO;
  if (!encoded || out.error != 0) {
    error = "cannot write the PNG file '" + path + "' (" +
            (out.error ? std::strerror(out.error) : "the picture could not be encoded") + "); nothing was kept";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());  // never a device
    return false;
  }
  return true;
}

bool PixelImage::ReadFile(const std::string& path, PixelImage& out, std::string& error) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb expand to RGBA whatever the file holds; n receives the file's own
  // channel count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error =
        "cannot read the picture '" + path + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return true;
}

}  // namespace engine
