// Photo files: byte copies and JPEG conversions, done in process with Qt's
// image classes. Sources are recognised by their content, not by their
// extension. A target is written under a temporary name in its own folder
// and renamed at the end, so a failure never leaves a partial file behind.
// Paths are host paths (UTF-8).
#pragma once

#include <string>
#include <utility>

#include "platform/error/error.h"

namespace plat::image {

// Numbered 1 (no such file), 1105 (cannot write) or 1098; file() is the
// image concerned.
class ImageError : public plat::Error {
  public:
    enum class Code {
        SourceMissing,  // no file at the source path
        Unreadable,     // the file is no image that can be decoded
        WriteFailed,    // the target could not be written or renamed
    };
    ImageError(Code code, std::string path, const std::string& message)
        : plat::Error(numberOf(code), message, std::move(path)), code_(code) {}
    Code code() const { return code_; }
    const std::string& path() const { return file(); }

  private:
    static int numberOf(Code code) {
        if (code == Code::SourceMissing) return kFileNotFound;
        if (code == Code::WriteFailed) return kCannotWrite;
        return kUnnumbered;
    }
    Code code_;
};

struct JpegOptions {
    // Bounds of the result; 0 leaves that side free. A larger image is
    // scaled down, aspect kept; a smaller one is never enlarged.
    int maxWidth = 0;
    int maxHeight = 0;
    int quality = 90;  // 0..100; outside values are clamped
};

struct ImageInfo {
    std::string format;  // lower case, as the decoder names it: "png", "jpeg" ...
    int width = 0;
    int height = 0;
};

// Format and size, read by content. Throws SourceMissing or Unreadable.
ImageInfo probe(const std::string& path);

// Copies the file byte for byte over target (replacing it).
void copyFile(const std::string& source, const std::string& target);

// Decodes source (alpha composited over white), fits it to the bounds and
// writes a baseline JPEG at target (replacing it).
void convertToJpeg(const std::string& source, const std::string& target,
                   const JpegOptions& options = {});

}  // namespace plat::image
