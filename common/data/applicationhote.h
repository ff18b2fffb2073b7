// The application object of a management product that hosts the shared
// libraries (goappli). This program creates none: globals().goappli stays
// empty and every branch written for a hosting product is skipped.
#pragma once

#include <string>

namespace zd {

class ApplicationHote {
  public:
    virtual ~ApplicationHote() = default;

    // Settings object of the host.
    class GestionIni {
      public:
        virtual ~GestionIni() = default;
        virtual std::string getini(const std::string& section, const std::string& cle,
                                   const std::string& fichier) = 0;
        virtual void writeini(const std::string& section, const std::string& cle,
                              const std::string& valeur, const std::string& fichier) = 0;
    };

    // Menu object of the host.
    class Menu {
      public:
        virtual ~Menu() = default;
        virtual void activew_actived() = 0;
        virtual void activew_deactived() = 0;
    };

    // The host product's name (profile subfolder, support requests).
    virtual std::string appname() const = 0;
    // Name of month 1-12.
    virtual std::string mois(int numero) const = 0;
    virtual GestionIni& pogestionini() = 0;
    virtual Menu& omenu() = 0;
    virtual void modifiermenugeneral(bool actif) = 0;
    // Count of open module windows, kept by the secondary window base.
    virtual int propn_exist_module() const = 0;
    virtual void setPropn_exist_module(int n) = 0;
    // Icon file name of product "K", under grepimage.
    virtual std::string qulicone() const = 0;
    // Name of the customer company, for support requests.
    virtual std::string nomsociete() const { return {}; }
};

}  // namespace zd
