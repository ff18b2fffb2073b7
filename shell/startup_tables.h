// The start-up's tables in the session's work areas: the single-copy
// marker eonce.dbf and the portal accounts table ptrsfrt.
#pragma once

#include "shell/startup.h"

namespace zd {

class EngineStartTables : public StartTables {
  public:
    bool holdSingleCopy(const std::string& folder) override;
    bool openPortalAccounts(const std::string& dataFolder) override;
    void closeAll() override;
};

// Creates eonce.dbf (one logical field "logiq", one blank record, no memo)
// at path, written under a temporary name and renamed.
void createSingleCopyMarker(const std::string& path);

}  // namespace zd
