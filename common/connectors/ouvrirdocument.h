// Opening a document with the program the desktop associates with its
// extension: the open command registered under HKEY_CLASSES_ROOT, started
// as a program with an argument list, never through a shell, so that no
// character of a path can change what runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zd {

// The command as the registered template gives it: every "%1" replaced by
// the trimmed document when "%1" appears after the first character,
// otherwise the trimmed template, a blank and the document in double quotes.
std::string commandeDocument(const std::string& modele, const std::string& document);

// The same as a program and its arguments: the template is split first
// (double quotes group, as Windows reads a command line) and the document
// then fills its "%1" arguments or is added as the last one, whole.
std::vector<std::string> argumentsDocument(const std::string& modele, const std::string& document);

// Starts a program without waiting (argv[0] is the program). Tests install
// their own; the default starts it detached through QProcess.
using LanceurProgramme = std::function<void(const std::vector<std::string>& argv)>;
LanceurProgramme setLanceurProgramme(LanceurProgramme lanceur);

// What differs between the product line's three openers.
struct OuvertureDocument {
    std::string document;      // path as the caller gave it (Windows form)
    std::string cleExtension;  // "." + extension, as the caller computes it
    // Shown (or not) when the extension has no key.
    std::function<void()> extensionInconnue;
};

// Reads the extension key and the type's open command and starts it; every
// missing key and failed read is shown with the product line's messages
// (OK only, no icon) and nothing starts. True when a program was started.
bool ouvrirDocument(const OuvertureDocument& demande);

}  // namespace zd
