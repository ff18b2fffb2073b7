// Run-time options of the xBase session (SET DELETED, SET EXACT ...). The
// program runs on one thread with one data session, so they are global.
#pragma once

namespace xbase {

struct Settings {
    bool deleted = true;     // SET DELETED ON: deleted records are hidden
    bool exact = false;      // SET EXACT OFF
    bool near = false;       // SET NEAR OFF: a failed seek goes to end of file
    bool exclusive = false;  // SET EXCLUSIVE OFF: tables open shared
    int reprocess = 1;       // SET REPROCESS TO 1: one retry on a locked record
    bool century = true;     // SET CENTURY ON
    bool safety = false;     // SET SAFETY OFF: overwrite without asking
};

Settings& settings();

}  // namespace xbase
