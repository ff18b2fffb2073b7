// Temporary files the engine writes beside a table while it rewrites it
// (pack, zap, add field, a new table, an index rebuilt): a process killed
// in the middle leaves them behind, some of them whole copies of the table.
#pragma once

#include <string>

namespace xbase {

// Removes the engine's own temporaries of the table at hostPath: names of
// the form "<file>.<step><pid>.tmp" where <file> is the table, its memo
// file or its .cdx, and <step> one of the engine's rewrite steps. The
// caller holds the table open exclusively, so no other process can be
// writing them. Returns how many were removed; failures are ignored (the
// next exclusive open tries again).
int removeStaleTemporaries(const std::string& hostPath);

}  // namespace xbase
