#pragma once

#include "ui/win32/win_app.h"

namespace qs {

class COXInstanceManager;

// The application object. Its start-up operation is the program's start.
class CSetupApp : public CWinApp {
  public:
    explicit CSetupApp(COXInstanceManager& instances) : m_instances(instances) {}
    int InitInstance() override;

  private:
    COXInstanceManager& m_instances;
};

}  // namespace qs
