// A message shown as a standard message box or, with a message reference,
// through the ChkMsg form, which offers not to show it again. The choice is
// kept per reference in section ChkMsg of grepuser + "jprofile.ini".
#pragma once

#include <memory>
#include <string>

#include "platform/xbase/value.h"

namespace zd {

// What the form receives and leaves (texts cp1252).
struct ChkMsgVariables {
    std::string tctexte, tctitre, tcref;
    int txtypebtdg = 0;   // whole type number
    int tntypebtn = 0;    // 0, 1, or the own sets 16 to 30
    int tnicone = 0;      // icon digit
    int tnbtndef = 0;     // default-button digit
    int tnrtr = 1;        // answer: number of the chosen button, 1 for the first
    bool txdomsg = true;  // show the message again next time
};

// The ChkMsg form: shows the message modally and fills tnrtr and txdomsg.
class FormulaireChkMsg {
  public:
    virtual ~FormulaireChkMsg() = default;
    virtual void montrer(ChkMsgVariables& v) = 0;
};
// nullptr: the Qt form of the library.
std::shared_ptr<FormulaireChkMsg> setFormulaireChkMsg(std::shared_ptr<FormulaireChkMsg> f);

// chkmsg(text, type, title, reference) and its shorter forms (text, title,
// reference), (text, type, reference), (text, reference), (text, type,
// title): an argument left out is a null value. The number of the chosen
// button, or 2 when the arguments are refused (after their message).
int chkmsg(const xbase::Value& texte, const xbase::Value& a2 = {}, const xbase::Value& a3 = {},
           const xbase::Value& a4 = {});

}  // namespace zd
