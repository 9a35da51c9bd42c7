/*
 * Writes pictures to PNG files and reads them back, converting between 0x00RRGGBB words and the
 * three bytes a pixel exchanged with libpng. A screenshot is rendered into a buffer of its own and
 * then written like any other picture; a failure reported by libpng comes back as false.
 */
#include "platform/video/screenshot.h"

#include <png.h>


#include "platform/video/frame.h"

bool write_png(const std::string& path, const uint32_t* xrgb, int width, int height)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // The casts keep the low eight bits: 0x00AA5500 becomes AA, 55, 00.
        rgb[i * 3] = static_cast<uint8_t>(xrgb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(xrgb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(xrgb[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 tells libpng that the rows follow one another without padding.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

bool write_screenshot(const std::string& path, const Machine& machine, uint64_t elapsed_ns)
{
    std::vector<uint32_t> frame(FRAME_WIDTH * FRAME_HEIGHT);
    render_frame(machine, elapsed_ns, frame.data());
    return write_png(path, frame.data(), FRAME_WIDTH, FRAME_HEIGHT);
}

bool read_png(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Any kind of PNG comes out as 8-bit RGB; transparent parts are laid onto black.
    image.format = PNG_FORMAT_RGB;
    // The size depends on image.format, so the format has to be set before this.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The caller's picture is first touched here, so a read that libpng fails leaves it as it was.
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.xrgb.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.xrgb.size(); ++i) {
        picture.xrgb[i] = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    }
    return true;
}
