// Drives gerreur in a process of its own: three listing units over a table
// of the folder given, the second one failing after its record is written.
// Boxes come from the environment (shell/startup_boxes.h). Writes "fin" to
// fin.txt when the loop ends. As the program does, Cancel is caught at the
// top, which closes the tables.
//
// What the end left behind, for the tests: pile.txt is written when the
// listing loop's frame is unwound, statiques.txt when the statics go, with
// whether plsbi was still open then.
#include <filesystem>
#include <fstream>

#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "shell/startup_boxes.h"

namespace {

std::string folder;

// Constructed after the work areas, so destroyed before them.
struct StaticsWatch {
    ~StaticsWatch() {
        std::ofstream(folder + "/statiques.txt")
            << (xbase::workAreas().used("plsbi") ? "plsbi ouverte\n" : "plsbi fermee\n");
    }
};

struct FrameWatch {
    ~FrameWatch() { std::ofstream(folder + "/pile.txt") << "deroulee\n"; }
};

void listings() {
    FrameWatch frame;
    zd::CallLevel program("braluweb");
    for (int i = 1; i <= 3; ++i) {
        // Recovery unit: one listing.
        zd::RecoveryUnit unit("pentree");
        unit.run([&] {
            xbase::Cursor& c = xbase::workAreas().cursor();
            c.appendBlank();
            c.put("SOURCE", xbase::Value::text("001"));
            c.put("NUMERO", xbase::Value::text("N" + std::to_string(i)));
            if (i == 2) throw xbase::Error(1705, "Fichier en cours d'utilisation.");
        });
    }
    std::ofstream(folder + "/fin.txt") << "fin\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    folder = argv[1];
    if (auto boxes = zd::recordingBoxesFromEnvironment()) plat::ui::setBoxes(boxes);
    std::string table = folder + "/plsbi.dbf";
    using xbase::Type;
    xbase::Table::create(table,
                         {{"SOURCE", Type::Character, 3, 0}, {"NUMERO", Type::Character, 10, 0}});
    xbase::workAreas().use(table, {});
    static StaticsWatch statics;

    zd::ErrorHandler::setLogFolder(folder);
    zd::ErrorHandler::install();
    try {
        listings();
    } catch (const zd::RunCancelled&) {
        xbase::workAreas().closeAll();
        return zd::kExitCancelled;
    }
    xbase::workAreas().closeAll();
    return 0;
}
