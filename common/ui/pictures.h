// The product line's picture folder and the lookup of picture files in it.
// Names come from class definitions ("..\..\vekcommun\image\Fermer40.bmp"),
// from grepimage + a file name, or bare; only the file name counts, and its
// letter case does not.
#pragma once

#include <QPixmap>
#include <QString>

namespace zd {

// Local folder holding the pictures. When none is set, the folder named by
// gcrepexec + grepimage is used (Windows form, mapped here).
void setPictureFolder(const QString& localFolder);
QString pictureFolder();

// Full local path of the picture, or an empty text when the name is empty or
// no file of that name (in any letter case) is in the folder.
QString resolvePicture(const QString& name);
// The picture itself; a null pixmap when it cannot be found or read.
QPixmap loadPicture(const QString& name);

// Maps a Windows-form path (backslashes, any letter case, relative to the
// current folder when not rooted) to an existing local path when every
// component can be found; otherwise the path with forward slashes.
QString localPath(const QString& windowsPath);

}  // namespace zd
