// Work-file names and the accent removal of text files sent over the
// Internet (DonnerTemporaire, Suppression_Accents).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zd {

// gsys2023 + "\A" + seven upper-case letters and digits, different at every
// call of the run; no extension (callers add one, or the engine ".dbf").
std::string DonnerTemporaire();

// What each byte of the code page becomes: blank, digits and ASCII letters
// stay, accented letters lose their accent, Ø and ø become the digit zero,
// every other byte a blank.
const std::array<char, 256>& tableAccents();
// The text with every byte replaced by the table.
std::string sansAccents(std::string_view texte);

// Width of a line of the cleaned file.
inline constexpr size_t kLargeurLigneAccents = 160;

// Rewrites the text file: one line per line of the file, its first 160
// bytes cleaned, blank-padded to 160, CR LF. The progress window shows
// while the lines are cleaned (avecProgression false: the copy without it).
// The new text replaces the file through a temporary file and a rename, so
// a failure leaves the original whole; it then throws xbase::Error.
void Suppression_Accents(std::string_view tfichiertexte, bool avecProgression = true);

}  // namespace zd
