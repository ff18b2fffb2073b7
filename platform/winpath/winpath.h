// Windows-form paths. Data and globals keep paths as Windows strings
// ("C:\AGENCE\DATA\", "\\SERVEUR\partage\photos"); they become host paths
// only at I/O, through a drive and share map.
//
// The map is read from "lecteurs.ini" in the start folder, one root a line:
//     C:=/srv/agence
//     \\SERVEUR\partage=/mnt/partage
// Blank lines, lines starting with ';' or '#' and "[...]" headers are
// ignored; a relative host side is taken from the map file's folder. Z: maps
// to "/" unless the file says otherwise, so every host folder has a Windows
// form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace plat::winpath {

inline constexpr const char* kMapFileName = "lecteurs.ini";

// Numbered 202 (invalid path), a malformed map line 1098 with the map file.
class PathError : public plat::Error {
  public:
    enum class Code { Empty, UnknownRoot, AboveRoot, BadMapLine };
    PathError(Code code, const std::string& message, std::string file = {})
        : plat::Error(code == Code::BadMapLine ? kUnnumbered : kInvalidPath, message,
                      std::move(file)),
          code_(code) {}
    Code code() const { return code_; }

  private:
    Code code_;
};

class FolderCache;

class Mapper {
  public:
    Mapper();
    // Copies share the folder cache: it is keyed on host folders, not on the
    // map, and is safe across threads.
    Mapper(const Mapper&) = default;
    Mapper& operator=(const Mapper&) = default;

    // Maps a drive ("C:") or share ("\\SERVEUR\partage") to a host folder.
    // A later call for the same root replaces the earlier one.
    void addRoot(std::string_view windowsRoot, const std::string& hostFolder);
    // Reads a map file (format above); throws PathError on a malformed line.
    void loadMapFile(const std::string& hostFile);
    // Host folder the program starts in: reads its map file when present and
    // makes the folder the anchor of relative paths.
    void startIn(const std::string& hostFolder);

    void setStartFolder(std::string_view windowsFolder);
    // Windows form with final backslash.
    const std::string& startFolder() const { return start_; }

    // Absolute Windows form: separators as '\', "." and ".." resolved,
    // relative paths anchored to the start folder, the final '\' kept.
    // Throws PathError when ".." climbs above the drive or share root.
    std::string normalize(std::string_view path) const;

    // Host path; each component is matched case-insensitively against what
    // exists on disk (the exact spelling wins among several). A path ending
    // with '\' gives a host path ending with '/'. Folder listings are kept
    // while the folder is unchanged on disk, so a repeated lookup costs a
    // stat per folder rather than a read of the folder.
    std::string toHost(std::string_view path) const;
    std::optional<std::string> tryToHost(std::string_view path) const noexcept;

    // Windows form of a host path (longest mapped root wins).
    std::optional<std::string> fromHost(std::string_view hostPath) const;

    // Folders read from disk so far by toHost (diagnostics).
    std::uint64_t folderReadings() const;

  private:
    struct Root {
        std::string windows;  // "C:" or "\\SERVEUR\partage", as given
        std::string host;     // absolute, no final '/' except for "/"
    };
    const Root* findRoot(std::string_view windowsRoot) const;

    std::vector<Root> roots_;
    std::string start_;
    std::shared_ptr<FolderCache> cache_;
};

// The process's mapper, used by the helpers below and by the INI layer.
Mapper& mapper();

std::string toHost(std::string_view path);
std::optional<std::string> fromHost(std::string_view hostPath);
bool fileExists(std::string_view path);
bool folderExists(std::string_view path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool makeFolder(std::string_view path);

// Text helpers with the run-time's semantics (no disk access).
std::string justFName(std::string_view path);  // "C:\A\b.txt" -> "b.txt"
std::string justStem(std::string_view path);   // -> "b"
std::string justExt(std::string_view path);    // -> "txt" (after the last dot)
std::string justPath(std::string_view path);   // -> "C:\A"; "C:\b.txt" -> "C:\"
std::string addBs(std::string_view path);      // final '\' unless empty or present
std::string join(std::string_view folder, std::string_view name);
std::string parentFolder(std::string_view path);  // "C:\A\B\" or "C:\A\B" -> "C:\A\"
bool isAbsolute(std::string_view path);

}  // namespace plat::winpath
