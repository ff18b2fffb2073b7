// A photo of a listing, whatever the package put in the file: probed, then
// converted to a bounded JPEG.
#include "fuzz/support.h"
#include "platform/image/image.h"

ZD_FUZZ_TARGET(image) {
    static const std::string source = zdfuzz::path("photo.img");
    static const std::string target = zdfuzz::path("photo.jpg");
    zdfuzz::ensureGui();
    zdfuzz::writeFile(source, zdfuzz::bytes(data, size));
    try {
        (void)plat::image::probe(source);
        plat::image::convertToJpeg(source, target, {64, 48, 80});
    } catch (const plat::image::ImageError&) {
    }
}
