// File utilities of the procedure set that no treatment calls yet: the
// folder cleaner gdelrep and the extension extractor gjustext.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zd {

// Erases, among the files of folder (Windows form; a final "\" is added
// when missing) that match mask (Windows wildcards, any letter
// case), those whose name ends in GIF, JPG, TXT, ZIP, BMP or TRA or whose
// extension is OK. Returns the console lines: folder + name + " - effacement"
// for each erased file, " - non effacé" for each one kept (a file that
// cannot be erased is kept and told so).
std::vector<std::string> gdelrep(std::string_view folder, std::string_view mask);

// The extension part of a file name: trimmed, the path up to the last "/"
// and then the last "\" cut; the text after the first dot, or the whole
// remainder when it has no dot.
std::string gjustext(std::string_view name);

}  // namespace zd
